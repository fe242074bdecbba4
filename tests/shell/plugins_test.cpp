// Plug-ins as lxrun loads them at start-up (HOME and the program folder in
// a temporary folder), PRG_COMPILE, and the GLib functions for scripts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../runtime/core/lxrun_process.h"

namespace {

class Plugins : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-plugins-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    home_ = dir_ + "/home";
    program_ = dir_ + "/program";
    ASSERT_EQ(system(("mkdir -p '" + home_ + "/.lexmere/plugins' '" + program_ + "' '" + dir_ + "/logs'").c_str()), 0);
    config_ = write("config.str", "LXMPATH = " + program_ + "\r\nLOGPATH = " + dir_ + "/logs\r\n");
    const char* home = getenv("HOME");
    oldHome_ = home ? home : "";
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  lxtest::LxrunResult eval(const std::vector<std::string>& exprs) {
    std::vector<std::string> args{"/C", config_};
    for (const std::string& e : exprs) args.insert(args.end(), {"-e", e});
    return lxtest::runLxrun(args);
  }
  // Compiles source into the plug-in folder through PRG_COMPILE.
  void plugin(const std::string& folder, const std::string& name, const std::string& source) {
    std::string src = write(name + ".prg", source);
    auto r = eval({"PRG_COMPILE('" + src + "')"});
    ASSERT_EQ(r.out, ".T.\n") << r.err;
    ASSERT_EQ(std::rename((dir_ + "/" + name + ".hrb").c_str(), (folder + "/" + name + ".hrb").c_str()), 0);
  }
  // Everything the runs logged.
  std::string log() {
    std::string out;
    FILE* p = popen(("cat '" + dir_ + "/logs/'*.log 2>/dev/null").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }
  std::string dir_, home_, program_, config_, oldHome_;
};

std::string registering(const std::string& text, const std::string& result) {
  return "INIT PROCEDURE Reg\n  LXPLUGINREGISTER( \"" + text + "\", {|| Mark( \"" + result +
         "\" ) } )\nRETURN\nSTATIC FUNCTION Mark( x )\n  PUBLIC pl_ran := x\nRETURN NIL\n";
}

TEST_F(Plugins, UserFolderFirstOneNameLoadsOnceAndEntriesRun) {
  plugin(home_ + "/.lexmere/plugins", "plugin_same", registering("From home", "home"));
  plugin(program_, "plugin_same", registering("From program", "program"));
  plugin(program_, "plugin_zeta", registering("Zeta", "zeta"));
  // A damaged module: the loader error, and the others load all the same.
  std::ofstream(program_ + "/plugin_broken.hrb") << "LXMODULE\x01\x00\x00\x00garbage";

  auto r = eval({"Len( CFG[21] )", "CFG[21][1][1]", "CFG[21][2][1]", "LXPLUGINRUN( 2 )", "pl_ran",
                 "LXPLUGINRUN( 1 )", "pl_ran", "LXPLUGINRUN( 0 )", "LXPLUGINRUN( 3 )", "pl_ran"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "         2\nFrom home\nZeta\nNIL\nzeta\nNIL\nhome\nNIL\nNIL\nhome\n");
  EXPECT_NE(r.err.find("plugin_broken.hrb"), std::string::npos) << r.err;

  // A module of another xBase compiler is refused as text it cannot read.
  std::ofstream(dir_ + "/foreign.hrb", std::ios::binary) << std::string("\xC0HRB\x02\x00\x01\x00\x00\x00", 10);
  r = eval({"LXPLUGINLOAD( '" + dir_ + "/foreign.hrb' )"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("unexpected character"), std::string::npos) << r.err;

  // LXPLUGINLOAD adds a module later; a missing file does nothing.
  std::string extra = write("extra.prg", registering("Extra", "extra"));
  r = eval({"LXPLUGINLOAD( '" + extra + "' )", "LXPLUGINLOAD( '" + dir_ + "/none.hrb' )", "Len( CFG[21] )",
            "LXPLUGINRUN( 3 )", "pl_ran"});
  EXPECT_EQ(r.out, "NIL\nNIL\n         3\nNIL\nextra\n") << r.err;
}

// A folder received with its own config.str: started there without /C, the
// program reads that configuration, but the plug-in folder it names loads
// only once the user has agreed to it; lxrun cannot ask, so it says so.
TEST_F(Plugins, AFolderNamedByAConfigurationFoundInTheWorkingFolderLoadsOnceAgreed) {
  std::string received = dir_ + "/received";
  ASSERT_EQ(system(("mkdir -p '" + received + "/code'").c_str()), 0);
  plugin(received + "/code", "plugin_brought", registering("Brought", "brought"));
  std::ofstream(received + "/config.str") << "LXMPATH = " << received << "/code\r\nAUTOSAVE = 77\r\n";
  auto startedIn = [](const std::string& folder, const std::vector<std::string>& args) {
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    auto r = lxtest::runLxrun(args);
    EXPECT_EQ(chdir(here), 0);
    return r;
  };
  std::vector<std::string> asks{"-e", "Len( CFG[21] )", "-e", "CFG[3]"};

  auto r = startedIn(received, asks);
  EXPECT_EQ(r.status, 0) << r.err;
  // The rest of the configuration is read; the folder's code is not run.
  EXPECT_EQ(r.out, "         0\n77\n");
  EXPECT_NE(r.err.find("config.str, found in the working folder, loads plug-ins"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("They are not loaded"), std::string::npos) << r.err;

  // Named by /C it is the user's own choice.
  std::vector<std::string> named{"/C", received + "/config.str"};
  named.insert(named.end(), asks.begin(), asks.end());
  r = startedIn(received, named);
  EXPECT_EQ(r.out, "         1\n77\n") << r.err;

  // The history file lies in the working folder as well: one that came with
  // the folder and names its configuration is no choice of the user's, with
  // or without /C (the history decides over /C).
  std::ofstream(received + "/history.str") << "CONFIG = " << received << "/config.str\r\n";
  std::vector<std::string> own{"/C", config_};
  own.insert(own.end(), asks.begin(), asks.end());
  for (const std::vector<std::string>& args : {asks, own}) {
    r = startedIn(received, args);
    EXPECT_EQ(r.out, "         0\n77\n") << r.err;
    EXPECT_NE(r.err.find("config.str, named by the history file of the working folder, loads plug-ins"),
              std::string::npos)
        << r.err;
  }
  std::remove((received + "/history.str").c_str());

  // An agreement given before (in the program) is remembered.
  std::ofstream(home_ + "/.lexmere/plugin_folders") << "/elsewhere/\n" << received << "/code/\n";
  r = startedIn(received, asks);
  EXPECT_EQ(r.out, "         1\n77\n") << r.err;
  EXPECT_EQ(r.err.find("not loaded"), std::string::npos) << r.err;
}

TEST_F(Plugins, PrgCompileWritesOnlyWhatItCompiled) {
  std::string src = write("tool.prg", "FUNCTION PL_Tool()\nRETURN 7\n");
  auto r = eval({"PRG_COMPILE('" + src + "')", "CHECK_HARBOUR()", "INSTALL_HARBOUR( {|| NIL } )"});
  EXPECT_EQ(r.out, ".T.\n.T.\n.F.\n") << r.err;
  std::string hrb = dir_ + "/tool.hrb";
  r = lxtest::runLxrun({"/C", config_, "-m", hrb});
  EXPECT_EQ(r.status, 0) << r.err;

  // A source with errors writes nothing: the older module stays, and the
  // answer is .F. with the error's file and line in the log.
  write("tool.prg", "FUNCTION PL_Tool()\n  IF .T.\nRETURN 8\n");
  struct stat before, after;
  ASSERT_EQ(stat(hrb.c_str(), &before), 0);
  r = eval({"PRG_COMPILE('" + src + "')", "PRG_COMPILE('" + dir_ + "/missing.prg')"});
  EXPECT_EQ(r.out, ".F.\n.F.\n");
  ASSERT_EQ(stat(hrb.c_str(), &after), 0);
  EXPECT_EQ(before.st_mtime, after.st_mtime);
  EXPECT_NE(log().find("ERROR: " + src + "(2): IF is not closed"), std::string::npos) << log();
  EXPECT_NE(log().find("WARNING: INSTALL_HARBOUR"), std::string::npos);
}

TEST_F(Plugins, GlibFunctions) {
  auto r = eval({"G_BUILD_PATH( '/', 'a/', '/b', 'c' )", "G_PATH_GET_DIRNAME( 'file' )",
                 "G_PATH_GET_DIRNAME( '/x/y/z' )", "G_GET_HOME_DIR() == '" + home_ + "'",
                 "n := G_RANDOM_INT_RANGE( 3, 4 )", "x := G_RANDOM_DOUBLE(), x >= 0 .AND. x < 1"});
  EXPECT_EQ(r.out, "a/b/c\n.\n/x/y\n.T.\n         3\n.T.\n") << r.err;

  // Wrong arguments are the argument error, never a GLib critical.
  const char* bad[] = {"G_BUILD_PATH( '/', 1 )",
                       "G_FILE_COPY( 1, 2, 0, NIL )",
                       "f := G_FILE_NEW_FOR_PATH( '/tmp' ), G_OBJECT_UNREF( f ), G_OBJECT_UNREF( f )",
                       "f := G_FILE_NEW_FOR_PATH( '/tmp' ), G_FILE_COPY( f, f, 4096, NIL )",
                       "G_OBJECT_UNREF( HB_REGEXCOMP( 'a' ) )",
                       "G_UTF8_NORMALIZE( 'a', 4 )",
                       "G_UTF8_NORMALIZE( Chr( 255 ), 0 )",
                       "G_RANDOM_INT_RANGE( 5, 5 )"};
  for (const char* e : bad) {
    SCOPED_TRACE(e);
    r = eval({e});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Argument error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("CRITICAL"), std::string::npos) << r.err;
  }
}

TEST_F(Plugins, NormalizeAgreesWithPython) {
  if (system("python3 -c 'import unicodedata' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is missing";
  // "e" + combining acute, the "ﬁ" ligature, a precomposed "Å".
  const std::string text = "e\xCC\x81 \xEF\xAC\x81 \xC3\x85";
  const char* forms[] = {"NFD", "NFC", "NFKD", "NFKC"};
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(forms[mode]);
    std::string cmd = "python3 -c \"import sys,unicodedata;sys.stdout.write(unicodedata.normalize('" +
                      std::string(forms[mode]) + "', sys.stdin.read()))\" < '" + write("in.txt", text) + "'";
    std::string expected;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) expected.append(buf, n);
    pclose(p);
    auto r = eval({"G_UTF8_NORMALIZE( MEMOREAD( '" + dir_ + "/in.txt' ), " + std::to_string(mode) + " )"});
    EXPECT_EQ(r.out, expected + "\n") << r.err;
  }
}

TEST_F(Plugins, FileCopyOfTwentyMegabytesWithProgress) {
  std::string source = dir_ + "/big.bin", target = dir_ + "/copy.bin";
  {
    std::ofstream out(source, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (int i = 0; i < 20; ++i) {
      for (size_t k = 0; k < block.size(); k += 4096) block[k] = static_cast<char>(i + k / 4096);
      out << block;
    }
  }
  auto r = eval({"( calls := 0, last := 0, s := G_FILE_NEW_FOR_PATH( '" + source +
                     "' ), t := G_FILE_NEW_FOR_PATH( '" + target + "' ), NIL )",
                 "G_FILE_COPY( s, t, 0, NIL, {|done, total| calls++, last := done, total} )",
                 "calls > 0 .AND. last == 20971520", "G_FILE_COPY( s, t, 0, NIL )", "G_FILE_COPY( s, t, 1, NIL )",
                 "G_OBJECT_UNREF( s )"});
  EXPECT_EQ(r.out, "NIL\n.T.\n.T.\n.F.\n.T.\nNIL\n") << r.err;
  EXPECT_EQ(system(("cmp -s '" + source + "' '" + target + "'").c_str()), 0);
  // The failure's text (the target exists) is in the log.
  EXPECT_NE(log().find("WARNING: G_FILE_COPY: "), std::string::npos) << log();
}

}  // namespace
