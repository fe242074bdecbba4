// The language functions as expressions reach them: through lxrun.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "dbf_reader.h"
#include "dictionary_generator.h"

namespace lang {
namespace {

// Holds what one run printed, its standard output and its error output kept apart.
struct LxrunOutput {
  std::string out, err;
};

// Runs lxrun with the arguments; answers its standard output and error, or
// nothing when it ends with an error.
std::optional<LxrunOutput> lxrun(const std::vector<std::string>& args) {
  // The temporary directory lives only for this call, so the error file is read before returning.
  test::TempDir tmp;
  std::string cmd = LEXMERE_LXRUN;
  for (const std::string& a : args) {
    cmd += " '";
    // Each argument is wrapped in single quotes, and each quote inside becomes '\'' (close,
    // escaped quote, reopen): it's turns into 'it'\''s'.
    for (char c : a) cmd += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += "'";
  }
  cmd += " 2>" + tmp.file("stderr");
  std::FILE* p = popen(cmd.c_str(), "r");
  // A failed popen answers nothing without recording a test failure.
  if (!p) return std::nullopt;
  LxrunOutput o;
  char buf[4096];
  // Reads until fread returns 0, so all of the output is kept, whatever its length.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
  int status = pclose(p);
  o.err = test::readFile(tmp.file("stderr"));
  // A run killed by a signal fails WIFEXITED and is treated like a nonzero exit.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "lxrun failed: " << o.out << o.err;
    return std::nullopt;
  }
  return o;
}

class Lxrun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  }
};

TEST_F(Lxrun, WordAndStressFunctions) {
  // Each "-e" prints its value on a line of its own, with numbers right-aligned in ten columns.
  // Assignments inside LEN set x for the later expressions, and NORMALIZE(@x) changes x through
  // the reference.
  auto out = lxrun({
      "-e", "PLENE(CHR(171)+CHR(174)+CHR(166)+CHR(170)) == CHR(171)+CHR(174)+CHR(166)+CHR(165)+CHR(170)",
      "-e", "LEN(x := CHR(172)+CHR(176)+CHR(172)+CHR(176))",
      "-e", "NORMALIZE(@x)",
      "-e", "x == CHR(172)+CHR(160)+CHR(172)+CHR(176)",
      "-e", "LEN(PLUSTRANS(REPLICATE(CHR(176), 100)))",
      "-e", "DEMACC(CHR(161)+CHR(165)+CHR(168)+CHR(171)+CHR(174), \"3,2.5\") == "
            "CHR(161)+CHR(181)+CHR(183)+CHR(171)+CHR(189)",
      "-e", "LETTERIZE(\"'\\Iword\\i,\")",
      "-e", "RUSDECLAR()",
      "-e", "TYPE(\"REFLEX\") + TYPE(\"DICT\")",
  });
  ASSERT_TRUE(out);
  EXPECT_EQ(out->out, ".T.\n         4\n         2\n.T.\n       200\n.T.\nword\nNIL\nLL\n");
}

// The dictionary directory is the configuration's DICTIONARY (CFG slot 8).
TEST_F(Lxrun, DictinitUsesTheConfiguredDictionaryDirectory) {
  test::TempDir d;
  std::filesystem::create_directory(d.file("dict"));
  // Builds a Standard-format installation in a temporary directory from the lemma list; /C makes
  // lxrun read the configuration that names it.
  test::writeInstallation(d.file("dict"), DictionaryFormat::Standard,
                          test::readLemmaList(LEXMERE_FIXTURES "/lang/lemmas.txt"));
  test::writeFile(d.file("config.str"), "DICTIONARY = " + d.file("dict") + "\n");
  auto out = lxrun({"/C", d.file("config.str"), "-e", "LEN(f := \"\")", "-e", "DICTINIT(CHR(224)+CHR(165), @f, .F.)",
                    "-e", "f == \"" + d.file("dict") + "/z_224\""});
  ASSERT_TRUE(out);
  // f starts empty, DICTINIT returns 18 and fills f by reference with the path in the configured
  // directory.
  EXPECT_EQ(out->out, "         0\n        18\n.T.\n");
}

// DICTWRITE writes into the dictionary directory, keeps the selected work
// area and tells the user why it refuses an entry.
TEST_F(Lxrun, DictwriteAppendsToTheUserDictionary) {
  test::TempDir d;
  // CFG is built by hand with its eighth element naming the directory, so LEN prints 8.
  auto out = lxrun({"-e", "LEN(CFG := {1, 2, 3, 4, 5, 6, 7, \"" + d.path() + "\"})", "-e", "DBSELECTAREA(4)", "-e",
                    "DICTWRITE(\"'Word-\", \"slovo\")", "-e", "DICTWRITE(REPLICATE(\"a\", 31), \"x\")", "-e",
                    "SELECT()"});
  ASSERT_TRUE(out);
  EXPECT_NE(out->err.find("longer than 30"), std::string::npos) << out->err;
  // DBSELECTAREA prints NIL. The first write succeeds and the 31-character word is refused, and
  // SELECT() still answers 4.
  EXPECT_EQ(out->out, "         8\nNIL\n.T.\n.F.\n         4\n");
  test::DbfTable t = test::readDbf(d.file("user.dic"));
  ASSERT_EQ(t.records.size(), 1u);
  // The quote and hyphen are gone and the word is in lower case, padded to a field of 30.
  EXPECT_EQ(t.records[0][0], "word" + std::string(26, ' '));
  EXPECT_EQ(t.records[0][1].substr(0, 11), "[ ] slovo  ");
}

TEST_F(Lxrun, TreeStringFunctions) {
  auto out = lxrun({
      "-e", "DELNODE(\"1.1\", \"[2.1]{subjS}>a 1.1|{PRED.} b 2.1|[2.1]{adv}>c 1.12|\")",
      "-e", "LEN(SYNTOUT := \"a\")",
      "-e", "ADDOUT(\"b\")",
      "-e", "ADDOOUT(\"c\")",
      "-e", "ADDOUT(5)",
      "-e", "SYNTOUT == \"a\" + CHR(13) + CHR(10) + \"b c\"",
  });
  ASSERT_TRUE(out);
  // ADDOUT starts a new line and ADDOOUT joins with a space. ADDOUT(5) leaves SYNTOUT as it was,
  // as the final comparison shows.
  EXPECT_EQ(out->out, "{PRED.} b 2.1|[2.1]{adv}>c 1.12|\n         1\nNIL\nNIL\nNIL\n.T.\n");
}

}  // namespace
}  // namespace lang
