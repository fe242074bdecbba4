// The text functions as user expressions evaluated by lxrun.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>

#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

struct RunResult {
  int status = -1;
  std::string out;
};

class LxrunTextTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  }

  // Runs lxrun with one -e per expression, in the temporary folder.
  RunResult run(std::initializer_list<std::string> expressions) {
    std::vector<std::string> args{LEXMERE_LXRUN};
    for (const std::string& e : expressions) {
      args.push_back("-e");
      args.push_back(e);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    gchar* out = nullptr;
    gint wait = 0;
    const std::string dir = temp("");
    if (!g_spawn_sync(dir.c_str(), argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr,
                      &wait, nullptr))
      return r;
    r.out = out ? out : "";
    g_free(out);
    r.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : 1;
    return r;
  }
};

TEST_F(LxrunTextTest, ConversionsAndIndexingAsExpressions) {
  RunResult r = run({"UTF8(UTF8_TO_LXM(\"Жa€😀\"))", "UTF8_TO_LXM(\"é\")", "\"abc\"[-1]", "s := \"abc\"",
                     "s[2] := \"X\"", "s", "TOSTRING({1, \"x\", .T.})", "HOWMANY(\"aaa\", \"aa\")",
                     "DESTYLE(\"\\X1Smith\\x\")", "VOC(\"word\", -1)", "LEN(UCS2(\"ab\"))",
                     "TOSTRING({{|| 1+2}, {\"a\"=>1}})"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Жa€😀\n{U+00E9}\nc\nabc\nX\naXc\n{1,x,Y}\n         2\nSmith\n.F.\n         4\n{{|| ... },{\"a\"=>1}}\n");
}

TEST_F(LxrunTextTest, IndexPastTheEndIsABoundError) {
  EXPECT_EQ(run({"\"abc\"[4]"}).status, 1);
  EXPECT_EQ(run({"XHB_INDEX(\"abc\", 0)"}).status, 1);
}

}  // namespace
}  // namespace lexmere::text::testing
