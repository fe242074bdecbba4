// Word breaks of the rich-edit controls: where the caret moves by words and
// which characters end a word. The delimiters are exactly the characters
// " \r\n,.;:<>/!\"\\$%&()+={}|"; every other character (accented letters,
// CJK characters) belongs to a word. Positions are character offsets.
#pragma once

#include <string_view>

namespace lexmere::text {

// The questions a word-break callback is asked.
enum re_word_break_code : int {
  RE_WB_LEFT = 0,
  RE_WB_RIGHT = 1,
  RE_WB_ISDELIMITER = 2,
  RE_WB_CLASSIFY = 3,
  RE_WB_MOVEWORDLEFT = 4,
  RE_WB_MOVEWORDRIGHT = 5,
  RE_WB_LEFTBREAK = 6,
  RE_WB_RIGHTBREAK = 7,
};

bool re_is_word_delimiter(char32_t c);

// Right (and move right): from the character after pos to the first
// delimiter, over the run of delimiters it starts, the index of the run's
// last delimiter (the length when there is none); right break: that first
// delimiter. Left (and move left): back over delimiters, then over the
// word, the index after the delimiter before it (0 at the start); left
// break: back over delimiters, the index after the last word character (1
// when the start is reached). Left codes at 0 give 0. Is-delimiter: 1 or
// 0. Classify: 0.
int re_word_break(std::u32string_view text, int pos, int code);

}  // namespace lexmere::text
