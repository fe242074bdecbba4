// RTF_TO_LXM_DIRECT: an RTF file as a marked-up text file (RTF_TO_LXM of
// the whole file), written without an end-of-file byte.
#include "procs/legacy_conversions.h"
#include "procs/new_table.h"
#include "procs/target_file.h"
#include "procs/text_lines.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "text/rtf_reader.h"

namespace lexmere::procs {

bool rtf_to_lxm_direct(const std::string& source, const std::string& target) {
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
  if (!out.create(xb::rdd::normalisePath(target), &error) ||
      !out.write(text::rtf_to_lxm(in.read(0, in.size())), &error) || !out.commit(&error)) {
    tell_user(error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
