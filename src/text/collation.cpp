#include "text/collation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>


#include "runtime/core/host.h"
#include "text/like_match.h"
#include "text/escaped_letters.h"
#include "text/string_functions.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

constexpr char kDefaultOrder[] =
    "\x20\xFD\xFE\xBE\x41\x61\xB0\xB2\xB4\x42\x62\x43\x63\xC0\xB6\xB5"
    "\xB7\x44\x64\xB8\x45\x65\xB9\xBD\xF4\xF5\x46\x66\x47\x67\xC1\xC2"
    "\x48\x68\xC3\xF8\x49\x69\xC5\xC6\xC7\x4A\x6A\x4B\x6B\xCA\x6C\xCF"
    "\xCB\xCC\xCE\x4C\xD0\x4D\x6D\x4E\x6E\xD1\x4F\x6F\xD2\xD3\xD4\xD5"
    "\xD6\x50\x70\xD7\x51\x71\xD8\x52\x72\x53\x73\xD9\xDD\x54\x74\xDE"
    "\xF0\x55\x75\xF1\xF2\xF3\x56\x76\x57\x77\x58\x78\xF9\x59\x79\x5A"
    "\x7A\xFA\xFC\xFB\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B"
    "\x8C\x8D\x8E\x8F\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B"
    "\x9C\x9D\x9E\x9F\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB"
    "\xAC\xAD\xAE\xAF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB"
    "\xEC\xED\xEE\xEF\xB1\xDF\xB3\xBB\xBC\xBF\xC4\xC8\xC9\xDA\xDB\xDC"
    "\xF6\xF7\xCD";

constexpr const char* kMessageTitle = "Lexmere error message";

using ByteMap = std::array<uchar, 256>;

struct Sequence {
  std::string text;
  uchar code;
};

struct Variant {
  uchar variant;
  uchar base;
  double weight;
};

// A prepared order string.
struct PreparedOrder {
  std::string source;  // the order string as given
  std::string order;   // codes for sequences, parentheses removed
  std::vector<Sequence> sequences;  // longer first where they share a prefix
  std::vector<Variant> variants;    // in definition order
  ByteMap positions{};
};

struct CollationState {
  PreparedOrder current;
  std::vector<std::string> list;  // the order list
  size_t index = 1;               // the list entry in use
  std::vector<std::string> configured;  // the configuration's orders, heading the list
};

ByteMap position_map(std::string_view order) {
  ByteMap map;
  std::array<bool, 256> seen{};
  for (int b = 0; b < 256; ++b) map[b] = static_cast<uchar>(b);
  for (size_t i = 0; i < order.size() && i < 255; ++i) {
    const uchar b = static_cast<uchar>(order[i]);
    if (!seen[b]) map[b] = static_cast<uchar>(i + 1);
    seen[b] = true;
  }
  return map;
}

PreparedOrder default_prepared() {
  PreparedOrder p;
  p.source = p.order = std::string(kDefaultOrder, sizeof kDefaultOrder - 1);
  p.positions = position_map(p.order);
  return p;
}

CollationState& state() {
  static CollationState s{default_prepared(), {}, 1};
  return s;
}

// The code of the n-th sequence (0-based), or -1 when the codes are used up.
int sequence_code(size_t n) {
  if (n < 27) return static_cast<int>(5 + n);
  if (n < 27 + 48) return static_cast<int>(128 + n - 27);
  if (n < 27 + 48 + 32) return static_cast<int>(224 + n - 27 - 48);
  return -1;
}
constexpr size_t kSequenceCodes = 27 + 48 + 32;

void refuse(const std::string& why) {
  xb::host().messageBox(why + "\nThe collation order in use is kept.", kMessageTitle, xb::Buttons::Ok,
                        xb::Icon::Error);
}

std::string_view ltrim(std::string_view s) {
  const size_t at = s.find_first_not_of(' ');
  return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(s, at, hit - at);
    out += to;
  }
  out.append(s, at, std::string::npos);
  return out;
}

bool prepare(std::string_view source, PreparedOrder& out) {
  PreparedOrder p;
  p.source.assign(source);
  std::string s(source);
  const size_t q1 = s.find('"'), q2 = s.rfind('"');
  if (q1 != std::string::npos && q2 > q1) s = s.substr(q1 + 1, q2 - q1 - 1);

  // Braced sequences, left to right, each replaced by its code.
  std::string coded;
  for (size_t i = 0; i < s.size();) {
    const size_t close = s[i] == '{' ? s.find('}', i + 1) : std::string::npos;
    if (close == std::string::npos || close == i + 1) {
      coded += s[i++];
      continue;
    }
    const int code = sequence_code(p.sequences.size());
    if (code < 0) {
      refuse("The collation order defines more letter sequences than keys have codes for (" +
             std::to_string(kSequenceCodes) + ").");
      return false;
    }
    // A letter that font 0 has no byte for is written as its escape, as a
    // UTF-8 order string gives it: the whole escape is the sequence.
    const bool escape = close == i + kEscapeSize - 1 && escape_at(std::string_view(s).substr(i));
    std::string text = escape ? s.substr(i, kEscapeSize) : s.substr(i + 1, close - i - 1);
    p.sequences.push_back({std::move(text), static_cast<uchar>(code)});
    coded += static_cast<char>(code);
    i = close + 1;
  }
  std::stable_sort(p.sequences.begin(), p.sequences.end(),
                   [](const Sequence& a, const Sequence& b) { return ltrim(a.text) > ltrim(b.text); });

  // Variant groups. The weight runs on over all groups; each "(" makes the
  // step ten times smaller and adds it, each ")" makes it larger again.
  int depth = 0;
  double step = 10, weight = 0;
  int base = -1;
  for (size_t i = 0; i < coded.size(); ++i) {
    const uchar c = static_cast<uchar>(coded[i]);
    if (c == '(') {
      ++depth;
      step /= 10;
      weight += step;
      if (i + 1 < coded.size() && coded[i + 1] != '(' && coded[i + 1] != ')') base = static_cast<uchar>(coded[++i]);
    } else if (c == ')') {
      if (depth > 0) {
        --depth;
        step *= 10;
      }
    } else if (depth > 0 && base >= 0) {
      weight += step;
      p.variants.push_back({c, static_cast<uchar>(base), weight});
    }
  }
  std::erase(coded, '(');
  std::erase(coded, ')');

  std::array<bool, 256> seen{};
  for (size_t i = 0; i < coded.size(); ++i) {
    const uchar b = static_cast<uchar>(coded[i]);
    if (!seen[b] && i >= 255) {
      refuse("The collation order lists more than 255 characters; a key byte holds positions up to 255.");
      return false;
    }
    seen[b] = true;
  }
  p.order = std::move(coded);
  p.positions = position_map(p.order);
  out = std::move(p);
  return true;
}

// Escapes of characters that font 0 has a byte for are that byte (and е
// with the diaeresis mark is ё); those of other characters become the
// letter they sort with, each adding 1 to the weight, so that "é" typed as
// an escape sorts after "e" and before "f" (and "cote" < "coté" < "côté");
// an escape the order lists itself keeps the place the order gives it.
std::string with_base_letters(std::string_view given, const std::vector<Sequence>& listed, double& weight) {
  const std::string text = with_font0_letters(given);
  if (text.find("{U+") == std::string::npos) return text;
  auto is_listed = [&](std::string_view escape) {
    return std::any_of(listed.begin(), listed.end(), [&](const Sequence& q) { return q.text == escape; });
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const std::string_view rest = std::string_view(text).substr(i);
    const char32_t code = escape_at(rest);
    std::string base = code && !is_listed(rest.substr(0, kEscapeSize)) ? base_letter(code) : std::string();
    if (base.empty()) {
      out += text[i++];
      continue;
    }
    out += base;
    weight += 1;
    i += kEscapeSize;
  }
  return out;
}

// A weight as the number of its digits, then the digits: byte comparison
// then agrees with the numbers (9 is "19", 10 is "210"), where the bare
// digits put 149 before 67. It is not mapped through the order, which may
// list digits out of their numeric order.
std::string weight_text(unsigned long long weight) {
  const std::string digits = std::to_string(weight);
  return static_cast<char>('0' + digits.size()) + digits;
}

}  // namespace

std::string_view default_order() { return {kDefaultOrder, sizeof kDefaultOrder - 1}; }

std::string ord(std::string_view text, std::string_view order) {
  const ByteMap map = position_map(order);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(map[static_cast<uchar>(c)]);
  return out;
}

bool set_order(std::string_view order_string) { return prepare(order_string, state().current); }

std::string order_key(std::string_view text) {
  if (text.empty()) return "\xFF\xFF";
  if (static_cast<uchar>(text[0]) < 0x08) return std::string(text);
  const PreparedOrder& p = state().current;

  double weight = 0;
  std::string s = with_base_letters(text, p.sequences, weight);
  for (const Sequence& q : p.sequences) s = replace_all(std::move(s), q.text, std::string(1, static_cast<char>(q.code)));
  s.erase(s.find_last_not_of(' ') + 1);
  s = extract(s, ext_seq(), ",");
  s = replace_all(replace_all(std::move(s), "\\I", ""), "\\i", "");

  if (s.empty()) s = " ";
  else if (!p.order.empty()) s += p.order[0];
  for (const Variant& v : p.variants)
    for (char& c : s)
      if (static_cast<uchar>(c) == v.variant) {
        c = static_cast<char>(v.base);
        weight += v.weight;
      }
  s += '\x01';
  for (char& c : s) c = static_cast<char>(p.positions[static_cast<uchar>(c)]);
  // Weights are sums of powers of ten; the guard keeps 0.1 + 0.2 + ... from
  // landing just below a whole number.
  s += weight_text(static_cast<unsigned long long>(std::floor(weight + 1e-6)));
  return s;
}

std::string order(const xb::Item& text, const xb::Item& selector) {
  CollationState& st = state();
  bool text_counts = text.isString();
  if (selector.isArray()) {
    for (const xb::Item& e : selector.elements())
      if (e.isString()) st.list.push_back(e.asString());
    if (!st.list.empty()) {
      st.index = 1;
      set_order(st.list.front());
    }
  } else if (selector.isString()) {
    if (selector.strLen() == 0) {
      const std::string again = st.current.source;
      set_order(again);
    } else if (text.isLogical()) {
      st.list.push_back(selector.asString());
      if (st.list.size() == 1) {
        st.index = 1;
        set_order(st.list.front());
      }
      text_counts = false;
    } else {
      set_order(selector.asString());
    }
  } else if (selector.isNumeric()) {
    const int64_t n = selector.asInt();
    if (n >= 1 && static_cast<size_t>(n) != st.index && static_cast<size_t>(n) <= st.list.size()) {
      st.index = static_cast<size_t>(n);
      set_order(st.list[st.index - 1]);
    }
  }
  return order_key(text_counts ? text.str() : std::string_view());
}

void configure_orders(const std::vector<std::string>& orders) {
  CollationState& st = state();
  if (orders == st.configured) return;
  const size_t before = std::min(st.configured.size(), st.list.size());
  std::vector<std::string> list = orders;
  list.insert(list.end(), st.list.begin() + static_cast<long>(before), st.list.end());
  st.list = std::move(list);
  st.configured = orders;
  st.index = 1;
  if (!st.list.empty())
    set_order(st.list.front());
  else
    st.current = default_prepared();
}

void reset_collation() { state() = CollationState{default_prepared(), {}, 1, {}}; }

}  // namespace lexmere::text
