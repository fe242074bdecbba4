// The dialog, prompt and terminal functions as lxrun answers them, and
// MACROEVAL's operating-system commands: a program found on PATH is
// started with an argument vector, a line that only a shell would read
// starts nothing, "DOS " lines go to the shell.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "../runtime/core/lxrun_process.h"

namespace {

class ScriptUiLxrun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-ui-lxrun-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  bool exists(const std::string& name) { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }

  std::string dir_, oldPath_;
};

TEST_F(ScriptUiLxrun, UnattendedAnswers) {
  auto r = lxtest::evalWithLxrun({"a := {{0,'T','kept'}}", "LXDIALOG('Form', NIL, a)", "a[1][3]", "YESNO('Go on?')",
                                  "DIALOG_STRING('t','p')", "C_LXMESSAGE('m','t','ok;cancel')", "HWNDTERM()"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{...}\n.F.\nkept\n.F.\nNIL\n         1\n         0\n");
  EXPECT_NE(r.err.find("Go on?"), std::string::npos);
}

TEST_F(ScriptUiLxrun, TerminalTextGoesToStandardOutputAsQuestionMarkWritesIt) {
  auto r = lxtest::evalWithLxrun({"OUT('first')", "QOUT('second')", "OOUT('!')"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\nfirstNIL\n\nsecondNIL\n!NIL\n");
}

TEST_F(ScriptUiLxrun, MacroEvalStartsProgramsWithoutAShell) {
  // A stub program on a test PATH leaves its arguments in a file.
  const std::string stub = dir_ + "/lxstub";
  std::ofstream(stub) << "#!/bin/sh\necho \"$@\" > '" << dir_ << "/started'\n";
  chmod(stub.c_str(), 0755);
  setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);

  auto r = lxtest::evalWithLxrun({"MACROEVAL('lxstub one two')"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OS command executed\n");
  for (int i = 0; i < 200 && !exists("started"); ++i) usleep(10000);
  EXPECT_TRUE(exists("started"));

  // No such program: the error text of the failed evaluation.
  r = lxtest::evalWithLxrun({"MACROEVAL('nosuch_program_lx')"});
  EXPECT_NE(r.out.find("NOSUCH_PROGRAM_LX"), std::string::npos) << r.out;

  // What only a shell would read starts nothing.
  r = lxtest::evalWithLxrun({"MACROEVAL('lxstub; touch " + dir_ + "/marker1')",
                             "MACROEVAL('lxstub $(touch " + dir_ + "/marker2)')"});
  usleep(200000);
  EXPECT_FALSE(exists("marker1"));
  EXPECT_FALSE(exists("marker2"));

  // "DOS " lines are the shell's.
  r = lxtest::evalWithLxrun({"MACROEVAL('DOS touch " + dir_ + "/dos_marker')"});
  EXPECT_EQ(r.out, "OS command executed\n");
  EXPECT_TRUE(exists("dos_marker"));
}

}  // namespace
