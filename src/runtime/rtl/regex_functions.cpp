// Regular expressions over PCRE2: HB_REGEXCOMP, HB_REGEX, HB_REGEXALL,
// HB_REGEXSPLIT, HB_REGEXMATCH, HB_REGEXLIKE and HB_REGEXHAS.
//
// Every function takes the pattern first, as text or as the pointer item of
// HB_REGEXCOMP (tag "pcre2", holding the pcre2_code itself, so native code
// may match with it directly), then the string, then lCaseSensitive
// (default .T.) and lMultiLine (default .F., "^" and "$" also at line
// ends); with a compiled pattern the flags it was compiled with apply.
//
// Patterns and strings are matched as bytes, not as UTF-8: marked-up text
// keeps symbols of its fonts in single bytes 0x80-0xFF, and "." must match
// such a byte as it matches any other. Letter case is folded for ASCII.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"

namespace xb {

namespace {

constexpr const char* kTag = "pcre2";

using CodePtr = std::shared_ptr<pcre2_code>;

CodePtr compilePattern(std::string_view pattern, bool caseSensitive, bool multiLine, std::string& message) {
  uint32_t options = 0;
  if (!caseSensitive) options |= PCRE2_CASELESS;
  if (multiLine) options |= PCRE2_MULTILINE;
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err,
                                   &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(err, buf, sizeof buf);
    message = std::string(reinterpret_cast<const char*>(buf)) + " at offset " + std::to_string(offset);
    return nullptr;
  }
  return CodePtr(code, pcre2_code_free);
}

// Patterns given as text are compiled once and kept: scripts match the same
// few patterns in loops.
CodePtr cachedCompile(std::string_view pattern, bool caseSensitive, bool multiLine, std::string& message) {
  static std::unordered_map<std::string, CodePtr> cache;
  std::string key = std::string(1, static_cast<char>('0' + caseSensitive * 2 + multiLine)) + std::string(pattern);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  CodePtr code = compilePattern(pattern, caseSensitive, multiLine, message);
  if (!code) return nullptr;
  if (cache.size() >= 256) cache.clear();
  cache.emplace(std::move(key), code);
  return code;
}

// The pattern of a call (argument 0); nullptr after raising the argument
// error (wrong kind, subcode 3012) or the error of a pattern that does not
// compile (subcode 3015, PCRE2's message in the detail). *subst gets
// an error handler's substitute result.
CodePtr patternArg(const Args& a, Item* subst) {
  const Item& p = a[0];
  if (PointerObj* ptr = p.asPointer()) {
    if (std::string_view(ptr->value.tag) == kTag && ptr->value.ptr)
      return CodePtr(ptr->value.ptr, static_cast<pcre2_code*>(ptr->value.ptr.get()));
  } else if (p.isString()) {
    std::string message;
    CodePtr code = cachedCompile(p.str(), a.logAt(2, true), a.logAt(3, false), message);
    if (code) return code;
    Ref<ErrorObj> e = makeDetailedError(EG_ARG, 3015, a.name(), a.all(), "invalid regular expression: " + message);
    e->canSubstitute = true;
    launchError(e, subst);
    return nullptr;
  }
  *subst = errorSubst(EG_ARG, 3012, a.name(), a.all());
  return nullptr;
}

// The pattern of a matching call (argument 0) once the text to match
// (argument 1) has been checked: a text that is no string raises the
// argument error (subcode 3014) before the pattern is looked at.
CodePtr subjectAndPattern(const Args& a, Item* subst) {
  if (!a.isString(1)) {
    *subst = errorSubst(EG_ARG, 3014, a.name(), a.all());
    return nullptr;
  }
  return patternArg(a, subst);
}

// One match attempt; the ovector pairs of each group (PCRE2_UNSET for a
// group that took no part), or none when there is no match. Errors of the
// matcher (a pattern that backtracks without end) count as no match.
class Matcher {
 public:
  explicit Matcher(CodePtr code)
      : code_(std::move(code)), data_(pcre2_match_data_create_from_pattern(code_.get(), nullptr)) {}
  ~Matcher() { pcre2_match_data_free(data_); }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  bool match(std::string_view subject, size_t offset, uint32_t options = 0) {
    if (!data_) return false;
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, options,
                         data_, nullptr);
    return rc > 0;
  }
  size_t groups() const { return pcre2_get_ovector_count(data_); }
  PCRE2_SIZE start(size_t g) const { return pcre2_get_ovector_pointer(data_)[2 * g]; }
  PCRE2_SIZE end(size_t g) const { return pcre2_get_ovector_pointer(data_)[2 * g + 1]; }
  // The text of group g, "" when it took no part.
  Item text(std::string_view subject, size_t g) const {
    if (start(g) == PCRE2_UNSET) return Item::string("");
    return Item::string(subject.substr(start(g), end(g) - start(g)));
  }

 private:
  CodePtr code_;
  pcre2_match_data* data_;
};

// HB_REGEXCOMP(cPattern [, lCaseSensitive] [, lMultiLine])
Item fnComp(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 3012, a.name(), a.all());
  std::string message;
  CodePtr code = compilePattern(a.strAt(0), a.logAt(1, true), a.logAt(2, false), message);
  if (!code) {
    Ref<ErrorObj> e = makeDetailedError(EG_ARG, 3015, a.name(), a.all(), "invalid regular expression: " + message);
    e->canSubstitute = true;
    Item subst;
    launchError(e, &subst);
    return subst;
  }
  return Item::pointer(PointerValue{code, kTag});
}

// HB_REGEX(pattern, cString, ...): the first match and its groups,
// {cMatch, cGroup1, ...} ("" for a group that took no part); {} when there
// is no match.
Item fnRegex(Args& a) {
  Item subst;
  CodePtr code = subjectAndPattern(a, &subst);
  if (!code) return subst;
  std::string_view s = a.strAt(1);
  Matcher m(code);
  if (!m.match(s, 0)) return Item::array();
  std::vector<Item> out;
  for (size_t g = 0; g < m.groups(); ++g) out.push_back(m.text(s, g));
  return Item::array(std::move(out));
}

// HB_REGEXHAS(pattern, cString, ...): the pattern matches somewhere.
Item fnHas(Args& a) {
  Item subst;
  CodePtr code = subjectAndPattern(a, &subst);
  if (!code) return subst;
  return Item::logical(Matcher(code).match(a.strAt(1), 0));
}

// HB_REGEXLIKE(pattern, cString, ...): the pattern matches the whole string.
Item fnLike(Args& a) {
  Item subst;
  CodePtr code = subjectAndPattern(a, &subst);
  if (!code) return subst;
  return Item::logical(Matcher(code).match(a.strAt(1), 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED));
}

// HB_REGEXMATCH(pattern, cString, lCase, lMultiLine [, lFull]): as
// HB_REGEXLIKE with lFull, else as HB_REGEXHAS.
Item fnMatch(Args& a) { return a.logAt(4) ? fnLike(a) : fnHas(a); }

// Runs over the successive matches of a pattern in s (at most max, 0 for
// all); an empty match moves the search on by one byte.
template <class OnMatch>
void forEachMatch(Matcher& m, std::string_view s, int64_t max, OnMatch onMatch) {
  size_t offset = 0;
  int64_t count = 0;
  while (offset <= s.size() && (max <= 0 || count < max) && m.match(s, offset)) {
    ++count;
    onMatch();
    offset = m.end(0) > m.start(0) ? m.end(0) : m.start(0) + 1;
  }
}

// HB_REGEXSPLIT(pattern, cString, lCase, lMultiLine [, nMaxMatches]): the
// pieces between the matches ({cString} when nothing matches). Empty
// matches do not split.
Item fnSplit(Args& a) {
  Item subst;
  CodePtr code = subjectAndPattern(a, &subst);
  if (!code) return subst;
  std::string_view s = a.strAt(1);
  Matcher m(code);
  std::vector<Item> pieces;
  size_t pieceStart = 0;
  forEachMatch(m, s, a.intAt(4, 0), [&] {
    if (m.end(0) == m.start(0)) return;
    pieces.push_back(Item::string(s.substr(pieceStart, m.start(0) - pieceStart)));
    pieceStart = m.end(0);
  });
  pieces.push_back(Item::string(s.substr(pieceStart)));
  return Item::array(std::move(pieces));
}

// HB_REGEXALL(pattern, cString, lCase, lMultiLine [, nMaxMatches]
// [, nGetMatch] [, lOnlyMatch]): every match. With nGetMatch 0 (the
// default) each element is the array of the match and its groups, with
// nGetMatch n only the n-th of them (1 the whole match). With lOnlyMatch .F.
// each text becomes {cText, nStart, nEnd} (1-based, nEnd the last byte;
// 0, 0 for a group that took no part). {} when nothing matches.
Item fnAll(Args& a) {
  Item subst;
  CodePtr code = subjectAndPattern(a, &subst);
  if (!code) return subst;
  std::string_view s = a.strAt(1);
  int64_t getMatch = a.intAt(5, 0);
  bool onlyMatch = a.logAt(6, true);
  Matcher m(code);
  auto part = [&](size_t g) {
    if (onlyMatch) return m.text(s, g);
    bool set = g < m.groups() && m.start(g) != PCRE2_UNSET;
    return makeArray({set ? m.text(s, g) : Item::string(""),
                      Item::integer(set ? static_cast<int64_t>(m.start(g) + 1) : 0),
                      Item::integer(set ? static_cast<int64_t>(m.end(g)) : 0)});
  };
  std::vector<Item> out;
  forEachMatch(m, s, a.intAt(4, 0), [&] {
    if (getMatch <= 0) {
      std::vector<Item> groups;
      for (size_t g = 0; g < m.groups(); ++g) groups.push_back(part(g));
      out.push_back(Item::array(std::move(groups)));
    } else if (static_cast<size_t>(getMatch) <= m.groups()) {
      out.push_back(part(static_cast<size_t>(getMatch - 1)));
    }
  });
  return Item::array(std::move(out));
}

const FuncDef kRegexFunctions[] = {
    {"HB_REGEXCOMP", fnComp},   {"HB_REGEX", fnRegex},      {"HB_REGEXALL", fnAll},  {"HB_REGEXSPLIT", fnSplit},
    {"HB_REGEXMATCH", fnMatch}, {"HB_REGEXLIKE", fnLike},   {"HB_REGEXHAS", fnHas},
};

}  // namespace

void registerRegexFunctions() { Registry::global().add(kRegexFunctions); }

}  // namespace xb
