/*
 * Opens the source as internal text lines, derives the target from the source's path with the new
 * extension and creates it, writing first the text start of the source's encoding. Callers then
 * alternate next_line() and write_line(), and call finish() last. A failed write is only kept in
 * error_, and finish() tells it to the user.
 */
#include "procs/line_rewrite.h"

#include "procs/export_values.h"
#include "procs/new_table.h"
#include "procs/table_names.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {

bool LineRewrite::open(const std::string& source, const std::string& ext) {
  const std::string path = xb::rdd::findExisting(xb::rdd::normalisePath(source));
  // The emptiness test comes after path lookup, but its result still decides: an empty source is
  // refused like one that cannot be opened.
  if (source.empty() || !in_.open_internal(path)) {
    tell_user("Source could not be opened!");
    return false;
  }
  const std::string target = without_extension(path) + ext;
  if (const std::string clash =
          xb::rdd::targetClash(path, xb::rdd::FileKind::File, target, xb::rdd::FileKind::File);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  if (!out_.create(target, &error_)) {
    tell_user("Target could not be created!");
    return false;
  }
  return out_.write(text_start(in_.encoding()), &error_);
}

std::string LineRewrite::next_line() { return trim_right_blanks(in_.next()); }

bool LineRewrite::write_line(const std::string& line) {
  return out_.write(encoded_text(line, in_.encoding()) + "\r\n", &error_);
}

bool LineRewrite::finish() {
  // An error left by any earlier write_line() stops the commit, so a partly written target never
  // replaces anything.
  if (!error_.empty() || !out_.commit(&error_)) {
    tell_user(error_);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
