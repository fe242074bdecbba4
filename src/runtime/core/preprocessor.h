// The module preprocessor: runs over a module's source before it is split
// into statements.
//
// Directives (a line whose first non-blank character is "#"):
//   #include "file" | <file>   the file's lines in place of the line; the
//                              file is looked for in the including file's
//                              folder, then in each include folder
//   #define NAME [text]        NAME, a whole word outside strings and
//                              comments, stands for text from here on
//                              (names match with case, as the dialect's
//                              preprocessor matches them; the text is
//                              expanded again, without recursion)
//   #undef NAME
//   #ifdef NAME / #ifndef NAME / #else / #endif
// Anything else ("#command", "#translate", "#if", a #define with
// parameters) is refused with an error naming the file and line.
//
// The result keeps one output line per input line of each file (a directive
// line becomes an empty line), so a file without #include keeps its line
// numbers; origins maps every output line back to its file and line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb::code {

struct LineOrigin {
  std::string file;
  int line;  // 1-based
};

struct Preprocessed {
  std::string text;                  // lines joined by "\n"
  std::vector<LineOrigin> origins;   // one per line of text
  // "file(line): message" of what compiles but looks wrong (a #define
  // given another value).
  std::vector<std::string> warnings;
};

// file: the name errors give for the source; dir: the folder searched first
// for its #include files ("" for none). Throws ModuleError
// ("file(line): message").
Preprocessed preprocess(std::string_view source, const std::string& file, const std::string& dir,
                        const std::vector<std::string>& includeFolders);

}  // namespace xb::code
