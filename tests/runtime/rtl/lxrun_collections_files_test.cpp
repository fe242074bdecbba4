// Arrays, hashes, files, regular expressions and compression as a script
// sees them: expressions evaluated in one lxrun process (state carries
// over), each result printed the way the ? command prints it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/lxrun_process.h"

namespace {

// The printed lines and lxrun's exit status; -1 stays until a run fills it in.
struct LxrunOutput {
  std::vector<std::string> lines;
  int status = -1;
};

// Runs lxrun with -e for each expression: the printed lines and the exit
// status.
LxrunOutput lxrun(const std::vector<std::string>& exprs) {
  lxtest::LxrunResult run = lxtest::evalWithLxrun(exprs);
  LxrunOutput r;
  r.status = run.status;
  // Splits stdout at each '\n'; a last piece with no newline after it is not kept, so "a\nb" gives
  // only "a".
  size_t start = 0;
  for (size_t nl; (nl = run.out.find('\n', start)) != std::string::npos; start = nl + 1)
    r.lines.push_back(run.out.substr(start, nl - start));
  return r;
}

struct Step {
  std::string expr;
  std::string printed;
};

// All steps run in one process, so variables set by earlier expressions are used by later ones;
// the exit status must be 0 and there must be exactly one printed line per expression before lines
// are compared.
void expectPrinted(const std::vector<Step>& steps) {
  std::vector<std::string> exprs;
  for (const Step& s : steps) exprs.push_back(s.expr);
  LxrunOutput r = lxrun(exprs);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(r.lines[i], steps[i].printed) << steps[i].expr;
}

class LxrunLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips the test when the binary at LEXMERE_LXRUN is not executable.
    if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/lexmere-lxrun-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // `dir_` is empty when SetUp skipped or failed before the directory was made.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(LxrunLibrary, ArraysAndHashes) {
  // An assignment prints the value assigned; changing c[1][1] while b[1][1] stays 1 shows that
  // ACLONE copies the inner array too.
  expectPrinted({
      {"a := {{2, 'b'}, {1, 'a'}, {2, 'c'}}", "{...}"},
      {"ASORT(a,,, {|x, y| x[1] < y[1]})[1][2] + a[2][2] + a[3][2]", "abc"},
      {"ASORT({3, 'x', 1, .T., 2})[1]", "x"},
      {"n := 0", "         0"},
      {"AEVAL({1, 2, 3}, {|x| n += x})", "{...}"},
      {"n", "         6"},
      {"ASCAN({'abc', 'ab'}, 'ab')", "         1"},
      {"HB_ASCAN({'abc', 'ab'}, 'ab',,, .T.)", "         2"},
      {"ASCAN({5, 7, 9}, {|x| x > 6})", "         2"},
      {"ADEL({1, 2, 3}, 1)[3]", "NIL"},
      {"LEN(ASIZE({1, 2, 3}, 1))", "         1"},
      {"b := {{1}}", "{...}"},
      {"c := ACLONE(b)", "{...}"},
      {"c[1][1] := 9", "         9"},
      {"b[1][1]", "         1"},
      {"h := HB_HASH('one', 1, 'two', 2)", "{=>}"},
      {"HB_HGET(h, 'two') + HB_HPOS(h, 'two')", "         4"},
      {"HB_HGETDEF(h, 'three', 3)", "         3"},
  });
}

TEST_F(LxrunLibrary, FilesFoundWithoutRegardToCase) {
  // A mixed-case name, so later lookups in upper case, lower case, with a backslash separator and
  // with a lowercase wildcard must all find it.
  std::ofstream(dir_ + "/Words.DBF") << "x";
  std::string f = dir_ + "/new.txt";
  expectPrinted({
      {"(h := FCREATE('" + f + "')) >= 5", ".T."},
      {"FWRITE(h, 'hello world')", "        11"},
      {"FCLOSE(h)", ".T."},
      {"(h := FOPEN(UPPER('" + f + "'))) >= 5", ".T."},
      {"c := SPACE(5)", "     "},
      {"FREAD(h, @c, 5)", "         5"},
      {"c", "hello"},
      {"FREADSTR(h, 20)", " world"},
      {"FCLOSE(h)", ".T."},
      {"FOPEN('" + dir_ + "/no/such.txt')", "        -1"},
      {"FERROR()", "         3"},
      {"FILE('" + dir_ + "\\words.dbf')", ".T."},
      {"DIRECTORY('" + dir_ + "/*.dbf')[1][1]", "Words.DBF"},
      {"MEMOREAD('" + dir_ + "/WORDS.dbf')", "x"},
  });
}

TEST_F(LxrunLibrary, RegularExpressionsAndCompression) {
  std::string abs;
  for (int i = 0; i < 100; ++i) abs += "ab";
  expectPrinted({
      {"HB_REGEX('(\\w+)@(\\w+)', 'mail joe@host')[3]", "host"},
      {"LEN(HB_REGEXALL('\\d+', 'a1b22c333'))", "         3"},
      {"HB_REGEXSPLIT(',', 'a,b,c')[2]", "b"},
      {"HB_REGEXLIKE('[a-z]+', 'abc')", ".T."},
      {"VALTYPE(HB_REGEXCOMP('x'))", "P"},
      {"x := REPLICATE('ab', 100)", abs},
      {"HB_ZUNCOMPRESS(HB_ZCOMPRESS(x)) == x", ".T."},
      {"HB_ZUNCOMPRESS('junk')", "NIL"},
  });
}

// An error the script does not catch ends lxrun with status 1.
TEST_F(LxrunLibrary, MissingHashKeyIsAnErrorOfTheScript) {
  LxrunOutput r = lxrun({"HB_HGET(HB_HASH(), 'x')"});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
