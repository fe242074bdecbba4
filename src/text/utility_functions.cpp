// The script text utilities: columns, style clean-up, values as text, paths,
// regular-expression replacement, accented letters and string indexing.
#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "text/path_names.h"
#include "text/regex_subst.h"
#include "text/string_functions.h"
#include "text/string_index.h"
#include "text/text_functions.h"
#include "text/value_text.h"

namespace lexmere::text {
namespace {

using xb::Args;
using xb::Item;

constexpr size_t kShortTextMax = 2048;
constexpr size_t kAdjustedWordMax = 255;

// The first letter of argument i when it is a non-empty string, else '\0', which to_text and
// to_type take as the value's own type.
char type_at(const Args& a, size_t i) { return a.isString(i) && !a.strAt(i).empty() ? a.strAt(i)[0] : '\0'; }

Item fnTabulate(Args& a) { return xb::str(tabulate(a.strAt(0))); }
Item fnUntabulate(Args& a) { return xb::str(untabulate(a.strAt(0))); }

// TABORD(lines, first, last, zero-width set, wide pairs): in place.
Item fnTabord(Args& a) {
  std::span<Item> elements = a[0].elements();
  if (elements.empty()) return Item();
  // first and last are 1-based and default to the whole array; a first below 1 or a last before
  // first leaves the array as it was.
  const int64_t first = a.intAt(1, 1), last = a.intAt(2, static_cast<int64_t>(elements.size()));
  if (first < 1 || last < first) return Item();
  std::vector<std::string> lines;
  for (const Item& e : elements) lines.push_back(e.asString());
  tabord(lines, static_cast<size_t>(first - 1), static_cast<size_t>(last - 1), a.strAt(3), a.strAt(4));
  // Only the chosen range is stored back, and the loop stops at the array's end even when last
  // lies beyond it.
  for (size_t i = static_cast<size_t>(first - 1); i < elements.size() && i < static_cast<size_t>(last); ++i)
    elements[i] = xb::str(std::move(lines[i]));
  return Item();
}

Item fnLxfixstyle(Args& a) { return xb::str(lxfixstyle(a.strAt(0))); }

Item fnSubstrTo(Args& a) { return xb::str(substr_to(a.strAt(0), static_cast<long>(a.intAt(1, 1)), a.strAt(2))); }

Item fnTostring(Args& a) { return to_text(a[0], type_at(a, 1)); }

Item fnTostringshort(Args& a) {
  // Strings are cut to at most 2048 bytes; other values are converted by to_text without a limit.
  if (a.isString(0)) return xb::str(std::string(a.strAt(0).substr(0, kShortTextMax)));
  return to_text(a[0], type_at(a, 1));
}

Item fnTotype(Args& a) { return to_type(a[0], type_at(a, 1)); }

// ADJUST(word): a word cleaned for look-ups in word lists and dictionaries.
Item fnAdjust(Args& a) {
  std::string w = destyle(a.strAt(0));
  // Leading and trailing quotes, backquotes, opening brackets and slashes are stripped, so
  // "'word'" becomes word; closing brackets are kept, so "(word)" becomes "word)", and a word made
  // only of these characters becomes empty.
  constexpr std::string_view edge = "\"'`<({[/\\";
  const size_t from = w.find_first_not_of(edge);
  w = from == std::string::npos ? std::string() : w.substr(from, w.find_last_not_of(edge) - from + 1);
  // _EXTSEQ applies only to words without a selector: a string is passed to extract with "," as
  // separator, while an array has each of its string elements removed from the word.
  if (!has_selector(w) && xb::memvar::exists("_EXTSEQ")) {
    const Item seq = xb::memvar::get("_EXTSEQ");
    if (seq.isString()) {
      w = extract(w, seq.asString(), ",");
    } else {
      for (const Item& e : seq.elements())
        if (e.isString()) w = remove_all(w, e.asString());
    }
  }
  // The result never exceeds 255 bytes.
  if (w.size() > kAdjustedWordMax) w.resize(kAdjustedWordMax);
  return xb::str(std::move(w));
}

// ADDPATH(file, drive, directory): drives mean nothing here and are ignored.
Item fnAddpath(Args& a) { return xb::str(add_path(a.strAt(0), a.strAt(2))); }
Item fnRelpath(Args& a) { return xb::str(rel_path(a.strAt(0), a.strAt(1))); }
Item fnFileLower(Args& a) { return xb::str(file_lower(a.strAt(0))); }

// REGEX_SUBST(pattern, text, replacement, case, multi-line, limit, index)
Item fnRegexSubst(Args& a) {
  regex_subst_options o;
  // Defaults: case-sensitive, single-line, limit 0 and index 0 when the arguments are left out.
  o.case_sensitive = a.logAt(3, true);
  o.multi_line = a.logAt(4, false);
  o.match_limit = static_cast<long>(a.intAt(5, 0));
  o.match_index = static_cast<int>(a.intAt(6, 0));
  std::string error;
  std::optional<std::string> r = regex_subst(a.strAt(0), a.strAt(1), a.strAt(2), o, &error);
  if (r) return xb::str(std::move(*r));
  // An invalid pattern raises runtime error 3015 with the pattern as its argument; should the
  // error handler return, the text comes back unchanged.
  const Item args[] = {a[0]};
  xb::errorRT(xb::EG_ARG, 3015, "REGEX_SUBST", args, "Invalid regular expression: " + error);
  return a[1];
}

Item fnAcctowin(Args& a) {
  // Values that are not strings are returned as given.
  if (!a.isString(0)) return a[0];
  return xb::str(acctowin(a.strAt(0)));
}

// XHB_INDEX(s, i [, c]): s[i], or s[i] := c (stored back when s is passed
// by reference; the new string is returned either way).
Item fnXhbIndex(Args& a) {
  // With fewer than three arguments the string is only read and nothing is stored back.
  if (a.size() < 3) return string_index_get(a[0], a[1]);
  Item r = string_index_put(a[0], a[1], a[2]);
  a.setRef(0, r);
  return r;
}

}  // namespace

void register_utility_functions() {
  // BYTE_SUBSTR_TO shares SUBSTR_TO's function, so the two behave identically.
  static const xb::FuncDef defs[] = {
      {"TABULATE", fnTabulate},
      {"UNTABULATE", fnUntabulate},
      {"TABORD", fnTabord},
      {"LXFIXSTYLE", fnLxfixstyle},
      {"SUBSTR_TO", fnSubstrTo},
      {"BYTE_SUBSTR_TO", fnSubstrTo},
      {"TOSTRING", fnTostring},
      {"TOSTRINGSHORT", fnTostringshort},
      {"TOTYPE", fnTotype},
      {"ADJUST", fnAdjust},
      {"ADDPATH", fnAddpath},
      {"RELPATH", fnRelpath},
      {"FILE_LOWER", fnFileLower},
      {"REGEX_SUBST", fnRegexSubst},
      {"ACCTOWIN", fnAcctowin},
      {"XHB_INDEX", fnXhbIndex},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
