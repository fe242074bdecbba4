// What the font mapping assistant asks next: the collect-mode conversion of
// a document (RTF reader flag 0x20) stops at the first font without a
// conversion table or at the first character its font cannot name.
//
// Collect-mode output:
//   "\??<font name>"                  the whole output: a font of the
//                                     document has no registry font
//   <text>"{\?[<n>%] <font>;<hex>"    the text converted so far, then the
//     <RTF document>"}"               record of the unnamed character (its
//                                     code in hex, none when unknown) and
//                                     a small RTF document showing it
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexmere::text {

struct font_map_question {
  enum class Kind { None, Font, Character, Unreadable };
  Kind kind = Kind::None;
  std::string font;               // Font, Character: the font's name
  std::optional<char32_t> code;   // Character: the character's code
  std::string record;             // Character: "[n%] font;hex", the dialog's prompt
  std::string preview;            // Character: the RTF document showing it
  std::string preceding;          // Character: the converted text before it
};

// At most this much of the converted text is shown before the character.
constexpr size_t kFontMapPrecedingMax = 65535;

font_map_question font_map_next_question(std::string_view collected);

}  // namespace lexmere::text
