/*
 * Opens the source, refuses an empty target or one that clashes with the source, then creates the
 * target, runs the conversion and commits it, telling the user the first failure and answering
 * false.
 */
#include "procs/text_file_conversion.h"

#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {

bool convert_text_file(const std::string& source, const std::string& target, const TextConversion& convert) {
  TextLines in;
  if (source.empty() || !in.open(source)) {
    tell_user("File " + source + " not found!");
    return false;
  }
  if (target.empty()) {
    tell_user("Cannot write " + target + ": no file at all!");
    return false;
  }
  // A non-empty answer is the message itself, shown as it is.
  if (const std::string clash =
          xb::rdd::targetClash(source, xb::rdd::FileKind::File, target, xb::rdd::FileKind::File);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  TargetFile out;
  std::string error;
  // The chain stops at the first failure, so commit runs only after convert succeeded, and error
  // holds that step's message.
  if (!out.create(xb::rdd::normalisePath(target), &error) || !convert(in, out, &error) || !out.commit(&error)) {
    tell_user(error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
