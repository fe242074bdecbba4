// The start-up as lxrun runs it: the 35 slots of CFG for fixture
// configuration and history files (golden tables), the error box on
// stderr, and the program's own /C and /V options.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_deadline.h"
#include "shell/paths.h"

namespace lexmere::shell {
namespace {

const std::string kFixtures = std::string(LEXMERE_FIXTURES) + "/shell";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Lxrun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-lxrun-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    cwd_ = tmpl;
    prog_ = path_dirname(std::string(LEXMERE_LXRUN));
  }
  void TearDown() override { std::system(("rm -rf " + quote(cwd_)).c_str()); }

  // Runs lxrun in the test's own start directory.
  Outcome lxrun(const std::vector<std::string>& args) {
    std::string cmd = "cd " + quote(cwd_) + " && " + quote(LEXMERE_LXRUN);
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " 2>" + quote(cwd_ + "/.stderr");
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = readFile(cwd_ + "/.stderr");
    return r;
  }

  // The 35 slots, one line each, as literal expressions; of the sound
  // classes (slots 23 and 24, the string library's) only the type.
  Outcome slots(std::vector<std::string> options) {
    for (int n = 1; n <= 35; ++n) {
      options.push_back("-e");
      std::string slot = "CFG[" + std::to_string(n) + "]";
      options.push_back(n == 23 || n == 24 ? "VALTYPE(" + slot + ")" : "HB_VALTOEXP(" + slot + ")");
    }
    return lxrun(options);
  }

  // A golden table with its folders put in: @FIX@ the fixtures, @PROG@ the
  // program folder (with its final "/"), @PROGDIR@ the same without it,
  // @CWD@ the start directory.
  std::string golden(const std::string& name) {
    std::string g = readFile(kFixtures + "/golden/" + name);
    g = replaceAll(g, "@FIX@/full/", cwd_ + "/full/");
    g = replaceAll(g, "@FIX@", kFixtures);
    g = replaceAll(g, "@PROGDIR@", prog_.substr(0, prog_.size() - 1));
    g = replaceAll(g, "@PROG@", prog_);
    return replaceAll(g, "@CWD@", cwd_);
  }

  // The full configuration, copied into the start directory: the program
  // writes its log beside the configuration, which must not be the source
  // tree.
  std::string fullConfig() {
    EXPECT_EQ(std::system(("cp -r " + quote(kFixtures + "/full") + " " + quote(cwd_ + "/full")).c_str()), 0);
    return cwd_ + "/full/config.str";
  }
  void copyFixture(const std::string& from) {
    ASSERT_EQ(std::system(("cp -r " + quote(kFixtures + "/" + from) + "/. " + quote(cwd_)).c_str()), 0);
  }

  std::string cwd_, prog_;
};

TEST_F(Lxrun, GoldenSlotsOfAFullConfiguration) {
  Outcome r = slots({"/C", fullConfig()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, golden("full.txt"));
  // The log went beside the copied configuration; the missing sound class
  // file is logged with the places that were tried.
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(cwd_ + "/full/logs")) log += readFile(e.path());
  EXPECT_NE(log.find("WARNING: sound.dbf: File not found (looked for " + cwd_ + "/sound.dbf, "), std::string::npos)
      << log;
}

TEST_F(Lxrun, GoldenSlotsOfTheDefaults) {
  Outcome r = slots({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, golden("defaults.txt"));
  EXPECT_EQ(r.err, "");
}

TEST_F(Lxrun, GoldenSlotsWhenNoFontLineMakesAnEntry) {
  Outcome r = slots({"/c", kFixtures + "/fonts/config.str"});
  EXPECT_EQ(r.out, golden("fonts.txt"));
}

TEST_F(Lxrun, HistoryConfigurationDecidesOverTheSwitch) {
  copyFixture("history");
  Outcome r = slots({"/C", fullConfig()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, golden("history.txt"));
}

TEST_F(Lxrun, UnreadableConfigurationWarnsAndKeepsTheDefaults) {
  Outcome r = lxrun({"/C", "missing.str", "-e", "CFG[3]", "-e", "CFG[34]"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "       300\n\n");
  EXPECT_EQ(r.err, "Warning: Cannot read configuration file missing.str\n");
}

TEST_F(Lxrun, ViewModeKeepsTheHistoryInTheProgramFolder) {
  Outcome r = lxrun({"/V", "-e", "VIEWMODE()", "-e", "HISTFILENAME() == LXMPATH() + 'history.str'"});
  EXPECT_EQ(r.out, ".T.\n.T.\n");
  r = lxrun({"-e", "VIEWMODE()", "-e", "HISTFILENAME()"});
  EXPECT_EQ(r.out, ".F.\n" + cwd_ + "/history.str\n");
}

TEST_F(Lxrun, DivisionByZeroGivesZeroWithoutABox) {
  Outcome r = lxrun({"-e", "1/0", "-e", "0/0", "-e", "1%0", "-e", "MISTAKE()"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "         0\n         0\n         0\n.T.\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Lxrun, AnErrorWithoutDefaultPrintsTheBoxTextAndFails) {
  Outcome r = lxrun({"-e", "'before'", "-e", "SUBSTR('abc', 'x')", "-e", "'after'"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err.rfind("Lexmere4Win Error Message: Argument error: SUBSTR\n"
                        "Arguments : \"abc\", \"x\"\n"
                        "Called from SUBSTR(0)\n",
                        0),
            0u)
      << r.err;
}

// A collation order changed in the content and parsed again (what the
// configuration dialog's Apply does) is prepared at once; the same content
// parsed again changes nothing, and without an ORDER key the default order
// is back.
TEST_F(Lxrun, AnOrderParsedAgainIsPreparedAtOnce) {
  std::ofstream(cwd_ + "/config.str") << "ORDER = abc\n";
  Outcome r = lxrun({"/C", cwd_ + "/config.str",
                     "-e", "ORDER('b') < ORDER('c')",
                     "-e", "CFG[35][1][2] := 'acb'",
                     "-e", "CFG_PARSE_CONTENT(CFG)",
                     "-e", "ORDER('b') < ORDER('c')",
                     "-e", "CFG_PARSE_CONTENT(CFG)",
                     "-e", "ORDER('b') < ORDER('c')",
                     "-e", "VALTYPE(CFG[35] := {})",
                     "-e", "CFG_PARSE_CONTENT(CFG)",
                     "-e", "ORDER('b') < ORDER('c')"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ".T.\nacb\nNIL\n.F.\nNIL\n.F.\nA\nNIL\n.T.\n") << r.err;
}

// The text layer's complaints reach the log with one level each: their own
// when they name it, else WARNING.
TEST_F(Lxrun, TextLayerMessagesAreLoggedWithOneLevel) {
  std::ofstream(cwd_ + "/config.str") << "LOGPATH = " << cwd_ << "/logs\n"
                                      << "CJK_FONT = 1, x.tbl, Face E, , KOI\n";
  Outcome r = lxrun({"/C", cwd_ + "/config.str", "-e", "C_RUN('" + cwd_ + "/no-such-program')"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(cwd_ + "/logs")) log += readFile(e.path());
  for (const std::string& message : {std::string("ERROR: Unknown charset KOI specified!"),
                                     "WARNING: encoding_load_cjk_table: " + cwd_ + "/x.tbl: No such file",
                                     "WARNING: C_RUN cannot start " + cwd_ + "/no-such-program"})
    EXPECT_NE(log.find("]: " + message), std::string::npos) << message << " in\n" << log;
  EXPECT_EQ(log.find(": WARNING: WARNING:"), std::string::npos) << log;
  EXPECT_EQ(log.find(": WARNING: ERROR:"), std::string::npos) << log;
}

TEST_F(Lxrun, ScriptLevelFunctionsOfTheInstallation) {
  Outcome r = lxrun({"-e", "LXM_VERSION()", "-e", "VERSION() == LXM_VERSION()", "-e", "LXM_HAS_GUI()", "-e",
                 "EXENAME() == LXMPATH() + 'lxrun'", "-e", "INIT_DIR"});
  EXPECT_EQ(r.out,
            "Lexmere for Windows v. 2.7.0-8001d0a (nightly build), built on Fri Feb 28 01:15:08 MSK 2020\n"
            ".T.\n.F.\n.T.\n" + cwd_ + "/\n");
}

// The file objects reach GIO through lxrun's stand-ins, which load it on
// first use: a copy with a progress block that releases both files.
TEST_F(Lxrun, FileCopyLoadsGioOnFirstUse) {
  std::ofstream(cwd_ + "/in.txt") << std::string(100000, 'x');
  Outcome r = lxrun({"-e", "__MVPUBLIC('S'), __MVPUBLIC('T'), __MVPUBLIC('N')",
                     "-e", "S := G_FILE_NEW_FOR_PATH('in.txt'), T := G_FILE_NEW_FOR_PATH('out.txt'), N := 0",
                     "-e", "G_FILE_COPY(S, T, 0, NIL, {|nDone, nTotal| N++, IF(N == 1, (G_OBJECT_UNREF(S), G_OBJECT_UNREF(T)), NIL)})",
                     "-e", "N > 0",
                     "-e", "LEN(MEMOREAD('out.txt'))",
                     "-e", "G_FILE_COPY(G_FILE_NEW_FOR_PATH('none.txt'), G_FILE_NEW_FOR_PATH('x.txt'), 0)"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "NIL\n         0\n.T.\n.T.\n    100000\n.F.\n") << r.err;
}

// A script that draws nothing starts without the drawing libraries, and one
// that copies no file object and opens no ODBC connection without GIO,
// GObject and the ODBC driver manager: every function of theirs that the
// headless code calls has its lazy stand-in in lxrun.
// Outside the sanitized build lxrun also binds no shared C++ run time.
TEST(LxrunStart, NeedsNoDrawingLibrary) {
  FILE* p = popen(("readelf -d " + quote(LEXMERE_LXRUN)).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string dynamic;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) dynamic.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos);
  for (const char* lib : {"libpango", "libcairo", "libgdk_pixbuf", "libX11", "libfontconfig", "libharfbuzz", "libgio",
                          "libgobject", "libodbc"})
    EXPECT_EQ(dynamic.find(lib), std::string::npos) << lib << " is loaded at every start";
  if (lxtest::kAddressSanitized) return;
  EXPECT_EQ(dynamic.find("libstdc++"), std::string::npos) << "libstdc++ is bound at every start";
}

}  // namespace
}  // namespace lexmere::shell
