// ACCENTUATE and ITALICIZE as a user runs them: lxrun with a configuration
// whose dictionary is the test lexicon (tests/fixtures/lang/lexicon.txt,
// installed by the lexicon tests' generator), the written files compared
// byte by byte.
#include <glib.h>

#include <filesystem>

#include "dictionary_generator.h"
#include "export_test_env.h"
#include "hex.h"

namespace lexmere::procs::test {
namespace {

using lang::test::Hex;
using lang::test::legacyFromUtf8;

class AnalyserProceduresTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    const lang::test::LemmaList lexicon = lang::test::readLemmaList(LEXMERE_FIXTURES "/lang/lexicon.txt");
    std::filesystem::create_directory(path("dictionary"));
    lang::test::writeInstallation(path("dictionary"), lang::DictionaryFormat::New, lexicon);
    write_file(path("config.str"), "DICTIONARY = " + path("dictionary") + "\nLOGPATH = " + path("logs") + "\n");
  }
  // The expression's printed value, run with the lexicon's configuration.
  std::string lxrun(const std::string& expression) {
    int status = -1;
    const std::string out = run({LEXMERE_LXRUN, "/C", path("config.str"), "-e", expression}, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
};

TEST_F(AnalyserProceduresTest, AccentuateMarksTheStressOfEveryRussianWord) {
  write_file(path("ru.txt"), legacyFromUtf8("(Стол,  замок-столами) в абв  \r\nЭтот\r\n\r\nдом"));
  EXPECT_EQ(lxrun("ACCENTUATE('" + path("ru.txt") + "', {|n| n < 10})"), ".T.\n");
  // The mark 0xB1 follows each stressed vowel: the punctuation and the
  // blanks between words stay, both halves of "замок-столами" are marked
  // (both homographs of "замок"), "в" has no vowel, the unknown "абв" comes
  // back as ACCENT gives it (0x10 first), trailing blanks go and the last
  // line gets its line end.
  EXPECT_EQ(Hex(read_file(path("ru.acc"))),
            "28 91 E2 AE B1 AB 2C 20 20 A7 A0 B1 AC AE B1 AA 2D E1 E2 AE AB A0 B1 AC A8 29 20 A2 20 10 A0 A1 A2 0D 0A "
            "9D B1 E2 AE E2 0D 0A "
            "0D 0A "
            "A4 AE B1 AC 0D 0A");

  // A step answering .F. ends the file at that line.
  EXPECT_EQ(lxrun("ACCENTUATE('" + path("ru.txt") + "', {|n| n < 2})"), ".T.\n");
  EXPECT_EQ(Hex(read_file(path("ru.acc"))),
            "28 91 E2 AE B1 AB 2C 20 20 A7 A0 B1 AC AE B1 AA 2D E1 E2 AE AB A0 B1 AC A8 29 20 A2 20 10 A0 A1 A2 0D 0A");
}

TEST_F(AnalyserProceduresTest, ItalicizeMarksUnknownWordsAndJoinsKnownHyphenatedOnes) {
  write_file(path("it.txt"), legacyFromUtf8("Книга сто-\r\nлами кнгие (абв) Дом-\r\nабв\r\nkisses slovo"));
  EXPECT_EQ(lxrun("ITALICIZE('" + path("it.txt") + "')"), ".T.\n");
  // "сто-" + "лами" is the known "столами": joined onto the first line.
  // "Дом" + "абв" is no word: both lines stay. Unknown words, Russian and
  // English, are enclosed in \I ... \i (inside the parentheses); a
  // capitalised word is left alone.
  EXPECT_EQ(Hex(read_file(path("it.itc"))),
            "8A AD A8 A3 A0 20 E1 E2 AE AB A0 AC A8 0D 0A "
            "5C 49 AA AD A3 A8 A5 5C 69 20 28 5C 49 A0 A1 A2 5C 69 29 20 84 AE AC 2D 0D 0A "
            "5C 49 A0 A1 A2 5C 69 0D 0A "
            "6B 69 73 73 65 73 20 5C 49 73 6C 6F 76 6F 5C 69 0D 0A");

  // Other delimiters.
  write_file(path("it.txt"), legacyFromUtf8("кнгие дом"));
  EXPECT_EQ(lxrun("ITALICIZE('" + path("it.txt") + "', '<', '>')"), ".T.\n");
  EXPECT_EQ(Hex(read_file(path("it.itc"))), "3C AA AD A3 A8 A5 3E 20 A4 AE AC 0D 0A");
}

// A UTF-8 source, with a byte-order mark or without, is read as the
// internal text and the result written back in UTF-8: the marks fall on
// the letters they fall on in the legacy text (a combining acute after the
// vowel), no byte lands inside a character, and the byte-order mark stays.
TEST_F(AnalyserProceduresTest, AUtf8SourceComesBackInUtf8) {
  const std::string text = "(Стол,  замок-столами) в абв  \r\nЭтот\r\n\r\nдом";
  const std::string bom = "\xEF\xBB\xBF";
  write_file(path("legacy.txt"), legacyFromUtf8(text));
  write_file(path("marked.txt"), bom + text);
  write_file(path("plain.txt"), text);
  for (const char* name : {"legacy", "marked", "plain"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lxrun("ACCENTUATE('" + path(std::string(name) + ".txt") + "', {|n| .T.})"), ".T.\n");
    EXPECT_EQ(lxrun("ITALICIZE('" + path(std::string(name) + ".txt") + "', '<', '>')"), ".T.\n");
  }
  const std::string accented =
      "(Сто\u0301л,  за\u0301мо\u0301к-стола\u0301ми) в \x10" "абв\r\nЭ\u0301тот\r\n\r\nдо\u0301м\r\n";
  EXPECT_EQ(read_file(path("plain.acc")), accented) << Hex(read_file(path("plain.acc")));
  EXPECT_EQ(read_file(path("marked.acc")), bom + accented);
  // The spelling marks: the legacy result, in UTF-8.
  const std::string italic = read_file(path("plain.itc"));
  EXPECT_TRUE(g_utf8_validate(italic.data(), gssize(italic.size()), nullptr)) << Hex(italic);
  EXPECT_EQ(legacyFromUtf8(italic), read_file(path("legacy.itc")));
  EXPECT_EQ(read_file(path("marked.itc")), bom + italic);
}

}  // namespace
}  // namespace lexmere::procs::test
