// The word F9 analyses, found in the text as an editor shows it (code
// points): the letters at the caret without the quotes, brackets, dashes
// and stops around them ("«дом»," gives дом), and no word at all when the
// caret stands on a blank or on punctuation.
//
// Word characters are letters, digits and combining marks (the stress
// mark); a hyphen, an apostrophe or a soft hyphen between two of them
// belongs to the word too (кое-как, д'Артаньян).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace lang {

// [start, end) in code points.
using WordRange = std::pair<size_t, size_t>;

// The word at a caret (an offset into the caret's line). The caret stands
// on the character after it, or, before a blank, a tab or the end of the
// line, on the one before it (the end of the word just typed); nothing
// when that character is no word character.
std::optional<WordRange> caretWord(std::u32string_view line, size_t caret);

// A selected text without the blanks and punctuation at either end;
// nothing when it holds no word character.
std::optional<WordRange> selectedWord(std::u32string_view text);

}  // namespace lang
