// The file history: the list, the history file and the recent-file menu list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "runtime/core/memvar.h"
#include "shell/cfg_slots.h"
#include "shell/history.h"
#include "shell/paths.h"
#include "shell/program_state.h"

namespace lexmere::shell {
namespace {

// Each test uses a fresh temporary folder as INIT_DIR, where history.str is written and read, a
// public 35-element CFG array, an empty history list and no window-rect source.
class History : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-history-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    xb::memvar::declarePublic("INIT_DIR")->value = xb::str(dir_);
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    // The list is freed before each test as well as after, so no entry of another test remains.
    history_free();
    history_set_window_rect_source(nullptr);
  }
  void TearDown() override {
    history_free();
    // INIT_DIR goes back to start_dir() before the folder is removed.
    xb::memvar::declarePublic("INIT_DIR")->value = xb::str(start_dir());
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string touch(const std::string& name) {
    std::ofstream(dir_ + name) << "x";
    return dir_ + name;
  }
  void writeHistory(const std::string& text) { std::ofstream(dir_ + "history.str", std::ios::binary) << text; }
  std::string readHistory() {
    std::ifstream in(dir_ + "history.str", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
};

TEST_F(History, AddingAnEntryAgainInOtherCaseKeepsTheNewFormLast) {
  history_add("/data/Words.dbf");
  history_add("typed text");
  // The same path in other case replaces the older entry, and the new spelling goes last.
  history_add("/DATA/words.DBF");
  EXPECT_EQ(history_entries(), (std::vector<std::string>{"typed text", "/DATA/words.DBF"}));
}

TEST_F(History, TheHundredAndFirstEntryDropsTheOldest) {
  // 101 entries are added; the list keeps 100, so "entry 0" is dropped and "entry 1" is first.
  for (int i = 0; i < 101; ++i) history_add("entry " + std::to_string(i));
  ASSERT_EQ(history_entries().size(), 100u);
  EXPECT_EQ(history_entries().front(), "entry 1");
  EXPECT_EQ(history_entries().back(), "entry 100");
}

TEST_F(History, SkipNextSwallowsOneNote) {
  // history_skip_next drops only the next note; the empty note adds nothing, and next.txt is kept.
  history_skip_next();
  history_note("printout.rtf");
  history_note("");
  history_note("next.txt");
  EXPECT_EQ(history_entries(), std::vector<std::string>{"next.txt"});
}

TEST_F(History, ReadingSkipsRepeatsSettingsAndVanishedFiles) {
  std::string a = touch("a.txt");
  writeHistory(a + "\n" + a + "\nsome words\nRECT = 1,2,3,4\nCONFIG = /x/my.str\n" + dir_ + "gone.txt\n");
  // Reading keeps one copy of a, drops the RECT and CONFIG lines and the path of a file that does
  // not exist, and keeps the free text.
  history_read();
  EXPECT_EQ(history_entries(), (std::vector<std::string>{a, "some words"}));
}

TEST_F(History, AnyFileContentReadsWithoutHarm) {
  std::string junk(70000, 'x');
  junk += "\nRECT = a,b\nRECT =\n";
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  for (int i = 0; i < 300; ++i) junk += "\nline " + std::to_string(i);
  writeHistory(junk);
  // The entry count stops at kHistoryMax, the 70000-character line is cut to 32767, and the
  // malformed RECT lines give no rect.
  history_read();
  EXPECT_EQ(history_entries().size(), kHistoryMax);
  EXPECT_EQ(history_entries()[0].size(), 32767u);
  EXPECT_FALSE(history_start_info().rect);
}

TEST_F(History, ClearingFilesKeepsTypedTextsAndMissingFiles) {
  std::string a = touch("a.txt");
  history_add(a);
  history_add("a phrase");
  history_add(dir_ + "missing.txt");
  // Only entries naming existing files are removed; typed text and paths of missing files stay,
  // and the menu list is then empty.
  history_clear_files();
  EXPECT_EQ(history_entries(), (std::vector<std::string>{"a phrase", dir_ + "missing.txt"}));
  EXPECT_TRUE(history_menu_list(false, "unsorted").empty());
}

TEST_F(History, RemoveTakesEveryNameOfTheTable) {
  touch("words.dbf");
  history_add(dir_ + "words");
  history_add(dir_ + "WORDS.DBF");
  history_add(dir_ + "other.dbf");
  // Removing words.dbf also removes "words" and "WORDS.DBF", which name the same table.
  history_remove(dir_ + "words.dbf");
  EXPECT_EQ(history_entries(), std::vector<std::string>{dir_ + "other.dbf"});
}

TEST_F(History, MenuListHidesMissingEntriesWithoutDroppingThem) {
  std::string t = touch("t.dbf");
  history_add(dir_ + "t");            // found with ".dbf"
  history_add(t);                     // the same file again: one menu entry
  history_add(touch("i.ntx"));        // indexes are not listed
  history_add("/no/such/folder/x.txt");  // unreachable: hidden, kept
  // The table found with .dbf and its full path make one menu entry, the .ntx index is left out,
  // and the unreachable path is hidden but still among the 4 entries; with true each entry shows
  // as name "in" folder.
  EXPECT_EQ(history_menu_list(false, "unsorted"), std::vector<std::string>{t});
  EXPECT_EQ(history_entries().size(), 4u);
  EXPECT_EQ(history_menu_list(true, "unsorted"), std::vector<std::string>{"t.dbf in " + dir_});
}

TEST_F(History, MenuOrders) {
  for (const char* f : {"b.txt", "a.rtf", "c", "a.dbf"}) history_add(touch(f));
  auto names = [](const std::vector<std::string>& paths) {
    std::vector<std::string> r;
    for (const std::string& p : paths) r.push_back(path_basename(p));
    return r;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(history_menu_list(false, "unsorted")), (V{"b.txt", "a.rtf", "c", "a.dbf"}));
  // The order string lists the sort keys in order; with "ext" first, "c" (no extension) comes
  // before dbf, rtf and txt.
  EXPECT_EQ(names(history_menu_list(false, "ext,file,path")), (V{"c", "a.dbf", "a.rtf", "b.txt"}));
  EXPECT_EQ(names(history_menu_list(false, "ext,path,file")), (V{"c", "a.dbf", "a.rtf", "b.txt"}));
  EXPECT_EQ(names(history_menu_list(false, "file,ext,path")), (V{"a.dbf", "a.rtf", "b.txt", "c"}));
  EXPECT_EQ(names(history_menu_list(false, "path,file,ext")), (V{"a.dbf", "a.rtf", "b.txt", "c"}));
  EXPECT_EQ(names(history_menu_list(false, "path,ext,file")), (V{"c", "a.dbf", "a.rtf", "b.txt"}));
}

TEST_F(History, WritingAddsRectAndANonDefaultConfiguration) {
  history_add("one");
  history_add("two");
  history_set_window_rect_source([] { return WindowRect{10, 20, 300, 400}; });
  cfg_set(CFG_FILE_READ, xb::str("/etc/lexmere/Config.STR"));
  // Entries are written one per line with LF, followed by the RECT line from the source; no CONFIG
  // line is written for Config.STR.
  ASSERT_TRUE(history_write());
  EXPECT_EQ(readHistory(), "one\ntwo\nRECT = 10,20,300,400\n");
  cfg_set(CFG_FILE_READ, xb::str("/etc/lexmere/linguist.str"));
  history_set_window_rect_source([] { return WindowRect{10, 20, 0, 400}; });
  // With a zero third value no RECT line is written, while linguist.str is written as a CONFIG
  // line.
  ASSERT_TRUE(history_write());
  EXPECT_EQ(readHistory(), "one\ntwo\nCONFIG = /etc/lexmere/linguist.str\n");
}

TEST_F(History, ViewModeUsesTheProgramFolder) {
  set_view_mode(true);
  // In view mode the history file is in program_dir(); otherwise it is in INIT_DIR.
  EXPECT_EQ(hist_file_name(), program_dir() + "history.str");
  set_view_mode(false);
  EXPECT_EQ(hist_file_name(), dir_ + "history.str");
}

TEST_F(History, StartInfoFromTheHistoryFile) {
  struct Case {
    const char* text;
    bool hasRect;
    const char* config;
  } cases[] = {
      {"a\nRECT = 5,6,700,800\nCONFIG = /c/my.str\n", true, "/c/my.str"},
      {"RECT = 5,6,700\n", false, ""},
      {"RECT = 1,2,3,4,5\n", false, ""},
      {"RECT = 1,2,3,4\nRECT = 1,2,3,4\n", false, ""},
      {"RECTANGLE = 1,2,3,4\n", false, ""},
      {"", false, ""},
  };
  // A rect is taken only from one RECT line with exactly four numbers; a repeated RECT, a wrong
  // count or RECTANGLE gives none, and CONFIG gives its value.
  for (const Case& c : cases) {
    writeHistory(c.text);
    HistoryStartInfo info = history_start_info();
    EXPECT_EQ(info.rect.has_value(), c.hasRect) << c.text;
    EXPECT_EQ(info.config, c.config) << c.text;
  }
  // A CR LF line end still gives the rect, with the fourth number read as right.
  writeHistory("RECT = 5,6,700,800\r\n");
  ASSERT_TRUE(history_start_info().rect);
  EXPECT_EQ(history_start_info().rect->right, 800);
}

}  // namespace
}  // namespace lexmere::shell
