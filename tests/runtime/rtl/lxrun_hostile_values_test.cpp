// Values a hostile script can build: arrays that contain themselves or nest
// hundreds of thousands of levels deep, and counts far beyond what memory
// holds. Each is answered, or refused with the dialect's error; lxrun never
// crashes or aborts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/lxrun_process.h"

namespace {

// Expressions that leave in `name` an array nested `levels` deep, each
// level the only element of the one above.
std::vector<std::string> nested(const std::string& name, int levels, bool hash = false) {
  if (hash)
    return {name + " := {=>}", "b := " + name,
            "AEVAL(ARRAY(" + std::to_string(levels) + "), {|| b['k'] := {=>}, b := b['k']})", "b := NIL"};
  return {name + " := {}", "b := " + name, "AEVAL(ARRAY(" + std::to_string(levels) + "), {|| AADD(b, {}), b := b[1]})",
          "b := NIL"};
}

std::string lastLine(const std::string& out) {
  std::string s = out;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
}

struct Case {
  const char* what;
  std::vector<std::string> exprs;
  int status;
  const char* last;     // the last line printed (status 0)
  const char* message;  // part of the error (status 1)
};

TEST(HostileValues, AreAnsweredOrRefusedButNeverCrash) {
  char tmpl[] = "/tmp/lexmere-hostile-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/six.txt") << "hello\n";
  auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
    v.insert(v.end(), more);
    return v;
  };
  const Case cases[] = {
      // (Each cycle is broken again at the end: counted references alone
      // never free a cycle, which the leak checker would report.)
      {"an array holding itself", {"a := {}", "AADD(a, a)", "(s := TOSTRING(a) + HB_VALTOEXP(a), a[1] := NIL, s)"},
       0, "{{...}}{{...}}", ""},
      {"a hash holding itself", {"h := {'k' => 1}", "h['k'] := h", "(s := TOSTRING(h), h['k'] := NIL, s)"}, 0,
       "{\"k\"=>{...}}", ""},
      {"TOSTRING 50,000 levels deep", with(nested("a", 50000), {"TOSTRING(a)"}), 1, "", "nested too deeply"},
      {"releasing 300,000 levels", with(nested("a", 300000), {"a := NIL", "'released'"}), 0, "released", ""},
      {"ACLONE 300,000 levels", with(nested("a", 300000), {"LEN(ACLONE(a))"}), 0, "         1", ""},
      {"HB_HCLONE 300,000 levels", with(nested("h", 300000, true), {"LEN(HB_HCLONE(h))"}), 0, "         1", ""},
      {"F_READ of 2^40 bytes", {"h := FOPEN('" + dir + "/six.txt')", "LEN(F_READ(h, 2^40))"}, 0, "         6", ""},
      {"CURFAMADD at 2^31", {"a := {}", "CURFAMADD(@a, 'x', 2^31)"}, 1, "", "Bound error"},
      // Extreme numbers are clamped or refused, never overflowed.
      {"YEARADBC of -2^63", {"YEARADBC(-2^63)"}, 0, "9223372036854775808 B.C.", ""},
      {"LXREAD and SREAD at offset -2^63",
       {"h := LXOPEN('" + dir + "/six.txt')", "LXREAD(h, -2^63, 5) + SREAD(h, -2^63, 2^62) + LXREAD(h, 2^62, -2^63) + '|'"},
       0, "|", ""},
      {"LXRECORDZAP with extreme bounds", {"LXRECORDZAP(-2^63, 2^63 - 1)"}, 0, ".F.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lxtest::LxrunResult r = lxtest::evalWithLxrun(c.exprs);
    EXPECT_EQ(r.status, c.status) << r.err.substr(0, 2000);
    if (c.status == 0)
      EXPECT_EQ(lastLine(r.out), c.last);
    else
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 2000);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
