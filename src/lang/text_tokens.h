// How the text analysis and the spell marking cut a text into words and
// rebuild its spacing around their results.
//
// Leading white space (blanks, tabs, CR, LF) becomes as many blanks. The rest,
// with one blank added, is taken token by token, a token running to the next
// blank:
// - a token holding CR LF ends there: the part after the line break is read
//   again as the next token, the token is the trimmed part before it, and the
//   output after it starts with CR LF. When such a token ends in "-" (a word
//   hyphenated at the line end) the word looked at is the token without "-"
//   joined to the next token, and that next token is copied into the output
//   unlooked-at;
// - the white space after a token becomes as many blanks; when a CR LF stands
//   in it, the blanks before the CR come first, then CR LF, then as many
//   blanks as there are white-space characters after the CR (the LF counted).
#pragma once

#include <vector>

#include "lang/legacy_text.h"

namespace lang {

struct TextToken {
  LegacyText token;  // as it stood in the input
  LegacyText word;   // what is analysed: the token, or the two halves joined
  LegacyText after;  // the line break, copied half and spacing that follow it
};

struct TokenizedText {
  size_t leadingBlanks = 0;
  std::vector<TextToken> tokens;
};

TokenizedText tokenizeText(LegacyView text);

bool isTextSpace(char c);  // blank, tab, CR or LF

}  // namespace lang
