// The module preprocessor (#include, #define, #ifdef) through the module
// compiler, names that are registered already, and saved modules damaged
// at every byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/module.h"
#include "runtime/core/registry.h"
#include "lxrun_process.h"

namespace xb {
namespace {

// Each test gets its own temporary folder with inc and sys inside. sys is the include folder
// searched for names in angle brackets, and TearDown empties that list so later tests do not
// search a deleted folder.
class Preprocessor : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEvalFunctions();
    char tmpl[] = "/tmp/lexmere-pp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(system(("mkdir -p '" + dir_ + "/inc' '" + dir_ + "/sys'").c_str()), 0);
    setModuleIncludeFolders({dir_ + "/sys"});
  }
  void TearDown() override {
    setModuleIncludeFolders({});
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Writes in binary so the text reaches the file exactly as given, and returns the full path.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The error of compiling a file; "" when it compiled.
  std::string errorOf(const std::string& path) {
    try {
      Module::compileFile(path);
    } catch (const ModuleError& e) {
      return e.what();
    }
    return "";
  }
  std::string dir_;
};

TEST_F(Preprocessor, IncludesNestedAndConstantsReplaced) {
  // A guarded header included twice, one found in the include folder, and
  // names in strings and comments left alone.
  write("inc/guarded.ch", "#ifndef GUARDED_CH\n#define GUARDED_CH\n#define PP_BASE 40\n#include \"deeper.ch\"\n#endif\n");
  write("inc/deeper.ch", "#define PP_MORE ( PP_BASE + 2 )  // the answer\n");
  write("sys/system.ch", "#define PP_WORD \"sys\"\n");
  std::string main = write("main.prg",
                           "#include \"inc/guarded.ch\"\n#include \"inc/guarded.ch\"\n#include <system.ch>\n"
                           "FUNCTION PP_Value()\nRETURN PP_MORE\n"
                           "FUNCTION PP_Text()  // PP_WORD stays in comments\n"
                           "RETURN PP_WORD + \"PP_WORD\" + [PP_WORD] + 'PP_BASE'\n"
                           "#ifdef PP_MISSING\nFUNCTION PP_Skipped()\n#else\nFUNCTION PP_Kept()\n#endif\nRETURN 1\n"
                           "#undef PP_BASE\nFUNCTION PP_Undefined()\nRETURN Type( \"PP_BASE\" )\n");
  // "inc/guarded.ch" is found beside main.prg. guarded.ch's "deeper.ch" is found in inc, beside
  // the file that includes it. <system.ch> is found through the sys include folder. The guard
  // makes the second include empty. PP_MORE expands through PP_BASE to ( 40 + 2 ), while names
  // inside strings stay as written. After #undef, Type sees PP_BASE as undefined at run time,
  // giving "U".
  std::shared_ptr<Module> m = Module::compileFile(main);
  m->activate();
  EXPECT_EQ(macro::eval("PP_Value()").asInt(), 42);
  EXPECT_EQ(macro::eval("PP_Text()").asString(), "sysPP_WORDPP_WORDPP_BASE");
  EXPECT_TRUE(m->function("PP_Kept"));
  EXPECT_FALSE(m->function("PP_Skipped"));
  EXPECT_EQ(macro::eval("PP_Undefined()").asString(), "U");

  // The saved module carries the expanded source: it loads without the
  // include files.
  std::string bytes = m->saved();
  // Deleting the include folders before loading shows the saved bytes need none of the headers.
  std::system(("rm -rf '" + dir_ + "/inc' '" + dir_ + "/sys'").c_str());
  EXPECT_EQ(Module::fromSaved(bytes)->call("PP_VALUE").asInt(), 42);
}

TEST_F(Preprocessor, ErrorsNameTheFileAndLine) {
  write("inc/broken.ch", "FUNCTION PP_Broken()\n  x := (1 +\n");
  write("inc/self.ch", "#include \"self.ch\"\n");
  write("inc/params.ch", "\n#define TWICE(x) x * 2\n");
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      {"\n\n#include \"nothere.ch\"\n", "main.prg(3): cannot open include file nothere.ch"},
      {"#include \"inc/broken.ch\"\n", "inc/broken.ch(2): "},
      {"\n#include \"inc/params.ch\"\n", "inc/params.ch(2): #define with parameters is not supported"},
      {"#command FOO => BAR\n", "main.prg(1): directive #command is not supported"},
      {"\n#ifdef X\n", "main.prg(2): #ifdef is not closed by #endif"},
      {"#endif\n", "main.prg(1): #endif without #ifdef"},
      {"#include \"inc/self.ch\"\n", "inc/self.ch(1): #include nested too deeply"},
      {"#include nothere.ch\n", "main.prg(1): #include needs a file name in quotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string err = errorOf(write("main.prg", c.source));
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
  // A statement error after an included file names the main file's line.
  write("inc/fine.ch", "#define PP_A 1\n#define PP_B 2\n#define PP_C 3\n");
  std::string err = errorOf(write("main.prg", "#include \"inc/fine.ch\"\nFUNCTION F()\n  IF .T.\n"));
  EXPECT_NE(err.find("main.prg(3): IF is not closed"), std::string::npos) << err;
}

// A name already registered by a built-in keeps the built-in, even for the module's own call in
// PP_CallsIt, and one warning names it. The sink is reset so that nothing calls the lambda after
// the local vector is gone.
TEST_F(Preprocessor, ARegisteredNameKeepsItsFunction) {
  std::vector<std::string> warnings;
  setModuleWarningSink([&](const std::string& w) { warnings.push_back(w); });
  Registry::global().add("PP_BUILTIN", [](Args&) { return Item::string("built-in"); });
  std::shared_ptr<Module> m = Module::compile(
      "FUNCTION PP_Builtin( x )\nRETURN \"mine\"\nFUNCTION PP_CallsIt()\nRETURN PP_Builtin()\n", "shadow");
  m->activate();
  setModuleWarningSink(nullptr);
  EXPECT_EQ(macro::eval("PP_Builtin()").asString(), "built-in");
  EXPECT_EQ(macro::eval("PP_CallsIt()").asString(), "built-in");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("WARNING: ", 0), 0u);
  EXPECT_NE(warnings[0].find("PP_BUILTIN"), std::string::npos);
}

// Every prefix of the bytes, from empty to one byte short, must be refused. Each byte is flipped
// in its lowest and highest bit, and the count requires all 2 × size flips to be refused.
TEST(SavedModuleDamage, EveryCutAndFlippedByteFailsCleanlyOrLoads) {
  registerEvalFunctions();
  std::string bytes =
      Module::compile("STATIC s := 1\nFUNCTION PD_One()\nRETURN s\nINIT PROCEDURE PD_Init\nRETURN\n", "damage")->saved();
  int refused = 0;
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_THROW(Module::fromSaved(bytes.substr(0, n)), ModuleError) << n;
    for (int bit : {0x01, 0x80}) {
      std::string d = bytes;
      d[n] = static_cast<char>(d[n] ^ bit);
      try {
        Module::fromSaved(d);
      } catch (const ModuleError&) {
        ++refused;
      }
    }
  }
  // Every byte is checked: by the magic, the version, the sizes or the
  // checksum.
  EXPECT_EQ(refused, static_cast<int>(2 * bytes.size()));
}

TEST_F(Preprocessor, LxrunLoadsIncludingModulesAndReportsErrors) {
  write("inc/one.ch", "#include \"two.ch\"\n#define PP_ONE 1\n");
  write("inc/two.ch", "#define PP_TWO 2\n");
  std::string good = write("good.prg", "#include \"inc/one.ch\"\nINIT PROCEDURE Show\n  ? PP_ONE + PP_TWO\nRETURN\n");
  lxtest::LxrunResult r = lxtest::runLxrun({"-m", good});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\n         3");
  std::string bad = write("bad.prg", "\n#include \"inc/none.ch\"\n");
  r = lxtest::runLxrun({"-m", bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(bad + "(2): cannot open include file inc/none.ch"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace xb
