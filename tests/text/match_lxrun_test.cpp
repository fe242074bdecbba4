// Like matching, collation and sound keys as user expressions evaluated by
// lxrun.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>

#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class MatchLxrunTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  }

  // The printed lines of one lxrun with one -e per expression, run in the
  // temporary folder.
  std::string run(std::initializer_list<std::string> expressions) {
    std::vector<std::string> args{LEXMERE_LXRUN};
    for (const std::string& e : expressions) {
      args.push_back("-e");
      args.push_back(e);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint wait = 0;
    const std::string dir = temp("");
    if (!g_spawn_sync(dir.c_str(), argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr,
                      &wait, nullptr))
      return "(not run)";
    std::string r = out ? out : "";
    g_free(out);
    if (!g_spawn_check_wait_status(wait, nullptr)) r += "(failed)";
    return r;
  }
};

TEST_F(MatchLxrunTest, MatchingFunctionsAsExpressions) {
  EXPECT_EQ(run({"_EXTSEQ := '-'", "nEnd := 0", "ALIKE('pot', 'Pot-ato', @nEnd)", "nEnd", "WORDLIKE('at', 'cat at')",
                 "ALIKE('a@c', 'abbc')", "ALIKE('a@c', 'ab c')", "HASWILD('a?')", "SETCASE()",
                 "CURCASE('do-it')", "n := '-'", "SAT('bc', 'ab-c', @n)", "n"}),
            "-\n         0\n         1\n         4\n         2\n         1\n         0\n.T.\n.F.\nDOIT\n-\n         2\n         4\n");
}

TEST_F(MatchLxrunTest, CollationAndSoundKeysAsExpressions) {
  EXPECT_EQ(run({"ORDER(.T., 'c{ch}d')", "ORDER('cz') < ORDER('ch') .AND. ORDER('ch') < ORDER('d')",
                 "ORDER('a', 'a(xy)b') < ORDER('y') .AND. ORDER('y') > ORDER('x')", "ORD('ab', 'ba') == CHR(2) + CHR(1)",
                 "TRIMSOUND('Kat-ze')", "TRIMSOUND('b')", "SOUND('Katzenjammer') + '|'", "PRESS('a  b')"}),
            "\xFF\xFF\n.T.\n.T.\n.T.\nKT\nPH\nKTS         |\na b\n");
}

}  // namespace
}  // namespace lexmere::text::testing
