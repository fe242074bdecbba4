// The word F9 takes from a line of the editor: the letters at the caret
// without the punctuation around them, and none on punctuation or a blank.
#include "lang/caret_word.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace lang {
namespace {

std::u32string codePoints(std::string_view utf8) {
  glong count = 0;
  gunichar* codes = g_utf8_to_ucs4_fast(utf8.data(), glong(utf8.size()), &count);
  std::u32string out(codes, codes + count);
  g_free(codes);
  return out;
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    char bytes[6];
    out.append(bytes, size_t(g_unichar_to_utf8(c, bytes)));
  }
  return out;
}

// The word (UTF-8) at the caret written as "|" in the line; "" for none.
std::string wordAt(std::string_view marked) {
  const size_t bar = marked.find('|');
  const std::u32string line = codePoints(std::string(marked.substr(0, bar)) + std::string(marked.substr(bar + 1)));
  const std::optional<WordRange> word = caretWord(line, codePoints(marked.substr(0, bar)).size());
  return word ? utf8(std::u32string_view(line).substr(word->first, word->second - word->first)) : "";
}

TEST(CaretWord, PunctuationAroundTheWordIsLeftOutAndTheCaretOnItFindsNone) {
  struct Case {
    const char* line;
    const char* word;
  } cases[] = {
      // On a letter: the letters only, whatever quotes, dashes or stops
      // stand beside them.
      {"«|дом»,  стол — кот.", "дом"},
      {"«дом»,  стол — к|от.", "кот"},
      {"\"до|м\", стол (кот)!", "дом"},
      {"\"дом\", стол (|кот)!", "кот"},
      {"дом—|кот", "кот"},
      {"„дом“ …|кот…", "кот"},
      // On punctuation, ASCII or typographic: none.
      {"|«дом»,", ""},
      {"«дом|»,", ""},
      {"«дом»|,", ""},
      {"«дом», |— кот.", ""},
      {"|\"дом\", стол (кот)!", ""},
      {"\"дом|\", стол (кот)!", ""},
      {"\"дом\"|, стол (кот)!", ""},
      {"\"дом\", стол |(кот)!", ""},
      {"\"дом\", стол (кот|)!", ""},
      {"\"дом\", стол (кот)|!", ""},
      {"дом|…", ""},
      // Before a blank or the line's end the caret stands on what it
      // follows: the end of a word, or punctuation.
      {"кот| день", "кот"},
      {"кот|", "кот"},
      {"кот, |день", "день"},
      {"кот,| день", ""},
      {"(кот)|", ""},
      // On a blank between blanks, or on an empty line: none.
      {"кот | день", ""},
      {"|  дом", ""},
      {"|", ""},
      // Hyphens, apostrophes and the stress mark inside a word are part of
      // it; a hyphen standing alone is not.
      {"кое-к|ак", "кое-как"},
      {"д'Арт|аньян", "д'Артаньян"},
      {"'к|от'", "кот"},
      {"мо\u0301р|е", "мо\u0301ре"},
      {"мо|\u0301ре", "мо\u0301ре"},
      {"кот |- день", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wordAt(c.line), c.word) << c.line;
}

TEST(CaretWord, ASelectionLosesThePunctuationAtItsEnds) {
  const std::u32string quoted = codePoints("«дом»,");
  ASSERT_TRUE(selectedWord(quoted));
  EXPECT_EQ(*selectedWord(quoted), (WordRange{1, 4}));
  EXPECT_EQ(*selectedWord(codePoints("дом кот")), (WordRange{0, 7}));
  EXPECT_FALSE(selectedWord(codePoints(" — … ")));
  EXPECT_FALSE(selectedWord(U""));
}

}  // namespace
}  // namespace lang
