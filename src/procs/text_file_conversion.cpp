#include "procs/text_file_conversion.h"

#include "procs/new_table.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::procs {

bool convert_text_file(const std::string& source, const std::string& target, const TextConversion& convert) {
  TextLines in;
  if (source.empty() || !in.open(source)) {
    tell_user("File " + source + " not found!");
    return false;
  }
  if (target.empty() || is_same_file(source, target)) {
    tell_user("Cannot write " + target + ": it is the source itself or no file at all!");
    return false;
  }
  TargetFile out;
  std::string error;
  if (!out.create(xb::rdd::normalisePath(target), &error) || !convert(in, out, &error) || !out.commit(&error)) {
    tell_user(error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
