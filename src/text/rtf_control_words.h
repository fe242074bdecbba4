// The RTF control words the reader knows (417 of them) and what it does with
// each. A word missing from the table stays visible in the output as a
// marker "{rtf2<writer>: \word<parameter>}".
#pragma once

#include <string_view>

namespace lexmere::text {

enum rtf_word_kind : unsigned char {
  kIgnore,             // ignore the word and its parameter
  kCharacter,          // write the character in value
  kProperty,           // writer set_property(value, parameter)
  kParagraphProperty,  // handled by the reader (value: rtf_paragraph_action)
  kHandler,            // a handler of the reader (value: rtf_handler)
};

enum rtf_paragraph_action : int { kParIndent, kParInTable, kParReset };

enum rtf_handler : int {
  kSkipGroup,       // * info mmathPr stylesheet: the whole group
  kHexByte,         // \'xx: a byte in the current font's code page
  kSoftHyphen,      // \-
  kNbHyphen,        // \_
  kAnsiCodePage,    // \ansicpg
  kCell,            // \cell
  kCellEdge,        // \cellx
  kColourTable,     // \colortbl
  kDefaultFont,     // \deff
  kFontTable,       // \fonttbl
  kParagraph,       // \par \line
  kNoSuperSub,      // \nosupersub
  kPicture,         // \pict: U+FFFC, the group skipped
  kRow,             // \row
  kRowDefinition,   // \trowd
  kUnicode,         // \uN and its fallback characters
  kFallbackCount,   // \ucN
  kUnicodePair,     // \upr: the ANSI group skipped, the {\*\ud ...} group read
  kUtf8,            // \urtf: the input is UTF-8
};

struct rtf_word {
  const char* word;
  int default_parameter;
  bool uses_default;
  rtf_word_kind kind;
  int value;
};

// The row of a word (letters, or one control symbol), nullptr when the
// table does not have it.
const rtf_word* rtf_find_word(std::string_view word);
// Every row, in table order.
std::string_view rtf_word_table_name(size_t i);
size_t rtf_word_table_size();

}  // namespace lexmere::text
