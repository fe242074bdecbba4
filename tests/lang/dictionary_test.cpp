/*
 * Tests the parsing of header tables and the search for a word's block, the finding and parsing of
 * entries, and lookups in installations written by the generator in the NEW, OLD and STANDARD
 * layouts. The Installations fixture writes all three layouts once per suite into temporary
 * folders and shares them read-only across its tests. Tests that delete, truncate or overwrite
 * files write their own installation into a fresh TempDir, so the shared folders stay whole. Each
 * DictionaryInstallation is built on a folder and answers lookups, letter groups and block
 * searches from the files it finds there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dictionary_generator.h"
#include "hex.h"
#include "lang/dictionary_entry.h"
#include "lang/dictionary_headers.h"
#include "lang/dictionary_installation.h"
#include "lang/lang.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;
using Lang = DictionaryLanguage;

// ---------------------------------------------------------------------------
// Header tables and the block search

TEST(HeaderTable, ReadsExpectedLinesAndNumbersBlocksAcrossLines) {
  HeaderTable t = parseHeaderTable("ab ad \r\nba \r\n\r\nda dz \r\n", 29, true);
  ASSERT_EQ(t.lines.size(), 29u);  // a short file gives empty lines
  EXPECT_EQ(t.line(1), (std::vector<LegacyText>{"ab", "ad"}));
  // offsets is indexed from 0 while line() counts from 1, so offsets[0] belongs to line(1).
  EXPECT_EQ(t.offsets[0], (std::vector<long>{0, 2000}));
  EXPECT_EQ(t.offsets[1], (std::vector<long>{4000}));
  EXPECT_TRUE(t.line(3).empty());
  EXPECT_EQ(t.offsets[3], (std::vector<long>{6000, 8000}));
  EXPECT_TRUE(t.line(5).empty());
  // Asking for a line past the expected count gives an empty line rather than failing.
  EXPECT_TRUE(t.line(30).empty());  // outside the table
  EXPECT_FALSE(t.empty());
  EXPECT_TRUE(parseHeaderTable("", 26, false).empty());
  // The last line without its CR LF still counts.
  EXPECT_EQ(parseHeaderTable("ab ad", 2, false).line(1).size(), 2u);
}

TEST(HeaderTable, BlockOffsetsOfTheOneFileLayout) {
  HeaderTable t = parseHeaderTable("ab ad \r\nba \r\n\r\nda dz \r\n", 29, true);
  struct Case {
    int line;
    const char* word;
    long offset;
  } cases[] = {
      {1, "ad", 2000},   // equal to a header word: that word's block
      {1, "ac", 2000},
      {1, "a", 0},       // a proper prefix sorts before
      {1, "ae", 4000},   // past the line: the next line's first block
      {2, "bz", 6000},   // the next line without blocks is passed over
      {4, "dzz", 8000},  // past the last line: the last block
      {3, "c", 6000},    // a line without blocks: the next line's first block
      {29, "z", 8000},
  };
  for (const Case& c : cases) EXPECT_EQ(blockOffset(t, c.line, c.word, true), c.offset) << c.word;
}

TEST(HeaderTable, BlockOffsetsOfThePerLetterLayout) {
  HeaderTable t = parseHeaderTable("ab ad \r\n", 30, false);
  EXPECT_EQ(blockOffset(t, 1, "aa", true), 0);
  EXPECT_EQ(blockOffset(t, 1, "ad", true), 2000);
  EXPECT_EQ(blockOffset(t, 1, "ae", true), 2000);   // past the last header word: the last block
  // Without the clamp, a word past the last header word gets the offset one block past the line's
  // last block, 2000 + 2000.
  EXPECT_EQ(blockOffset(t, 1, "ae", false), 4000);  // without the clamp
  EXPECT_EQ(offsetInLine(t, 1, "ae"), 4000);
  EXPECT_EQ(offsetInLine(t, 1, "ac"), 2000);
  // A word from another letter than the line's words gets 0, the same as a word before the first
  // header word.
  EXPECT_EQ(offsetInLine(t, 1, "bc"), 0);  // another letter group
  EXPECT_EQ(offsetInLine(t, 2, "ac"), 0);
  EXPECT_EQ(blockOffset(t, 2, "ac", true), 0);  // a line without header words
}

// ---------------------------------------------------------------------------
// Entries

TEST(DictionaryEntry, FindsHomonymsAndReadsOnForEnglish) {
  // The text starts with CR LF, and each entry runs to the next CR. "keys 1 c" is skipped because
  // its headword is not exactly "key". The final "key 3 d" has no CR LF after it and is still
  // found.
  LegacyText text = "\r\nkey 1 a\r\nkey 2 b\r\nkeys 1 c\r\nkey 3 d";
  EXPECT_EQ(findEntries(text, "key"), (std::vector<LegacyText>{"key 1 a", "key 2 b", "key 3 d"}));
  // A headword must match whole, so a prefix such as "ke" finds nothing.
  EXPECT_TRUE(findEntries(text, "ke").empty());
  // An entry cut by the end of the text is completed from the next pieces.
  LegacyText cut = "\r\nlong abc";
  std::vector<LegacyText> pieces = {"def", "gh\r\nnext"};
  size_t given = 0;
  // The callback appends the next piece and returns false once none are left. findEntries keeps
  // calling it until a CR ends the entry, so "long abc" + "def" + "gh\r\nnext" gives "long
  // abcdefgh".
  auto more = [&](LegacyText& t) {
    if (given == pieces.size()) return false;
    t += pieces[given++];
    return true;
  };
  EXPECT_EQ(findEntries(cut, "long", more), std::vector<LegacyText>{"long abcdefgh"});
}

TEST(DictionaryEntry, ParsesRussianAndEnglishEntries) {
  // Layout: the headword, a space, the accent code, a space, the grammar, then byte 0x04 and the
  // translation. The grammar keeps everything between the accent code and 0x04.
  LegacyText line = Bytes("A1 A5 E0 A5 A7 A0") + " 4,4 " + Bytes("A6") + " 1a\x04" "birch tree";
  RussianEntry r = parseRussianEntry(line);
  EXPECT_EQ(Hex(r.headword), "A1 A5 E0 A5 A7 A0");
  EXPECT_EQ(r.accentCode, "4,4");
  EXPECT_EQ(Hex(r.grammar), "A6 20 31 61");
  EXPECT_TRUE(r.hasTranslation);
  EXPECT_EQ(r.translation, "birch tree");
  // Without 0x04 there is no translation, and the grammar is the rest of the line after the accent
  // code.
  RussianEntry bare = parseRussianEntry("x 6 v 3a");
  EXPECT_FALSE(bare.hasTranslation);
  EXPECT_EQ(bare.grammar, "v 3a");

  // A "+" right after the headword sets capital, and "#" starts the remark. The text between them
  // keeps its trailing space.
  EnglishEntry e = parseEnglishEntry("london +['landen] n Lo #capital");
  EXPECT_TRUE(e.capital);
  EXPECT_EQ(e.text, "['landen] n Lo ");
  EXPECT_EQ(e.remark, "#capital");
  EXPECT_FALSE(parseEnglishEntry("go [gou] v").capital);
}

// ---------------------------------------------------------------------------
// Installations written from tests/fixtures/lang/lemmas.txt

class Installations : public ::testing::Test {
 protected:
  // The list and the folders are kept in statics on the heap, so the three installations are
  // written once for the whole suite.
  static void SetUpTestSuite() {
    list_ = new test::LemmaList(test::readLemmaList(LEXMERE_FIXTURES "/lang/lemmas.txt"));
    for (DictionaryFormat f : {DictionaryFormat::New, DictionaryFormat::Old, DictionaryFormat::Standard}) {
      dirs_[f] = new test::TempDir();
      test::writeInstallation(dirs_[f]->path(), f, *list_);
    }
  }
  // Deleting each TempDir removes its folder and files.
  static void TearDownTestSuite() {
    for (auto& [f, d] : dirs_) delete d;
    dirs_.clear();
    delete list_;
  }
  // Only the three formats written in SetUpTestSuite may be asked for; operator[] on any other
  // format would store and dereference a null pointer.
  static const std::string& dir(DictionaryFormat f) { return dirs_[f]->path(); }
  // How many Russian headwords of the list the installation in dir finds;
  // every lookup must complete.
  static size_t russianHeadwordsFound(const std::string& dir) {
    DictionaryInstallation inst(dir);
    size_t found = 0;
    for (const LegacyText& e : list_->russian) {
      // The headword is the text before the first space of the list line.
      LookupResult r = inst.lookup(e.substr(0, e.find(' ')), Lang::Russian);
      EXPECT_EQ(r.status, LookupStatus::Done);
      // A headword counts once if the lookup returns any entry, however many homonyms it has.
      found += !r.entries.empty();
    }
    return found;
  }

  static test::LemmaList* list_;
  static std::map<DictionaryFormat, test::TempDir*> dirs_;
};
test::LemmaList* Installations::list_ = nullptr;
std::map<DictionaryFormat, test::TempDir*> Installations::dirs_;

constexpr DictionaryFormat kFormats[] = {DictionaryFormat::New, DictionaryFormat::Old, DictionaryFormat::Standard};

// The format is read from the files present in each folder.
TEST_F(Installations, FormatIsDecidedByTheFilesPresent) {
  for (DictionaryFormat f : kFormats) EXPECT_EQ(DictionaryInstallation(dir(f)).format(), f) << formatName(f);
  test::TempDir empty;
  DictionaryInstallation none(empty.path());
  EXPECT_EQ(none.format(), DictionaryFormat::None);
  // With no dictionary files, the format is None and a lookup reports NotInstalled instead of
  // searching.
  EXPECT_EQ(none.lookup("x", Lang::English).status, LookupStatus::NotInstalled);
  // Decided once: a dictionary installed later is not seen.
  test::writeInstallation(empty.path(), DictionaryFormat::New, *list_);
  // The object kept the format it found when it was built; only a new object sees the NEW files.
  EXPECT_EQ(none.format(), DictionaryFormat::None);
  EXPECT_EQ(DictionaryInstallation(empty.path()).format(), DictionaryFormat::New);
}

TEST_F(Installations, FixtureHasHomonymsAndEntriesAcrossBlockEnds) {
  // For each block end (2000, 4000, ...) the lambda finds the last CR LF before it. If that CR LF
  // starts more than 2 bytes before the end and the next CR is not at the end itself, an entry
  // runs across the end. Example: CR LF at 1990 and the next CR at 2015 is a straddle.
  auto straddles = [](const std::string& content) {
    for (size_t end = 2000; end < content.size(); end += 2000) {
      size_t start = content.rfind("\r\n", end - 1);
      size_t next = content.find('\r', end);
      if (start != std::string::npos && start + 2 < end && next != end) return true;
    }
    return false;
  };
  std::string newRu = test::readFile(dir(DictionaryFormat::New) + "/dict_ru.dct");
  EXPECT_GT(newRu.size(), 2 * 2000u);  // three blocks
  EXPECT_TRUE(straddles(newRu));
  // z_175 is the first per-letter file of its letter; it must exceed one block, and the second
  // file, z_175a, must exist as well.
  std::string pe = test::readFile(dir(DictionaryFormat::Standard) + "/z_175");
  EXPECT_GT(pe.size(), 2000u);
  EXPECT_TRUE(straddles(pe));
  EXPECT_TRUE(std::filesystem::exists(dir(DictionaryFormat::Standard) + "/z_175a"));
  // The OLD file starts with CR LF followed directly by an entry, while the STANDARD file is only
  // checked for its leading CR LF.
  EXPECT_EQ(test::readFile(dir(DictionaryFormat::Old) + "/z_164").substr(0, 9), "\r\n" + Bytes("E0 A5 A1 A5 AD AE AA"));
  EXPECT_EQ(test::readFile(dir(DictionaryFormat::Standard) + "/z_164").substr(0, 2), "\r\n");
  EXPECT_GE(list_->russian.size(), 50u);
}

// Every headword gives the same entries, homonyms in order, in every layout.
TEST_F(Installations, EveryHeadwordGivesItsEntriesInEveryLayout) {
  // Expected results group the list lines by headword in list order, so homonyms are expected in
  // the order the list gives them.
  for (Lang lang : {Lang::Russian, Lang::English}) {
    const auto& entries = lang == Lang::Russian ? list_->russian : list_->english;
    std::map<LegacyText, std::vector<LegacyText>> expected;
    for (const LegacyText& e : entries) expected[e.substr(0, e.find(' '))].push_back(e);
    // Absent words are looked up in each layout, English when the first byte is below 0x80 and
    // Russian otherwise. The chosen words lead to blocks at letter starts and ends, and to no
    // block at all.
    for (DictionaryFormat f : kFormats) {
      DictionaryInstallation inst(dir(f));
      for (const auto& [word, want] : expected) {
        LookupResult r = inst.lookup(word, lang);
        EXPECT_EQ(r.status, LookupStatus::Done);
        EXPECT_EQ(r.entries, want) << formatName(f) << " " << Hex(word);
      }
      // Words that are not there: not found, whatever block they lead to.
      for (std::string absent : {Bytes("AA AE E2"), Bytes("A0 EF EF"), Bytes("AF EF"), Bytes("EF EF"),
                                 std::string("zzz"), std::string("bo")})
        EXPECT_TRUE(
            inst.lookup(absent, static_cast<uchar>(absent[0]) < 0x80 ? Lang::English : Lang::Russian).entries.empty())
            << Hex(absent);
    }
  }
}

TEST_F(Installations, LetterGroupsByLayout) {
  struct Case {
    const char* word;
    Lang lang;
    int lineNew, lineOld, lineStandard;
    const char *fileNew, *filePerLetter;
  } cases[] = {
      {"A0 A1", Lang::Russian, 1, 1, 1, "dict_ru.dct", "z_160"},              // а
      {"AF AE AE A1 A2 A8 E1 AD E3 E2 EC", Lang::Russian, 16, 16, 16, "dict_ru.dct", "z_175"},  // пообвиснуть
      {"AF E0 A0 A2 A4 A0", Lang::Russian, 16, 17, 17, "dict_ru.dct", "z_175a"},  // правда
      {"E0 A5 AA A0", Lang::Russian, 17, 17, 18, "dict_ru.dct", "z_224"},         // река
      {"E9 A8", Lang::Russian, 26, 26, 27, "dict_ru.dct", "z_233"},               // щи
      {"ED E2 A0 A6", Lang::Russian, 27, 27, 28, "dict_ru.dct", "z_237"},         // этаж
      {"EF A1 AB AE AA AE", Lang::Russian, 29, 29, 30, "dict_ru.dct", "z_239"},   // яблоко
      {"61 70", Lang::English, 1, 1, 1, "dict_eng.dct", "m_a"},
      {"7A 65", Lang::English, 26, 26, 26, "dict_eng.dct", "m_z"},
      {"D3 61", Lang::English, 0, 1, 1, "", "m_z"},  // above "z"
      {"8F E0", Lang::Russian, 0, 0, 0, "", ""},     // a capital
      {"31", Lang::English, 0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    for (DictionaryFormat f : kFormats) {
      DictionaryInstallation inst(dir(f));
      auto g = inst.letterGroup(Bytes(c.word), c.lang);
      // The per-letter layouts share file names, so one column serves OLD and STANDARD, while the
      // line numbers differ per layout.
      int line = f == DictionaryFormat::New ? c.lineNew : f == DictionaryFormat::Old ? c.lineOld : c.lineStandard;
      std::string file = f == DictionaryFormat::New ? c.fileNew : c.filePerLetter;
      EXPECT_EQ(g.line, line) << formatName(f);
      EXPECT_EQ(g.file, file.empty() ? "" : dir(f) + "/" + file) << formatName(f);
    }
  }
}

TEST_F(Installations, AWordPastItsLinesHeaderWords) {
  // "аяя" sorts after every "а" word: NEW reads the first block of "б", the
  // per-letter layouts the last block of the "а" file.
  LegacyText word = Bytes("A0 EF EF");
  DictionaryInstallation inst(dir(DictionaryFormat::New));
  // The header table must be loaded before findBlock is compared with its offsets.
  const HeaderTable* t = inst.headers(Lang::Russian);
  ASSERT_TRUE(t);
  auto file = DictionaryFile::open(dir(DictionaryFormat::New) + "/dict_ru.dct");
  ASSERT_TRUE(file);
  auto block = inst.findBlock(*file, word, Lang::Russian, 1);
  ASSERT_TRUE(block);
  long nextGroup = -1;
  for (size_t i = 1; i < t->offsets.size() && nextGroup < 0; ++i)
    if (!t->offsets[i].empty()) nextGroup = t->offsets[i].front();
  EXPECT_EQ(block->offset, nextGroup);
  // The block is not at the end of the file, so a full kBlockRead bytes are read.
  EXPECT_EQ(block->text.size(), kBlockRead);

  DictionaryInstallation standard(dir(DictionaryFormat::Standard));
  EXPECT_EQ(standard.offsetInLine(Bytes("AF AE AE A1 A2 A8 E1 AD E3 E2 EC"), Lang::Russian, 16), 2000);
  EXPECT_EQ(standard.offsetInLine(Bytes("AF AE A5 A7 A4"), Lang::Russian, 16), 0);  // поезд: in the first block
  // This word sorts after the line's last header word, so offsetInLine gives one block past the
  // last one (4000). findBlock below clamps it to the file's last block, 2000, and reads fewer
  // than kBlockRead bytes there because the file ends.
  EXPECT_EQ(standard.offsetInLine(Bytes("AF AE AE A1 A2 A8 E1 AD E3 E2 EC A0"), Lang::Russian, 16), 4000);
  EXPECT_EQ(standard.offsetInLine(Bytes("E0 A5 AA A0"), Lang::Russian, 16), 0);  // another letter
  auto pe = DictionaryFile::open(dir(DictionaryFormat::Standard) + "/z_175");
  ASSERT_TRUE(pe);
  auto last = standard.findBlock(*pe, Bytes("AF AE AE A1 A2 A8 E1 AD E3 E2 EC A0"), Lang::Russian, 16);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->offset, 2000);  // the last block of the file
  EXPECT_LT(last->text.size(), kBlockRead);
}

TEST_F(Installations, MissingFilesGiveNoAnalysisOrNotFound) {
  test::TempDir d;
  test::writeInstallation(d.path(), DictionaryFormat::Standard, *list_);
  // Only this letter's data file is removed, so its words are not found while other letters still
  // resolve.
  std::filesystem::remove(d.file("z_224"));
  DictionaryInstallation inst(d.path());
  LookupResult r = inst.lookup(Bytes("E0 A5 AA A0"), Lang::Russian);  // река
  EXPECT_EQ(r.status, LookupStatus::Done);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(inst.lookup(Bytes("A4 AE AC"), Lang::Russian).entries.size(), 1u);  // дом

  // An empty Russian header in STANDARD gives NoHeaders for Russian lookups, and removing m_header
  // does the same for English.
  test::writeFile(d.file("headers"), "");
  EXPECT_EQ(DictionaryInstallation(d.path()).lookup(Bytes("A4 AE AC"), Lang::Russian).status, LookupStatus::NoHeaders);
  std::filesystem::remove(d.file("m_header"));
  EXPECT_EQ(DictionaryInstallation(d.path()).lookup("go", Lang::English).status, LookupStatus::NoHeaders);
}

TEST_F(Installations, HeaderWithFewerLinesThanExpected) {
  test::TempDir d;
  test::writeInstallation(d.path(), DictionaryFormat::New, *list_);
  // Keep the Russian header up to its first line with header words.
  std::string header = test::readFile(d.file("r_header"));
  size_t end = 0;
  while (header.compare(end, 2, "\r\n") == 0) end += 2;
  end = header.find("\r\n", end) + 2;
  test::writeFile(d.file("r_header"), header.substr(0, end));
  // Lookups still complete (Done is checked in russianHeadwordsFound), but only the words
  // reachable through the remaining line are found.
  const size_t found = russianHeadwordsFound(d.path());
  EXPECT_GT(found, 0u);
  EXPECT_LT(found, list_->russian.size());
}

// A data file that disagrees with its header (cut short, emptied, or
// overwritten with bytes that hold no entry) answers "not found" for the
// words it no longer holds and reads nothing past its end.
TEST_F(Installations, DataFileCutShortOrDamaged) {
  // The intact NEW file is the source of each damaged variant; it must span more than two blocks
  // so that cuts inside and at the end of a block are possible.
  const std::string whole = test::readFile(dir(DictionaryFormat::New) + "/dict_ru.dct");
  ASSERT_GT(whole.size(), 4000u);
  const struct {
    const char* what;
    std::string data;
    bool someFound;
  } cases[] = {
      {"cut in its second block", whole.substr(0, 2500), true},
      {"cut at a block end", whole.substr(0, 2000), true},
      {"empty", "", false},
      {"no line breaks", std::string(whole.size(), '\xFF'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir d;
    test::writeInstallation(d.path(), DictionaryFormat::New, *list_);
    test::writeFile(d.file("dict_ru.dct"), c.data);
    const size_t found = russianHeadwordsFound(d.path());
    // Some words are found only while the file still holds an intact block; no case finds every
    // headword.
    EXPECT_EQ(found > 0, c.someFound);
    EXPECT_LT(found, list_->russian.size());
  }
}

TEST(EnglishReader, ReadsOnUntilTheEntryEndsOrTheFileDoes) {
  test::TempDir d;
  test::writeFile(d.file("dict_ru.dct"), "\r\n" + Bytes("A0") + " 1 x");
  test::writeFile(d.file("r_header"), Bytes("A0") + " \r\n");
  std::string lines;
  for (int i = 1; i <= 26; ++i) lines += i == 12 ? "long \r\n" : "\r\n";
  test::writeFile(d.file("e_header"), lines);
  // An entry of 6000 bytes at the end of the file, after one that ends.
  std::string tail(6000, 'w');
  // Both entries are longer than a 2000-byte block, and the second ends with the file, with no CR
  // after it. The reader must read on across blocks until a CR or the end of the file.
  test::writeFile(d.file("dict_eng.dct"), "\r\nlong " + std::string(3000, 'v') + "\r\nlong " + tail);
  DictionaryInstallation inst(d.path());
  LookupResult r = inst.lookup("long", Lang::English);
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0], "long " + std::string(3000, 'v'));
  EXPECT_EQ(r.entries[1], "long " + tail);
}

TEST_F(Installations, DictinitThroughTheRegistry) {
  registerLang();
  // The process's installation comes from CFG slot 8 on first use.
  xb::Item cfg = xb::Item::array(35);
  cfg.elements()[7] = xb::Item::string(dir(DictionaryFormat::Standard));
  xb::memvar::declarePublic("CFG")->value = cfg;
  const xb::Function* f = xb::Registry::global().find("DICTINIT");
  ASSERT_TRUE(f);
  xb::Item file;
  // The second argument is passed by reference through refs and receives the data file. The
  // logical argument selects English when true.
  std::vector<xb::Item> args = {xb::Item::string(Bytes("E0 A5 AA A0")), file, xb::lgc(false)};
  std::vector<xb::Item*> refs = {nullptr, &file, nullptr};
  // DICTINIT returns the letter-group line: 18 and z_224 match the STANDARD row for this word in
  // LetterGroupsByLayout.
  EXPECT_EQ(xb::callFunction(*f, args, refs).asInt(), 18);
  EXPECT_EQ(file.str(), dir(DictionaryFormat::Standard) + "/z_224");
  args = {xb::Item::string("go"), file, xb::lgc(true)};
  // "go" falls in the seventh English letter group, whose file is m_g.
  EXPECT_EQ(xb::callFunction(*f, args, refs).asInt(), 7);
  EXPECT_EQ(file.str(), dir(DictionaryFormat::Standard) + "/m_g");
}

}  // namespace
}  // namespace lang
