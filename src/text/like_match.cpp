#include "text/like_match.h"

#include <array>
#include <vector>

#include <glib.h>

#include "runtime/core/memvar.h"
#include "text/escaped_letters.h"
#include "text/string_functions.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

bool is_selector(uchar b) { return b >= 1 && b <= 7; }

// A diacritic among the ignorables: a byte above 0x7F or one of ^ ~ _.
bool is_diacritic(std::string_view token) {
  if (token.size() != 1) return false;
  const uchar b = static_cast<uchar>(token[0]);
  return b > 0x7F || b == '^' || b == '~' || b == '_';
}

// Stressed and accented vowels of the legacy page beside the plain vowel
// they count as while the stress mark 0xC4 is ignorable: marked, plain.
constexpr uchar kAccentPairs[10][2] = {
    {0xC5, 'I'},  {0xB9, 'E'},  {0xB4, 0xB2}, {0xF3, 0xF2}, {0xD4, 0xD3},
    {0xF5, 0xF4}, {0xF1, 'U'},  {0xD2, 'O'},  {0xB0, 'A'},  {0xD6, 0xD5},
};

enum PublicList { kExtSeq, kGrExtSeq };

// The variable of a public list, looked up again only when variables have
// been made or dropped since.
const xb::MemvarObj* list_variable(PublicList which) {
  static uint64_t generation = ~uint64_t{0};
  static const xb::MemvarObj* variables[2] = {};
  if (generation != xb::memvar::generation()) {
    variables[kExtSeq] = xb::memvar::find("_EXTSEQ");
    variables[kGrExtSeq] = xb::memvar::find("GR_EXTSEQ");
    generation = xb::memvar::generation();
  }
  return variables[which];
}

// The value of a public list: a text as it is, an array's texts joined
// with ",".
std::string list_text(PublicList which) {
  const xb::MemvarObj* v = list_variable(which);
  if (!v) return {};
  if (v->value.isString()) return v->value.asString();
  std::string out;
  for (const xb::Item& e : v->value.elements()) {
    if (!e.isString()) continue;
    if (!out.empty()) out += ',';
    out += e.asString();
  }
  return out;
}

// Whether a public list still has the value a pattern was prepared with
// (without copying it in the common case of a text).
bool list_is(PublicList which, const std::string& value) {
  const xb::MemvarObj* v = list_variable(which);
  if (!v) return value.empty();
  if (v->value.isString()) return v->value.str() == value;
  return list_text(which) == value;
}

std::vector<std::string> tokens(std::string_view list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    if (end > at) out.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

constexpr uchar kCapitalE = 0x85, kCapitalYo = 0xF0, kSmallYo = 0xF1, kDictionaryYo = 0xB5;

// Case folding for matching: a-z and the legacy small Cyrillic letters to
// capitals (ё, and the dictionaries' ё, to Ё).
uchar fold_byte(uchar b) {
  if (b >= 'a' && b <= 'z') return static_cast<uchar>(b - 'a' + 'A');
  if (b >= 0xA0 && b <= 0xAF) return static_cast<uchar>(b - 0x20);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<uchar>(b - 0x50);
  if (b == kSmallYo || b == kDictionaryYo) return kCapitalYo;
  return b;
}

// The text of the letter an escape stands for as case- and
// diacritics-insensitive matching reads it: the letter it is built on,
// unless the pattern holds the letter itself (a diacritic typed must
// match); then, as any other escape, in capitals.
std::string folded_escape(char32_t code, std::string_view pattern) {
  const std::string capital = escape_of(g_unichar_toupper(code));
  if (pattern.find(capital) != std::string_view::npos) return capital;
  std::string base = base_letter(code);
  return base.empty() ? capital : base;
}

// The text as matching reads it: font 0's letters as its bytes (see
// with_font0_letters) and, when case and diacritics do not count, the
// other escapes folded (folded_escape); origin as with_font0_letters
// gives it (empty when the text is unchanged).
std::string matched_text(std::string_view text, bool insensitive, std::string_view pattern,
                         std::vector<size_t>& origin) {
  std::string t = with_font0_letters(text, &origin);
  if (!insensitive || t.find("{U+") == std::string::npos) return t;
  if (origin.empty())
    for (size_t i = 0; i <= t.size(); ++i) origin.push_back(i);
  std::string out;
  std::vector<size_t> from;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    const char32_t code = escape_at(std::string_view(t).substr(i));
    if (!code) {
      out += t[i];
      from.push_back(origin[i++]);
      continue;
    }
    for (char c : folded_escape(code, pattern)) {
      out += c;
      from.push_back(origin[i]);
    }
    i += kEscapeSize;
  }
  from.push_back(origin[t.size()]);
  origin = std::move(from);
  return out;
}

using ByteMap = std::array<uchar, 256>;

// Maps the bytes of font 0 and leaves the two-byte characters of font runs
// alone: their bytes are codes, not letters, and folding them would make
// them other characters.
void map_font0(std::string& s, const ByteMap& map) {
  uchar font = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const uchar b = static_cast<uchar>(s[i]);
    if (is_selector(b)) {
      font = b;
    } else if (font && b >= 0x80) {
      ++i;
    } else {
      font = 0;
      s[i] = static_cast<char>(map[b]);
    }
  }
}

// Whether byte b stands in s outside the two-byte characters of font runs
// (s in the one-selector-per-character form).
bool occurs_in_font0(std::string_view s, uchar b) {
  for (size_t i = 0; i < s.size(); ++i) {
    const uchar c = static_cast<uchar>(s[i]);
    if (is_selector(c)) i += 2;
    else if (c == b) return true;
  }
  return false;
}

// The last pattern and what its preparation gave.
struct PreparedPattern {
  bool valid = false;
  std::string source;
  std::string ext_text, gr_text;  // the lists it was prepared with
  std::string prepared;            // what SAT looks for
  std::string given;               // CVTRAN of the pattern, folded (font-coded only)
  bool font_coded = false;
  bool has_gr = false;             // holds a GR_EXTSEQ character
  bool list_empty = true;
  LikeSettings settings;           // wildcards, run stop and case it was prepared under
  ScanOptions wild_options;        // SAT with wildcards
  ScanOptions plain_options;       // SAT without
  ByteSet end_skip{};              // list bytes the end moves over
  ByteMap text_map{};              // folding and accent pairs for font 0 of the text
};

PreparedPattern g_cache;

void prepare(PreparedPattern& c, std::string_view pattern, const LikeSettings& st, std::string ext,
             std::string gr) {
  c.source.assign(pattern);
  c.settings = st;
  c.ext_text = std::move(ext);
  c.gr_text = std::move(gr);
  c.has_gr = false;
  c.given.clear();

  std::vector<std::string> list = tokens(c.ext_text);
  std::string p = with_font0_letters(pattern);
  if (p.find('\\') != std::string::npos) {
    p = destyle(p);
    p.erase(p.find_last_not_of(' ') + 1);
  }
  if (st.case_insensitive)
    for (size_t at = 0; (at = p.find("{U+", at)) != std::string::npos; ++at)
      if (const char32_t code = escape_at(std::string_view(p).substr(at)))
        p.replace(at, kEscapeSize, escape_of(g_unichar_toupper(code)));
  c.font_coded = has_selector(p);
  if (c.font_coded) p = cvtran(p);

  if (st.case_insensitive) {
    if (c.font_coded)
      for (const std::string& g : tokens(c.gr_text))
        if (p.find(g) != std::string::npos) c.has_gr = true;
    std::erase_if(list, [&](const std::string& t) {
      return is_diacritic(t) && (c.font_coded ? occurs_in_font0(p, static_cast<uchar>(t[0]))
                                              : p.find(t[0]) != std::string::npos);
    });
  }

  ByteMap fold;
  for (int b = 0; b < 256; ++b) fold[b] = st.case_insensitive ? fold_byte(static_cast<uchar>(b)) : static_cast<uchar>(b);
  if (c.font_coded) {
    c.given = p;
    map_font0(c.given, fold);
    p = cvdetran(p);
    map_font0(p, fold);
    if (!p.empty() && is_selector(static_cast<uchar>(p[0]))) p.erase(0, 1);
  } else {
    map_font0(p, fold);
  }
  c.prepared = std::move(p);

  c.list_empty = list.empty();
  std::string joined, bytes;
  for (const std::string& t : list) {
    if (!joined.empty()) joined += ',';
    joined += t;
    bytes += t;
  }
  const std::string ignorables = st.case_insensitive ? (list.empty() ? std::string("\x01") : joined + ",\x01") : "\x01";
  c.wild_options = sat_options(ignorables, st.many, st.one, st.run_stop);
  c.plain_options = sat_options(ignorables);
  c.end_skip = byte_set(bytes);

  c.text_map = fold;
  // ё counts as е unless the pattern holds ё itself.
  if (st.case_insensitive && c.prepared.find(static_cast<char>(kCapitalYo)) == std::string::npos)
    for (uchar yo : {kCapitalYo, kSmallYo, kDictionaryYo}) c.text_map[yo] = kCapitalE;
  if (st.case_insensitive && !c.font_coded) {
    bool stress_ignorable = false;
    for (const std::string& t : list) stress_ignorable |= t == "\xC4";
    if (stress_ignorable)
      for (const auto& pair : kAccentPairs) {
        const char marked = static_cast<char>(pair[0]), plain = static_cast<char>(pair[1]);
        if (c.prepared.find(plain) != std::string::npos && c.prepared.find(marked) == std::string::npos)
          c.text_map[pair[0]] = pair[1];
      }
  }
  c.valid = true;
}

const PreparedPattern& prepared_pattern(std::string_view pattern) {
  const LikeSettings& st = like_settings();
  PreparedPattern& c = g_cache;
  if (!c.valid || c.source != pattern || c.settings.case_insensitive != st.case_insensitive ||
      c.settings.many != st.many || c.settings.one != st.one || c.settings.run_stop != st.run_stop ||
      !list_is(kExtSeq, c.ext_text) || !list_is(kGrExtSeq, c.gr_text))
    prepare(c, pattern, st, list_text(kExtSeq), list_text(kGrExtSeq));
  return c;
}

}  // namespace

LikeSettings& like_settings() {
  static LikeSettings s;
  return s;
}

void set_like(std::string_view one, std::string_view many, int run_stop) {
  LikeSettings& s = like_settings();
  if (!one.empty()) s.one = static_cast<uchar>(one[0]);
  if (!many.empty()) s.many = static_cast<uchar>(many[0]);
  s.run_stop = run_stop;
  set_alike(one, many);
}

bool has_wild(std::string_view text) {
  const LikeSettings& s = like_settings();
  return text.find(static_cast<char>(s.one)) != std::string_view::npos ||
         text.find(static_cast<char>(s.many)) != std::string_view::npos;
}

ScanMatch alike(std::string_view pattern, std::string_view text, std::optional<bool> wildcards) {
  const bool wild = wildcards.value_or(has_wild(pattern));
  const PreparedPattern& c = prepared_pattern(pattern);
  if (c.prepared.empty()) return {};

  static std::string t;  // the text as matched; kept to reuse its buffer
  static std::vector<size_t> origin;
  t = matched_text(text, c.settings.case_insensitive, c.prepared, origin);
  if (c.settings.case_insensitive) map_font0(t, c.text_map);
  // A font-coded pattern must stand in the text as it is, two-byte
  // characters whole, whichever form the font runs are written in.
  if (c.font_coded) {
    std::string hay = cvtran(t);
    std::erase(hay, '\0');
    if (hay.find(c.given) == std::string::npos) return {};
  }
  if (c.settings.case_insensitive && !c.has_gr && !c.gr_text.empty()) t = extr_dbcs(t, c.gr_text);

  ScanMatch m;
  if (!wild && c.list_empty && !sat_mode()) {
    const size_t at = t.find(c.prepared);
    if (at != std::string::npos)
      m = {static_cast<long>(at + 1), static_cast<long>(at + c.prepared.size())};
  } else {
    ScanOptions& o = wild ? g_cache.wild_options : g_cache.plain_options;
    o.whole_word = sat_mode();
    m = wild_scan(c.prepared, t, o);
  }
  if (m.start == 0) return {};
  while (static_cast<size_t>(m.end) < t.size() && c.end_skip[static_cast<uchar>(t[m.end])]) ++m.end;
  // Positions count in the text as given, where a letter may be an escape.
  if (origin.size() == t.size() + 1)
    m = {static_cast<long>(origin[static_cast<size_t>(m.start - 1)] + 1), static_cast<long>(origin[static_cast<size_t>(m.end)])};
  return m;
}

long wordlike(std::string_view pattern, std::string_view text) {
  const ByteSet skip = [] {
    ByteSet s = byte_set(list_text(kExtSeq));
    s[','] = false;
    return s;
  }();
  std::string_view rest = text;
  while (true) {
    const ScanMatch m = alike(pattern, rest);
    if (m.start == 0) return 0;
    const size_t first = static_cast<size_t>(m.start - 1);
    size_t after = static_cast<size_t>(m.end);
    while (after < rest.size() && skip[static_cast<uchar>(rest[after])]) ++after;
    const bool letter_before = first > 0 && is_letter(rest.substr(first - 1, 1));
    const bool letter_after = after < rest.size() && is_letter(rest.substr(after, 1));
    if (!letter_before && !letter_after) return m.start;
    rest = rest.substr(static_cast<size_t>(m.end));
  }
}

std::string curcase(std::string_view text) {
  std::string out = extract(text, list_text(kExtSeq), ",");
  return like_settings().case_insensitive ? lxupper(out) : out;
}

std::string ext_seq() { return list_text(kExtSeq); }
std::string gr_ext_seq() { return list_text(kGrExtSeq); }

void fill_gr_seq(std::string_view list) { xb::memvar::declarePublic("GR_EXTSEQ")->value = xb::str(std::string(list)); }

}  // namespace lexmere::text
