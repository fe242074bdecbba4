// Every script-level function that the program's own code calls by name
// (call("NAME"), prg_call("NAME", ...), callByName("NAME") and their kin)
// is registered once the program's functions are: a name nothing registers
// fails only when a user reaches that command ("Undefined function: ...").
// Calls that are meant to find nothing at times (call_registered and the
// callers that go through it) are left out.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "database_frames_fixture.h"

namespace lexmere::dbwin::gui::test {
namespace {

// The callers that take a function's name first and call it unconditionally.
const char* const kCallers = "call|prg_call|callByName|callScript|callTable|call_procedure|call_script|rtl_call|"
                             "callFn|callItems|xppf|call_function";

class RegisteredNames : public DatabaseFrames {};

TEST_F(RegisteredNames, EveryNameTheCodeCallsIsRegistered) {
  const std::regex byName(std::string("\\b(?:[A-Za-z_]+::)?(?:") + kCallers + ")\\(\"([A-Za-z_][A-Za-z0-9_]*)\"");
  std::set<std::string> missing;
  size_t names = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(LEXMERE_SOURCE_DIR) + "/src")) {
    const std::string ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator m(s.begin(), s.end(), byName), end; m != end; ++m) {
      ++names;
      if (!xb::Registry::global().find((*m)[1].str()))
        missing.insert((*m)[1].str() + " (" + e.path().filename().string() + ")");
    }
  }
  EXPECT_GT(names, 100u) << "the scan found the calls";
  std::string list;
  for (const std::string& m : missing) list += m + "\n";
  EXPECT_TRUE(missing.empty()) << "called by name but not registered:\n" << list;
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
