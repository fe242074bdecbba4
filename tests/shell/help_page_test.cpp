// The help page tells what a user cannot find out by looking: the keys that
// open the analyses of a text, and what a changed key format asks of the
// indexes built before.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lexmere::shell {
namespace {

TEST(HelpPage, TellsTheAnalysisKeysAndTheIndexesToBuildAgain) {
  std::ifstream in(LEXMERE_SOURCE_DIR "/src/shell/help/main.htm", std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  // Lines run on into one text, as a browser shows them.
  std::string text = page.str();
  for (char& c : text)
    if (c == '\n') c = ' ';
  for (const char* said : {"F9 analyses the word at the caret", "Shift+Ctrl+F9 on a sentence parses it",
                           "opens the syntax box", "an index built on <code>ORDER</code> keys before must be built again"})
    EXPECT_NE(text.find(said), std::string::npos) << said;
}

}  // namespace
}  // namespace lexmere::shell
