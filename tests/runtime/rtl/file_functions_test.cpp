/*
 * Drives the file, folder, file-name and environment functions against a temporary folder. The
 * FileFunctions fixture creates that folder with mkdtemp before each test and removes it with all
 * its contents afterwards. Tests call the functions by name and check both the return value and
 * FERROR, read through the ferror helper straight after the call it concerns. The write and read
 * helpers go to the disk directly, bypassing the functions under test.
 * FoldersAreMadeChangedAndRemoved changes the process working folder and changes it back before
 * TearDown removes the temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "native_calls.h"
#include "runtime/rtl/files.h"

namespace xb {
namespace {

using testing::call;
using testing::callWithRefs;
using testing::show;

Item S(const std::string& s) { return Item::string(s); }
Item N(int64_t v) { return Item::integer(v); }

class FileFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder, or returns
    // null on failure.
    char tmpl[] = "/tmp/lexmere-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Parent folders are created first, so names such as Data/Words.TXT work.
  void write(const std::string& name, const std::string& data) const {
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream(path(name), std::ios::binary) << data;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // FERROR reports on the latest file call, so it has to be read right after the call being
  // checked.
  int64_t ferror() const { return call("FERROR").asInt(); }

  std::string dir_;
};

TEST_F(FileFunctions, FailedOpensGiveMinusOneAndTheOsError) {
  struct Case {
    std::string name;
    int mode;
    int64_t error;
  };
  write("ro.txt", "x");
  ::chmod(path("ro.txt").c_str(), 0444);
  std::filesystem::create_directory(path("sub"));
  // Each failing open answers -1 and sets FERROR to the listed code. A missing folder in the path
  // gives a different code from a missing file.
  const Case cases[] = {
      {path("missing.txt"), 0, 2},
      {path("nodir/missing.txt"), 0, 3},
      {path("sub"), 0, 5},  // a folder is no file
      {path("ro.txt"), 2, getuid() == 0 ? 0 : 5},
  };
  for (const Case& c : cases) {
    int64_t h = call("FOPEN", {S(c.name), N(c.mode)}).asInt();
    if (c.error == 0) {
      // A successful open is expected to give a handle of 5 or more.
      EXPECT_GE(h, 5);
      call("FCLOSE", {N(h)});
      continue;
    }
    EXPECT_EQ(h, -1) << c.name;
    EXPECT_EQ(ferror(), c.error) << c.name;
  }
  EXPECT_EQ(call("FCREATE", {S(path("nodir/new.txt"))}).asInt(), -1);
  EXPECT_EQ(ferror(), 3);
  // Unknown handles such as 12345 or -1 fail and set FERROR to 6, and FREADSTR on one answers an
  // empty string.
  EXPECT_FALSE(call("FCLOSE", {N(12345)}).asLogical());
  EXPECT_EQ(ferror(), 6);
  EXPECT_EQ(call("FREADSTR", {N(-1), N(5)}).asString(), "");
  EXPECT_EQ(ferror(), 6);
}

TEST_F(FileFunctions, CreateWriteSeekAndReadByReference) {
  int64_t h = call("FCREATE", {S(path("data.bin"))}).asInt();
  ASSERT_GE(h, 5);
  // Writing 7 bytes that include a NUL, then only 3 of "ghijkl", leaves a 10-byte file of abc,
  // NUL, defghi. Seeking 0 in mode 2 lands at 10, and FSEEK with only an offset counts from the
  // start.
  EXPECT_EQ(call("FWRITE", {N(h), S(std::string("abc\0def", 7))}).asInt(), 7);
  EXPECT_EQ(call("FWRITE", {N(h), S("ghijkl"), N(3)}).asInt(), 3);
  EXPECT_EQ(call("FSEEK", {N(h), N(0), N(2)}).asInt(), 10);
  EXPECT_EQ(call("FSEEK", {N(h), N(1)}).asInt(), 1);

  // The buffer is filled from its start; its length limits the read.
  Item buf = S("........");
  // From position 1, the four bytes b, c, NUL, d go into the first four places of the 8-byte
  // buffer. The next read asks for 100 bytes, but only the 5 bytes efghi remain.
  EXPECT_EQ(callWithRefs("FREAD", {N(h), buf, N(4)}, {nullptr, &buf}).asInt(), 4);
  EXPECT_EQ(buf.asString(), std::string("bc\0d....", 8));
  EXPECT_EQ(callWithRefs("FREAD", {N(h), buf, N(100)}, {nullptr, &buf}).asInt(), 5);
  EXPECT_EQ(buf.asString(), "efghi...");
  EXPECT_EQ(callWithRefs("FREAD", {N(h), buf, N(4)}, {nullptr, &buf}).asInt(), 0);  // at the end
  // Without a reference nothing can be read into the buffer.
  call("FSEEK", {N(h), N(0)});
  EXPECT_EQ(call("FREAD", {N(h), S("...."), N(4)}).asInt(), 0);

  // FREADSTR stops at the NUL after abc, even though 10 bytes were asked for.
  EXPECT_EQ(call("FREADSTR", {N(h), N(10)}).asString(), "abc");  // up to the NUL
  EXPECT_TRUE(call("FCLOSE", {N(h)}).asLogical());
  // A second close of the same handle fails.
  EXPECT_FALSE(call("FCLOSE", {N(h)}).asLogical());
  EXPECT_EQ(read("data.bin"), std::string("abc\0defghi", 10));
}

TEST_F(FileFunctions, NamesAreFoundWithoutRegardToCaseAndWithBackslashes) {
  write("Data/Words.TXT", "hello");
  // Backslashes and a different case in both the folder and the file name must still find
  // Data/Words.TXT.
  std::string mixed = dir_ + "\\DATA\\words.txt";
  EXPECT_TRUE(call("FILE", {S(mixed)}).asLogical());
  // Wildcards match without regard to case, but a folder never counts as a file.
  EXPECT_TRUE(call("FILE", {S(path("data/*.txt"))}).asLogical());
  EXPECT_FALSE(call("FILE", {S(path("data/*.dbf"))}).asLogical());
  EXPECT_FALSE(call("FILE", {S(path("data"))}).asLogical());  // a folder
  EXPECT_EQ(call("MEMOREAD", {S(mixed)}).asString(), "hello");
  int64_t h = call("FOPEN", {S(path("DATA/WORDS.txt"))}).asInt();
  ASSERT_GE(h, 5);
  // nameOf reports the name as it is on disk, not as it was asked for.
  EXPECT_EQ(files::nameOf(static_cast<int>(h)), path("Data/Words.TXT"));
  call("FCLOSE", {N(h)});
  // A new file in an existing folder keeps the case it was given.
  EXPECT_EQ(files::resolvePath(path("DATA/New.txt")), path("Data/New.txt"));
  // An exact name is preferred to one that differs in case.
  write("Data/words.txt", "other");
  // Both words.txt and Words.TXT now exist, so the exact match must win.
  EXPECT_EQ(call("MEMOREAD", {S(path("Data/words.txt"))}).asString(), "other");
}

TEST_F(FileFunctions, ShareModesExcludeOtherOpens) {
  write("shared.txt", "x");
  // Mode 2 plus share flag 0x10 holds the file, so a later open with 0x40, and even FCREATE, is
  // refused with FERROR 32.
  int64_t excl = call("FOPEN", {S(path("shared.txt")), N(2 + 0x10)}).asInt();
  ASSERT_GE(excl, 5);
  EXPECT_EQ(call("FOPEN", {S(path("shared.txt")), N(0x40)}).asInt(), -1);
  EXPECT_EQ(ferror(), 32);
  EXPECT_EQ(call("FCREATE", {S(path("shared.txt"))}).asInt(), -1);
  EXPECT_EQ(read("shared.txt"), "x");  // a refused create empties nothing
  call("FCLOSE", {N(excl)});
  // Once the exclusive handle is closed, opens with 0x40 and with 0 can be held together and get
  // different handles.
  int64_t a = call("FOPEN", {S(path("shared.txt")), N(0x40)}).asInt();
  int64_t b = call("FOPEN", {S(path("shared.txt")), N(0)}).asInt();
  EXPECT_GE(a, 5);
  EXPECT_GE(b, 5);
  EXPECT_NE(a, b);
  call("FCLOSE", {N(a)});
  call("FCLOSE", {N(b)});
}

TEST_F(FileFunctions, MemoWriteReplacesSafely) {
  write("memo.txt", "old contents");
  ::chmod(path("memo.txt").c_str(), 0640);
  EXPECT_TRUE(call("MEMOWRIT", {S(path("memo.txt")), S("new")}).asLogical());
  EXPECT_EQ(read("memo.txt"), "new");
  struct stat st;
  ASSERT_EQ(::stat(path("memo.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A true third argument appends the byte 1A. MEMOREAD drops that byte when reading, but
  // HB_MEMOREAD keeps it.
  EXPECT_TRUE(call("MEMOWRITE", {S(path("eof.txt")), S("text"), Item::logical(true)}).asLogical());
  EXPECT_EQ(read("eof.txt"), "text\x1A");
  EXPECT_EQ(call("MEMOREAD", {S(path("eof.txt"))}).asString(), "text");
  EXPECT_EQ(call("HB_MEMOREAD", {S(path("eof.txt"))}).asString(), "text\x1A");
  EXPECT_EQ(call("MEMOREAD", {S(path("none.txt"))}).asString(), "");

  // An upper-case name writes into the existing memo.txt instead of making a second file.
  EXPECT_TRUE(call("HB_MEMOWRITE", {S(path("MEMO.TXT")), S("via other case")}).asLogical());
  EXPECT_EQ(read("memo.txt"), "via other case");
  EXPECT_FALSE(std::filesystem::exists(path("MEMO.TXT")));

  if (getuid() != 0) {  // root writes read-only files anyway
    ::chmod(path("memo.txt").c_str(), 0444);
    EXPECT_FALSE(call("MEMOWRIT", {S(path("memo.txt")), S("lost")}).asLogical());
    EXPECT_EQ(read("memo.txt"), "via other case");
  }
  EXPECT_FALSE(call("MEMOWRIT", {S(path("nodir/x.txt")), S("x")}).asLogical());
  // No temporary file is left behind.
  int count = 0;
  // Counts the entries whose names start with a dot. No file this test writes does, so any
  // leftover from a write would show up in the count.
  for (auto& e : std::filesystem::directory_iterator(dir_)) count += e.path().filename().string()[0] == '.';
  EXPECT_EQ(count, 0);
}

TEST_F(FileFunctions, RenameNeverReplacesAndEraseDeletes) {
  write("a.txt", "A");
  write("b.txt", "B");
  // Renaming onto an existing name fails with FERROR 80 and leaves b.txt as it was.
  EXPECT_EQ(call("FRENAME", {S(path("a.txt")), S(path("b.txt"))}).asInt(), -1);
  EXPECT_EQ(ferror(), 80);
  EXPECT_EQ(read("b.txt"), "B");
  EXPECT_EQ(call("FRENAME", {S(path("a.txt")), S(path("c.txt"))}).asInt(), 0);
  // A rename that changes only the case must succeed, even though the two names match without
  // regard to case.
  EXPECT_EQ(call("FRENAME", {S(path("c.txt")), S(path("C.TXT"))}).asInt(), 0);  // case only
  EXPECT_TRUE(std::filesystem::exists(path("C.TXT")));
  // FERASE finds C.TXT from the lower-case name, and a second erase fails with FERROR 2.
  EXPECT_EQ(call("FERASE", {S(path("c.txt"))}).asInt(), 0);  // found without regard to case
  EXPECT_FALSE(std::filesystem::exists(path("C.TXT")));
  EXPECT_EQ(call("FERASE", {S(path("c.txt"))}).asInt(), -1);
  EXPECT_EQ(ferror(), 2);
  EXPECT_EQ(call("HB_FSIZE", {S(path("b.txt"))}).asInt(), 1);
  EXPECT_TRUE(call("HB_FILEEXISTS", {S(path("B.txt"))}).asLogical());
}

TEST_F(FileFunctions, DirectoryListsRowsOfNameSizeDateTimeAttributes) {
  write("b.dbf", "12345");
  write("a.DBF", "1");
  write("note.txt", "");
  write(".hidden.dbf", "");
  std::filesystem::create_directory(path("sub.dbf"));
  // The pattern matches a.DBF and b.dbf without regard to case, but leaves out the hidden file and
  // the sub.dbf folder, giving two rows.
  Item rows = call("DIRECTORY", {S(path("*.dbf"))});
  ASSERT_EQ(rows.arrayLen(), 2u);
  // Each row holds the name, size, date, hh:mm:ss time and attributes, with A for a plain file.
  std::span<Item> first = rows.elements()[0].elements();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0].asString(), "a.DBF");
  EXPECT_EQ(first[1].asInt(), 1);
  EXPECT_TRUE(first[2].isDate());
  EXPECT_GT(first[2].asDate(), 2451545);  // after 2000-01-01
  EXPECT_EQ(first[3].asString().size(), 8u);
  EXPECT_EQ(first[3].asString()[2], ':');
  EXPECT_EQ(first[4].asString(), "A");
  EXPECT_EQ(rows.elements()[1].elements()[1].asInt(), 5);

  std::string names;
  // The attributes "dh" add folders and hidden files. A hidden file shows as HA and a folder as D,
  // and neither . nor .. is listed.
  Item all = call("DIRECTORY", {S(dir_ + "/"), S("dh")});
  for (const Item& r : all.elements())
    names += r.elements()[0].asString() + ":" + r.elements()[4].asString() + " ";
  EXPECT_EQ(names, ".hidden.dbf:HA a.DBF:A b.dbf:A note.txt:A sub.dbf:D ");
  // A pattern in a missing folder gives an empty array, not an error.
  EXPECT_EQ(call("DIRECTORY", {S(path("none/*"))}).arrayLen(), 0u);
}

TEST_F(FileFunctions, FoldersAreMadeChangedAndRemoved) {
  // MAKEDIR answers 0 on success, 80 when the folder already exists and 3 when its parent is
  // missing. HB_DIREXISTS matches names without regard to case.
  EXPECT_EQ(call("MAKEDIR", {S(path("new"))}).asInt(), 0);
  EXPECT_TRUE(call("HB_DIREXISTS", {S(path("NEW"))}).asLogical());
  EXPECT_EQ(call("MAKEDIR", {S(path("new"))}).asInt(), 80);
  EXPECT_EQ(call("MAKEDIR", {S(path("no/such"))}).asInt(), 3);
  std::string before = call("HB_CWD").asString();
  // The comparisons with canonical show that HB_CWD ends with a slash and that CURDIR leaves out
  // the leading one.
  EXPECT_EQ(before.back(), '/');
  EXPECT_EQ(call("DIRCHANGE", {S(path("new"))}).asInt(), 0);
  EXPECT_EQ("/" + call("CURDIR").asString(), std::filesystem::canonical(path("new")).string());
  // HB_CWD with an argument changes to that folder and answers the folder it left, here new. This
  // also puts the process back before TearDown deletes the temporary folder.
  EXPECT_EQ(call("HB_CWD", {S(before)}).asString(), std::filesystem::canonical(path("new")).string() + "/");
  EXPECT_EQ(call("HB_CWD").asString(), before);
  write("new/file", "x");
  // DIRREMOVE refuses a folder that is not empty.
  EXPECT_NE(call("DIRREMOVE", {S(path("new"))}).asInt(), 0);
  std::filesystem::remove(path("new/file"));
  EXPECT_EQ(call("DIRREMOVE", {S(path("new"))}).asInt(), 0);
  EXPECT_FALSE(call("HB_DIREXISTS", {S(path("new"))}).asLogical());
}

TEST(FileNameFunctions, SplitAndMerge) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The extension starts at the last dot of the name part only, and a leading dot belongs to the
  // name. The folder part keeps its trailing separator, and the drive is empty in every case here.
  const Case cases[] = {
      {"/data/words.dbf", "/data/", "words", ".dbf"},
      {"c:\\lex\\base.tar.gz", "c:\\lex\\", "base.tar", ".gz"},
      {"noext", "", "noext", ""},
      {"dir.d/.profile", "dir.d/", ".profile", ""},
      {"trailing/", "trailing/", "", ""},
  };
  for (const Case& c : cases) {
    Item dir, name, ext, drive;
    callWithRefs("HB_FNAMESPLIT", {S(c.path), dir, name, ext, drive}, {nullptr, &dir, &name, &ext, &drive});
    EXPECT_EQ(dir.asString(), c.dir) << c.path;
    EXPECT_EQ(name.asString(), c.name) << c.path;
    EXPECT_EQ(ext.asString(), c.ext) << c.path;
    EXPECT_EQ(drive.asString(), "");
    EXPECT_EQ(call("HB_FNAMEDIR", {S(c.path)}).asString(), c.dir);
    EXPECT_EQ(call("HB_FNAMENAME", {S(c.path)}).asString(), c.name);
    EXPECT_EQ(call("HB_FNAMEEXT", {S(c.path)}).asString(), c.ext);
  }
  // Merge adds the separator and the dot where needed. HB_FNAMEEXTSET ignores dots in the folder
  // part, and with no new extension it removes the old one.
  EXPECT_EQ(call("HB_FNAMEMERGE", {S("/data"), S("words"), S("dbf")}).asString(), "/data/words.dbf");
  EXPECT_EQ(call("HB_FNAMEMERGE", {S(""), S("words"), S(".dbf")}).asString(), "words.dbf");
  EXPECT_EQ(call("HB_FNAMEEXTSET", {S("/a.b/c.var"), S("dbf")}).asString(), "/a.b/c.dbf");
  EXPECT_EQ(call("HB_FNAMEEXTSET", {S("/a.b/c")}).asString(), "/a.b/c");
  EXPECT_EQ(call("HB_FNAMEEXTSET", {S("/a.b/c.var")}).asString(), "/a.b/c");
}

TEST(EnvironmentFunctions, GetEnvAnswersTheValueOrTheDefault) {
  ::setenv("LEXMERE_TEST_VAR", "value", 1);
  ::unsetenv("LEXMERE_TEST_NONE");
  // setenv and unsetenv fix both variables first, so GETENV gives "" for the missing one and
  // HB_GETENV gives its default.
  EXPECT_EQ(call("GETENV", {S("LEXMERE_TEST_VAR")}).asString(), "value");
  EXPECT_EQ(call("GETENV", {S("LEXMERE_TEST_NONE")}).asString(), "");
  EXPECT_EQ(call("HB_GETENV", {S("LEXMERE_TEST_NONE"), S("dflt")}).asString(), "dflt");
  // OS is expected to start with Linux followed by a space, and ALTD does nothing and answers NIL.
  EXPECT_EQ(call("OS").asString().rfind("Linux ", 0), 0u);
  EXPECT_TRUE(call("ALTD").isNil());
}

}  // namespace
}  // namespace xb
