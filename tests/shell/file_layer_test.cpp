// The file layer of script code and the native path functions.
#include "shell/file_layer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/files.h"
#include "runtime/rtl/rtl.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/shell_functions.h"

namespace lexmere::shell {
namespace {

// Looks up a registered script function by name and calls it with the arguments by value; every
// check in this fixture reaches the file layer through these registered names.
xb::Item call(const char* name, std::vector<xb::Item> args) { return xb::callByName(name, args); }

// Each test gets a fresh temporary folder in dir_, the RTL and shell functions registered, and a
// public CFG array whose log-path slot points at dir_ + "logs/", so todaysLog reads what the
// functions logged during the test.
class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-files-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place, so tmpl then holds the made folder's name;
    // dir_ keeps a trailing slash so file names can be appended directly.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    xb::registerRtl();
    register_shell_functions();
    // CFG is made a 35-element public array before cfg_set stores the log path into one of its
    // slots.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    cfg_set(CFG_LOGPATH, xb::str(dir_ + "logs/"));
  }
  void TearDown() override {
    // Read-only mode is switched off after every test, so a test that turned it on leaves no
    // read-only mode behind for the next.
    call("ONLYREAD", {xb::lgc(false)});
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Writes the bytes unchanged (binary, no line-end translation), creating or truncating the file,
  // and returns its full path.
  std::string write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ + name, std::ios::binary) << data;
    return dir_ + name;
  }
  // Reads the whole file as bytes; for a missing file the stream yields nothing and the result is
  // an empty string.
  std::string read(const std::string& name) {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The log file of today.
  std::string todaysLog() {
    // The log name is the local date as eight digits, year, month and day, plus ".log", inside the
    // logs folder set in SetUp.
    char d[16];
    std::time_t t = std::time(nullptr);
    std::strftime(d, sizeof d, "%Y%m%d", std::localtime(&t));
    return read("logs/" + std::string(d) + ".log");
  }
  // Calls a function whose argument at refIndex is passed by reference.
  xb::Item callRef(const char* name, std::vector<xb::Item> args, size_t refIndex, xb::Item& ref) {
    // One slot per argument, all null except refIndex, which points at ref so the callee can write
    // back into it; args carries ref's current value at the same position.
    std::vector<xb::Item*> refs(args.size(), nullptr);
    refs[refIndex] = &ref;
    args[refIndex] = ref;
    return xb::callFunction(*xb::Registry::global().find(name), args, refs);
  }

  std::string dir_;
};

// Each failed open gives -1: an empty name, a nil name, a missing file and a folder.
TEST_F(FileLayer, FailedOpensAreMinusOneNeverZero) {
  EXPECT_EQ(call("LXOPEN", {xb::str("")}).asInt(), -1);
  EXPECT_EQ(call("LXOPEN", {xb::Item()}).asInt(), -1);
  EXPECT_EQ(call("LXOPEN", {xb::str(dir_ + "missing.txt")}).asInt(), -1);
  EXPECT_EQ(call("LXOPEN", {xb::str(dir_)}).asInt(), -1);  // a folder
}

TEST_F(FileLayer, OpenRegistersAndCloseUnregisters) {
  std::string f = write("Data.txt", "hello");
  xb::Item readOnly = xb::lgc(true);
  // The file on disk is Data.txt but is opened as data.TXT; the open still finds it, and the third
  // argument, passed by reference, comes back false because the mode is not read-only.
  int h = static_cast<int>(callRef("LXOPEN", {xb::str(dir_ + "data.TXT"), xb::lgc(false), xb::Item()}, 2, readOnly).asInt());
  ASSERT_GT(h, 4);
  EXPECT_FALSE(readOnly.asLogical());
  // LXFHANDLE with the on-disk spelling finds the same handle, so the handle is registered under
  // the file's real name.
  EXPECT_EQ(call("LXFHANDLE", {xb::str(f)}).asInt(), h);
  // Reading 100 bytes from offset 1 of "hello" gives only the four that are there; offset 5 is the
  // end and gives ""; an unknown handle also gives "".
  EXPECT_EQ(call("LXREAD", {xb::num(h), xb::num(1), xb::num(100)}).asString(), "ello");
  EXPECT_EQ(call("LXREAD", {xb::num(h), xb::num(5), xb::num(1)}).asString(), "");
  EXPECT_EQ(call("LXREAD", {xb::num(999), xb::num(0), xb::num(1)}).asString(), "");
  EXPECT_TRUE(call("LXCLOSE", {xb::num(h)}).asLogical());
  // After the close the path maps to handle 0, and closing handle 0 reports false.
  EXPECT_EQ(call("LXFHANDLE", {xb::str(f)}).asInt(), 0);
  EXPECT_FALSE(call("LXCLOSE", {xb::num(0)}).asLogical());
}

TEST_F(FileLayer, ReadOnlyModeOpensForReading) {
  write("r.txt", "abc");
  call("ONLYREAD", {xb::lgc(true)});
  xb::Item readOnly = xb::lgc(false);
  int h = static_cast<int>(callRef("LXOPEN", {xb::str(dir_ + "r.txt"), xb::lgc(false), xb::Item()}, 2, readOnly).asInt());
  ASSERT_GT(h, 0);
  EXPECT_TRUE(readOnly.asLogical());
  // A raw write on the descriptor behind the handle fails, which shows the file was opened without
  // write access.
  EXPECT_LT(::write(xb::files::descriptor(h), "x", 1), 0);
  call("LXCLOSE", {xb::num(h)});
}

// In read-only mode no write reaches a file: not on a handle opened for
// reading (whose failed write was tried again on the file reopened for
// writing), not on one opened for writing before the mode was set, not by
// LXMEMOWRITE; nor does it through a handle opened for reading once the
// mode is off. Each refused write is logged and breaks.
TEST_F(FileLayer, ReadOnlyModeWritesNothing) {
  write("rw.txt", "hello world");
  // This handle is opened before read-only mode is set and the next one after it, so the loop
  // covers both kinds.
  int writable = static_cast<int>(call("LXOPEN", {xb::str(dir_ + "rw.txt")}).asInt());
  ASSERT_GT(writable, 0);
  call("ONLYREAD", {xb::lgc(true)});
  int readable = static_cast<int>(call("LXOPEN", {xb::str(dir_ + "rw.txt")}).asInt());
  ASSERT_GT(readable, 0);
  for (int h : {readable, writable}) {
    // Each refused LXWRITE throws xb::Break and the file keeps its eleven bytes.
    EXPECT_THROW(call("LXWRITE", {xb::num(h), xb::str("QQQ")}), xb::Break) << h;
    EXPECT_EQ(read("rw.txt"), "hello world") << h;
  }
  // LXMEMOWRITE does not throw here, but the file stays unchanged.
  call("LXMEMOWRITE", {xb::str(dir_ + "rw.txt"), xb::str("QQQ")});
  EXPECT_EQ(read("rw.txt"), "hello world");
  // Out of the mode, the handle opened for reading still writes nothing.
  call("ONLYREAD", {xb::lgc(false)});
  EXPECT_THROW(call("LXWRITE", {xb::num(readable), xb::str("QQQ")}), xb::Break);
  EXPECT_EQ(read("rw.txt"), "hello world");
  // The refusal is logged with the file's full path.
  EXPECT_NE(todaysLog().find("Can't write to file " + dir_ + "rw.txt"), std::string::npos);
  call("LXCLOSE", {xb::num(readable)});
  call("LXCLOSE", {xb::num(writable)});
}

// Nor does a file get made, emptied, replaced or erased in read-only mode:
// LXCREATE emptied a file whose LXWRITE was then refused, leaving nothing
// of it.
TEST_F(FileLayer, ReadOnlyModeMakesEmptiesAndErasesNoFile) {
  write("keep.txt", "hello world");
  call("ONLYREAD", {xb::lgc(true)});
  // LXCREATE gives -1 both for an existing file and for a new name, so keep.txt keeps its text and
  // new.txt is never made.
  EXPECT_EQ(call("LXCREATE", {xb::str(dir_ + "keep.txt")}).asInt(), -1);
  EXPECT_EQ(call("LXCREATE", {xb::str(dir_ + "new.txt")}).asInt(), -1);
  EXPECT_FALSE(call("LXWRITEFILE", {xb::str(dir_ + "keep.txt"), xb::Item::array({xb::str("a")})}).asLogical());
  EXPECT_FALSE(call("LXWRITEFILE", {xb::str(dir_ + "new.txt"), xb::Item::array({xb::str("a")})}).asLogical());
  EXPECT_FALSE(call("LXFERASE", {xb::str(dir_ + "keep.txt")}).asLogical());
  EXPECT_EQ(read("keep.txt"), "hello world");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "new.txt"));
}

TEST_F(FileLayer, CreateKeepsTheCaseAndEmptiesTheFile) {
  write("Old.TXT", "old contents");
  int h = static_cast<int>(call("LXCREATE", {xb::str(dir_ + "Old.TXT")}).asInt());
  ASSERT_GT(h, 0);
  // LXWRITE returns the number of bytes written, 3 for "new".
  EXPECT_EQ(call("LXWRITE", {xb::num(h), xb::str("new")}).asInt(), 3);
  // Creating it again while this handle holds it closes the handle first.
  int h2 = static_cast<int>(call("LXCREATE", {xb::str(dir_ + "Old.TXT")}).asInt());
  ASSERT_GT(h2, 0);
  call("LXWRITE", {xb::num(h2), xb::str("newer")});
  call("LXCLOSE", {xb::num(h2)});
  // Only "newer" is left: the second LXCREATE emptied what the first handle wrote.
  EXPECT_EQ(read("Old.TXT"), "newer");
  EXPECT_EQ(read("old.txt"), "");  // no lower-cased twin was made
}

TEST_F(FileLayer, MemoWriteCreatesOrReplacesWholly) {
  // The second, shorter text leaves exactly "short", with no tail of the first text, so the file
  // is replaced and not overwritten in place.
  call("LXMEMOWRITE", {xb::str(dir_ + "memo.txt"), xb::str("a long first text")});
  EXPECT_EQ(read("memo.txt"), "a long first text");
  call("LXMEMOWRITE", {xb::str(dir_ + "memo.txt"), xb::str("short")});
  EXPECT_EQ(read("memo.txt"), "short");
  EXPECT_EQ(call("LXMEMOREAD", {xb::str(dir_ + "memo.txt")}).asString(), "short");
  // LXMEMOREAD of a missing file gives "".
  EXPECT_EQ(call("LXMEMOREAD", {xb::str(dir_ + "none.txt")}).asString(), "");
}

TEST_F(FileLayer, ReadLineWindowsAndLineEnds) {
  std::string line511(511, 'x');
  // The first line is 511 characters and ends in CR LF; the second part holds a lone LF before a
  // CR LF; the last line has no line end at all.
  std::string data = line511 + "\r\nsecond\nstill second\r\nlast";
  write("lines.txt", data);
  int h = static_cast<int>(call("LXOPEN", {xb::str(dir_ + "lines.txt")}).asInt());
  long size = static_cast<long>(data.size());
  xb::Item pos = xb::num(0);
  std::vector<std::string> lines;
  // pos is passed by reference at argument 1 and LXREADLINE moves it past each line it returns;
  // the loop ends once pos reaches the file size.
  while (pos.asInt() < size)
    lines.push_back(callRef("LXREADLINE", {xb::num(h), xb::Item(), xb::num(size)}, 1, pos).asString());
  call("LXCLOSE", {xb::num(h)});
  // A CR LF anywhere in the window wins over an earlier lone LF.
  EXPECT_EQ(lines, (std::vector<std::string>{line511, "second\nstill second", "last"}));
}

TEST_F(FileLayer, ReadFileAndWriteFile) {
  // The nil element is skipped and every string is written with CR LF, giving "a\r\nb\r\n".
  EXPECT_TRUE(call("LXWRITEFILE", {xb::str(dir_ + "out.txt"), xb::makeArray({xb::str("a"), xb::Item(), xb::str("b")})})
                  .asLogical());
  EXPECT_EQ(read("out.txt"), "a\r\nb\r\n");
  xb::Item lines = call("LXREADFILE", {xb::str(dir_ + "out.txt")});
  // Reading it back gives the two lines without their line ends.
  ASSERT_EQ(lines.arrayLen(), 2u);
  EXPECT_EQ(lines.elements()[1].asString(), "b");
  write("empty.txt", "");
  // An empty file and a missing file both give an empty array; only the missing one logs a
  // warning, ending in CR LF.
  EXPECT_EQ(call("LXREADFILE", {xb::str(dir_ + "empty.txt")}).arrayLen(), 0u);
  EXPECT_EQ(call("LXREADFILE", {xb::str(dir_ + "gone.txt")}).arrayLen(), 0u);
  std::string log = todaysLog();
  EXPECT_NE(log.find(": WARNING: STOPENFILE(): Can't open file " + dir_ + "gone.txt\r\n"), std::string::npos);
  // Writing into folders that do not exist returns false.
  EXPECT_FALSE(call("LXWRITEFILE", {xb::str(dir_ + "no/such/dir/x.txt"), xb::makeArray({xb::str("a")})}).asLogical());
}

TEST_F(FileLayer, CloseAllBySuffixAndSeek) {
  write("a.idx", "0123456789");
  write("b.txt", "x");
  int a = static_cast<int>(call("LXOPEN", {xb::str(dir_ + "a.idx")}).asInt());
  int b = static_cast<int>(call("LXOPEN", {xb::str(dir_ + "b.txt")}).asInt());
  // With no third argument, offset 0 gives 10, the size of a.idx; with third argument 0, offset 3
  // gives 3; handle 0 gives -1.
  EXPECT_EQ(call("LXSEEK", {xb::num(a), xb::num(0)}).asInt(), 10);
  EXPECT_EQ(call("LXSEEK", {xb::num(a), xb::num(3), xb::num(0)}).asInt(), 3);
  EXPECT_EQ(call("LXSEEK", {xb::num(0), xb::num(3)}).asInt(), -1);
  // CLOSEALL with ".IDX" closes a.idx, whose descriptor becomes -1, and leaves b.txt open, so the
  // suffix matches regardless of case.
  call("CLOSEALL", {xb::str(".IDX")});
  EXPECT_EQ(xb::files::descriptor(a), -1);
  EXPECT_GE(xb::files::descriptor(b), 0);
  call("LXCLOSE", {xb::num(b)});
}

TEST_F(FileLayer, TimeStamps) {
  std::string f = write("t.txt", "x");
  std::string stamp = file_time_from_unix({1700000000, 500});
  set_file_time_stamp(f, stamp);
  EXPECT_EQ(call("GETFTIMESTAMP", {xb::str(f)}).asString(), stamp);
  // 100-nanosecond ticks since 1601, little-endian.
  uint64_t ticks = 0;
  // Byte 7 is shifted in first and byte 0 last, so byte 0 ends up least significant.
  for (int i = 7; i >= 0; --i) ticks = (ticks << 8) | static_cast<unsigned char>(stamp[static_cast<size_t>(i)]);
  // The added constant moves Unix seconds onto the 1601 origin, the product turns seconds into
  // ticks, and the 500 nanoseconds add 5 ticks.
  EXPECT_EQ(ticks, (1700000000ULL + 11644473600ULL) * 10000000ULL + 5);
  int h = static_cast<int>(call("LXOPEN", {xb::str(f)}).asInt());
  // LXFDATETIME on an open handle returns the same 8-byte stamp first and nil second.
  xb::Item both = call("LXFDATETIME", {xb::num(h)});
  EXPECT_EQ(both.elements()[0].asString(), stamp);
  EXPECT_TRUE(both.elements()[1].isNil());
  call("LXCLOSE", {xb::num(h)});
  // A missing file gives eight zero bytes.
  EXPECT_EQ(call("GETFTIMESTAMP", {xb::str(dir_ + "none")}).asString(), std::string(8, '\0'));
  // SETFTIMESTAMP with only a name sets a stamp different from the one set above.
  call("SETFTIMESTAMP", {xb::str(f)});
  EXPECT_NE(call("GETFTIMESTAMP", {xb::str(f)}).asString(), stamp);
}

TEST_F(FileLayer, PathFunctions) {
  write("Words.DBF", "x");
  // DBFEQUAL ignores case, takes a backslash as a slash and supplies the .dbf extension when none
  // is given; a different extension makes the names differ.
  EXPECT_TRUE(call("DBFEQUAL", {xb::str("data\\words"), xb::str("DATA/WORDS.DBF")}).asLogical());
  EXPECT_FALSE(call("DBFEQUAL", {xb::str("words.var"), xb::str("words.dbf")}).asLogical());
  // The file is Words.DBF on disk but is found under words.dbf; a name of two quote characters is
  // not a file.
  EXPECT_TRUE(call("ISFILE", {xb::str(dir_ + "words.dbf")}).asLogical());
  EXPECT_FALSE(call("ISFILE", {xb::str("\"\"")}).asLogical());
  EXPECT_TRUE(call("LXFILE", {xb::str(dir_ + "Words.DBF")}).asLogical());
  // FILEPATH keeps the trailing slash, and a bare name gives "".
  EXPECT_EQ(call("FILEPATH", {xb::str("/a/b/c.txt")}).asString(), "/a/b/");
  EXPECT_EQ(call("FILEPATH", {xb::str("c.txt")}).asString(), "");
  // MAKEPATH makes every missing level, succeeds again when all exist, and fails when one level is
  // a file.
  EXPECT_TRUE(call("MAKEPATH", {xb::str(dir_ + "x/y/z")}).asLogical());
  EXPECT_TRUE(call("MAKEPATH", {xb::str(dir_ + "x/y/z")}).asLogical());
  EXPECT_FALSE(call("MAKEPATH", {xb::str(dir_ + "Words.DBF/sub")}).asLogical());
  // TEMP_FILE puts the given name in temp_dir(), a folder only its owner may use.
  std::string temp = call("TEMP_FILE", {xb::str("work.txt")}).asString();
  EXPECT_EQ(path_basename(temp), "work.txt");
  EXPECT_EQ(path_dirname(temp), temp_dir());
  struct stat st;
  ASSERT_EQ(::stat(temp_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // a private folder
  // FILECOPY copies the bytes, and LXFERASE removes the copy.
  EXPECT_TRUE(call("FILECOPY", {xb::str(dir_ + "Words.DBF"), xb::str(dir_ + "copy.dbf")}).asLogical());
  EXPECT_EQ(read("copy.dbf"), "x");
  EXPECT_TRUE(call("LXFERASE", {xb::str(dir_ + "copy.dbf")}).asLogical());
  EXPECT_FALSE(path_exists(dir_ + "copy.dbf"));
}

TEST(Paths, NativeFunctions) {
  std::string out;
  // A wildcard name finds no table.
  EXPECT_FALSE(path_table_exists("/tmp/*.dbf", &out));
  // path_get_full resolves "." and "..", keeps the trailing slash, leaves "" empty and puts
  // start_dir() before a relative name.
  EXPECT_EQ(path_get_full("/a/./b/../c/"), "/a/c/");
  EXPECT_EQ(path_get_full(""), "");
  EXPECT_EQ(path_get_full("x"), start_dir() + "x");
  // Only the last component counts, so the dot in "a.b" is no extension.
  EXPECT_TRUE(path_has_extension("a.b/c.d"));
  EXPECT_FALSE(path_has_extension("a.b/c"));
  std::string p = "dir.x/name.old";
  // path_set_extension replaces the extension of the last component or appends one, never touching
  // the dot in the folder name.
  path_set_extension(p, ".rtf");
  EXPECT_EQ(p, "dir.x/name.rtf");
  p = "dir.x/name";
  path_set_extension(p, ".rtf");
  EXPECT_EQ(p, "dir.x/name.rtf");
  // Both kinds of separator split the path.
  EXPECT_EQ(path_basename("a\\b/c.txt"), "c.txt");
  // Table paths match ignoring case and the .dbf extension, with ".." resolved; an empty path
  // matches nothing.
  EXPECT_TRUE(path_same_table("/d/Words", "/d/words.dbf"));
  EXPECT_TRUE(path_same_table("/d/x/../words.DBF", "/d/words.dbf"));
  EXPECT_FALSE(path_same_table("", "/d/words.dbf"));
  // Folders compare ignoring case, and a subfolder is a different folder.
  EXPECT_TRUE(path_same_dir("/D/a.txt", "/d/b.txt"));
  EXPECT_FALSE(path_same_dir("/d/a.txt", "/d/e/b.txt"));
  // The base name of the path gets the new extension, inside temp_dir().
  EXPECT_EQ(path_temp_with_extension("/x/report.doc", ".rtf"), temp_dir() + "report.rtf");
  // A non-ASCII text survives the round trip to wide characters and back.
  EXPECT_EQ(wide_to_ansi(ansi_to_wide("Ünïcode")), "Ünïcode");
}

TEST(Paths, TableFoundWithoutItsExtensionAndCase) {
  char tmpl[] = "/tmp/lexmere-paths-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/Lexicon.dbf") << "x";
  std::string out;
  // The table is found without its extension and in other case, and out gets the spelling on disk.
  EXPECT_TRUE(path_table_exists(dir + "/lexicon", &out));
  EXPECT_EQ(out, dir + "/Lexicon.dbf");
  EXPECT_TRUE(path_table_exists(dir + "/LEXICON.DBF", &out));
  EXPECT_FALSE(path_table_exists(dir + "/other", &out));
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace lexmere::shell
