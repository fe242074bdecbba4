// A text procedure that rewrites a plain text line by line into a file of
// the source's name with another extension (ITALICIZE, ACCENTUATE). The
// target is written under a temporary name and takes its place only when
// complete; a source that already bears the target's name is refused.
// The lines are the internal text; the target is written in the source's
// encoding (text_encoding.h).
#pragma once

#include <string>

#include "procs/target_file.h"
#include "procs/text_lines.h"

namespace lexmere::procs {

class LineRewrite {
 public:
  // Opens the source and the target (the source's name with ext instead of
  // its extension); false, told to the user, when either fails.
  bool open(const std::string& source, const std::string& ext);
  TextLines& in() { return in_; }
  // The next source line trimmed at the right.
  std::string next_line();
  // The line and CR LF, in the source's encoding.
  bool write_line(const std::string& line);
  // The target in place; false, told to the user, when it could not be
  // written.
  bool finish();

 private:
  TextLines in_;
  TargetFile out_;
  std::string error_;
};

}  // namespace lexmere::procs
