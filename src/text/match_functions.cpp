#include "text/match_functions.h"

#include <cstdio>

#include "runtime/core/registry.h"
#include "text/collation.h"
#include "text/like_match.h"
#include "text/like_scan.h"
#include "text/sound_keys.h"
#include "text/sound_rules.h"

namespace lexmere::text {
namespace {

using xb::Args;
using xb::Item;

// A wildcard or stop byte given as a text (its first byte) or a code.
int byte_arg(const Args& a, size_t i, int def) {
  if (a.isNumeric(i)) return static_cast<int>(a.intAt(i));
  if (a.isString(i)) return a.strAt(i).empty() ? def : static_cast<unsigned char>(a.strAt(i)[0]);
  return def;
}

std::optional<bool> wildcards_arg(const Args& a, size_t i) {
  if (a.isLogical(i)) return a.logAt(i);
  return std::nullopt;
}

// STR() of an integer: right-aligned in ten places.
Item str10(long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10ld", n);
  return xb::str(buf);
}

std::vector<std::string> texts_arg(const Args& a, size_t i) {
  std::vector<std::string> out;
  for (const Item& e : a[i].elements())
    if (e.isString()) out.push_back(e.asString());
  return out;
}

// ALIKE(pattern, text, @end, wildcards, extra): the extra argument has no
// meaning and is accepted for callers that pass it.
Item fnAlike(Args& a) {
  const ScanMatch m = alike(a.strAt(0), a.strAt(1), wildcards_arg(a, 3));
  a.setRef(2, xb::num(m.end));
  return xb::num(m.start);
}

// ALLIKE(pattern, text, wildcards, {end, first}): STR of the end and of the
// pattern's selector byte (0 when it does not begin with one) go into the
// array.
Item fnAllike(Args& a) {
  const ScanMatch m = alike(a.strAt(0), a.strAt(1), wildcards_arg(a, 2));
  std::span<Item> out = a[3].elements();
  const unsigned char first = a.strAt(0).empty() ? 0 : static_cast<unsigned char>(a.strAt(0)[0]);
  if (out.size() >= 1) out[0] = str10(m.end);
  if (out.size() >= 2) out[1] = str10(first >= 1 && first <= 7 ? first : 0);
  return xb::num(m.start);
}

// ALIKEAT(pattern, text, wildcards, cut, right): against the right part of
// the text from LEN(text) + LEN(pattern) - cut, or against the text without
// its last cut bytes; the parts are cut as SUBSTR() and LEFT() cut them.
Item fnAlikeat(Args& a) {
  const int64_t cut = a.intAt(3);
  const int64_t text_len = static_cast<int64_t>(a.strAt(1).size());
  const Item part =
      a.logAt(4) ? xb::callByName("SUBSTR", std::vector<Item>{a[1], xb::num(text_len + static_cast<int64_t>(a.strAt(0).size()) - cut)})
                 : xb::callByName("LEFT", std::vector<Item>{a[1], xb::num(text_len - cut)});
  return xb::num(alike(a.strAt(0), part.str(), wildcards_arg(a, 2)).start);
}

Item fnWordlike(Args& a) { return xb::num(wordlike(a.strAt(0), a.strAt(1))); }
Item fnHaswild(Args& a) { return xb::lgc(has_wild(a.strAt(0))); }

Item fnSetlike(Args& a) {
  set_like(a.strAt(0), a.strAt(1), byte_arg(a, 2, ' '));
  return xb::lgc(true);
}

Item fnSetcase(Args& a) {
  if (a.isLogical(0)) like_settings().case_insensitive = !a.logAt(0);
  return xb::lgc(!like_settings().case_insensitive);
}

Item fnCurcase(Args& a) { return xb::str(curcase(a.strAt(0))); }

Item fnFillgrseq(Args& a) {
  std::string list;
  if (a[0].isArray()) {
    for (const std::string& t : texts_arg(a, 0)) list += (list.empty() ? "" : ",") + t;
  } else {
    list = a.strAt(0);
  }
  fill_gr_seq(list);
  return Item();
}

Item fnGetfullextseq(Args&) { return xb::str(ext_seq() + "," + gr_ext_seq()); }

// SAT(pattern, text, @ignorables, many, one, stop): the third argument
// brings the ignorable bytes and takes back the end of the match.
Item fnSat(Args& a) {
  const ScanMatch m = sat(a.strAt(0), a.strAt(1), a.strAt(2), byte_arg(a, 3, -1), byte_arg(a, 4, -1), byte_arg(a, 5, ' '));
  a.setRef(2, xb::num(m.end));
  return xb::num(m.start);
}

Item fnSetalike(Args& a) {
  set_alike(a.strAt(0), a.strAt(1));
  return Item();
}

// ATLIKE(pattern, text, @limit): the third argument brings the limit and
// takes back the end of the match.
Item fnAtlike(Args& a) {
  const ScanMatch m = atlike(a.strAt(0), a.strAt(1), static_cast<int>(a.intAt(2, 0)));
  a.setRef(2, xb::num(m.end));
  return xb::num(m.start);
}

Item fnOrder(Args& a) { return xb::str(order(a[0], a[1])); }
Item fnOrd(Args& a) { return xb::str(ord(a.strAt(0), a.strAt(1))); }

Item fnInitsound(Args& a) {
  init_sound(a.isString(0) && !a.strAt(0).empty() ? std::string(a.strAt(0)) : "sound.dbf");
  return Item();
}

Item fnFindSoundFile(Args& a) {
  std::optional<std::string> path = find_sound_file(std::string(a.strAt(0)));
  return path ? xb::str(*path) : Item();
}

std::string_view text_or(const Args& a, size_t i, std::string_view def) { return a.isString(i) ? a.strAt(i) : def; }

Item fnCSoundUtf8(Args& a) {
  const std::vector<std::string> classes = a[2].isArray() ? texts_arg(a, 2) : configured_sound_classes(true);
  return xb::str(c_sound_utf8(a.strAt(0), a.logAt(1), classes, text_or(a, 3, kDefaultVowelLetters),
                              text_or(a, 4, kDefaultSoundStops)));
}

Item fnCsound(Args& a) {
  const std::vector<std::string> classes = a[2].isArray() ? texts_arg(a, 2) : configured_sound_classes(false);
  return xb::str(csound(a.strAt(0), a.logAt(1), classes, text_or(a, 3, kDefaultVowelLetters),
                        text_or(a, 4, kDefaultSoundStops)));
}

std::optional<std::string_view> optional_text(const Args& a, size_t i) {
  if (a.isString(i)) return a.strAt(i);
  return std::nullopt;
}

Item fnTrimsound(Args& a) {
  return xb::str(trimsound(a.strAt(0), a.logAt(1), optional_text(a, 2), optional_text(a, 3)));
}

// SOUND: TRIMSOUND as long as the text (blank-padded or cut).
Item fnSound(Args& a) {
  std::string key = trimsound(a.strAt(0), a.logAt(1), optional_text(a, 2), optional_text(a, 3));
  key.resize(a.strAt(0).size(), ' ');
  return xb::str(std::move(key));
}

Item fnPress(Args& a) { return xb::str(press(a.strAt(0))); }

Item fnChange(Args& a) {
  std::optional<std::string> file;
  if (a.isString(1) && !a.strAt(1).empty()) file = std::string(a.strAt(1));
  return xb::str(change(a.strAt(0), file, !a.isNil(2)));
}

}  // namespace

void register_match_functions() {
  static const xb::FuncDef defs[] = {
      {"ALIKE", fnAlike},
      {"ALLIKE", fnAllike},
      {"ALIKEAT", fnAlikeat},
      {"WORDLIKE", fnWordlike},
      {"HASWILD", fnHaswild},
      {"SETLIKE", fnSetlike, xb::kSideEffect},
      {"SETCASE", fnSetcase, xb::kSideEffect},
      {"CURCASE", fnCurcase},
      {"FILLGRSEQ", fnFillgrseq},
      {"GETFULLEXTSEQ", fnGetfullextseq},
      {"SAT", fnSat},
      {"SETALIKE", fnSetalike, xb::kSideEffect},
      {"ATLIKE", fnAtlike},
      {"ORDER", fnOrder},
      {"ORD", fnOrd},
      {"INITSOUND", fnInitsound, xb::kSideEffect},
      {"FIND_SOUND_FILE", fnFindSoundFile},
      {"C_SOUND_UTF8", fnCSoundUtf8},
      {"CSOUND", fnCsound},
      {"TRIMSOUND", fnTrimsound},
      {"SOUND", fnSound},
      {"PRESS", fnPress},
      {"CHANGE", fnChange},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
