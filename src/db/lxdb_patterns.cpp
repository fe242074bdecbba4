/*
 * Holds the three database regular expressions and compiles them through script calls into a
 * process-wide array indexed by LxdbPattern, so the enum order must match kTexts. Matching and
 * splitting also go through script calls, whose returned arrays are turned into strings.
 */
#include "db/lxdb_patterns.h"

#include <array>

#include "db/script_call.h"
#include "runtime/core/registry.h"

namespace lexmere::db {

namespace {

constexpr std::array<std::string_view, 3> kTexts = {
    R"(\r?\n)",
    R"(^\\X([0-9A-Z])(.*?)(<(\d+)>)?(.*?)\\x)",
    R"(^\\X<((\d+)(\.(\d+))?|(\D[^>]*|))>(.*?)\\x)",
};

std::array<xb::Item, 3>& compiled() {
  static std::array<xb::Item, 3> patterns;
  return patterns;
}

const xb::Item& patternItem(LxdbPattern p) {
  const xb::Item& item = compiled()[static_cast<size_t>(p)];
  // An entry that is not yet a compiled pointer triggers compiling all three. The reference points
  // into the same array, so it sees the new value.
  if (!item.isPointer()) lxdb_init();
  return item;
}

std::vector<std::string> strings(const xb::Item& array) {
  std::vector<std::string> out;
  for (const xb::Item& e : array.elements()) out.push_back(e.asString());
  return out;
}

xb::Item fnLxdbInit(xb::Args&) {
  lxdb_init();
  return xb::Item();
}

}  // namespace

std::string_view lxdb_pattern_text(LxdbPattern p) { return kTexts[static_cast<size_t>(p)]; }

void lxdb_init() {
  for (size_t i = 0; i < kTexts.size(); ++i)
    compiled()[i] = call_script("HB_REGEXCOMP", {xb::str(std::string(kTexts[i]))});
}

std::vector<std::string> lxdb_match(LxdbPattern p, std::string_view text) {
  return strings(call_script("HB_REGEX", {patternItem(p), xb::str(std::string(text))}));
}

std::vector<std::string> lxdb_split(LxdbPattern p, std::string_view text) {
  return strings(call_script("HB_REGEXSPLIT", {patternItem(p), xb::str(std::string(text))}));
}

void register_lxdb_init() { xb::Registry::global().add("LXDB_INIT$", fnLxdbInit); }

}  // namespace lexmere::db
