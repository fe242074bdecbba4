// TOHTML: a text file of the internal marked-up text (or a UTF-8 text) as a
// simple HTML page beside it (the same name with the extension .htm), in
// UTF-8, every character as the font registry reads it.
// Style codes become tags, lines holding the cell byte 0x14 become table
// rows, line-end hyphens are joined, runs of blanks survive as
// non-breaking spaces, and characters of font 1 are replaced through the
// conversion tables that "l2w.cfg" of the convert folder names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::procs {

// The replacements of "l2w.cfg" and its tables. The file's line forms:
//   ...1=<CJK font>,...            the font of CJK characters
//   <table>.lst <font>,...         a table (relative to the convert folder)
//                                  whose characters are shown in <font>
// and each non-empty line of a table: one character (not read), the code
// (trimmed, every "*" removed), "=", the decimal code point of the
// replacement character.
struct HtmlReplacements {
  std::string cjk_font;
  std::vector<std::string> codes, fonts, replacements;
  // false when l2w.cfg cannot be read (the page then shows "?" for the
  // characters of font 1 that are not CJK).
  bool read(const std::string& convert_folder);
  // The index of a code, -1 when absent.
  int find(std::string_view code) const;
};

// What the text between the characters of font 1 (and a CJK code with its
// selector) becomes; empty: it stays as it is.
using PlainText = std::function<std::string(std::string_view)>;
// CVPROC: a line with its font-1 characters replaced (other lines come back
// unchanged, or converted by `plain`); font switches are written as FONT
// tags.
std::string cv_proc(std::string_view line, const HtmlReplacements& replacements, const PlainText& plain = {});

struct ToHtmlArgs {
  std::string source;
  std::string convert_folder;  // empty: the program's "convert" folder
  xb::Item status;             // receives the number of each line made
};
// false, after telling the user why, when nothing was written.
bool to_html(const ToHtmlArgs& args);

void register_html_functions();  // TOHTML, CVPROC

}  // namespace lexmere::procs
