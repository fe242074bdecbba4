/*
 * Converts between lxm text and Unicode. lxm bytes carry font selectors 1 to 7, two-byte
 * characters inside font runs, names from the loaded tables, "{U+XXXX}" escapes, and
 * multi-character entries that expand to other text. Decoding goes through an lxm_iter, which
 * lxm_iter_next steps one code point at a time, alternating between the main text and a pending
 * expansion; lxm_to_utf8 and lxm_to_ucs2 drive it to the end. Encoding goes through
 * append_unichar, which uses the thread-local scope between lxm_convert_begin and lxm_convert_end
 * to hold back names that must follow the next character. encoding_apply_pairs rewrites plain
 * stretches with the replacement pairs.
 */
#include "text/lxm_codec.h"

#include <algorithm>
#include <cstring>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/encoding_state.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

bool is_selector(uchar b) { return b >= 1 && b <= 7; }
// Plain ASCII that no name and no multi-character entry starts with: the
// byte is its own character, in font 0.
bool reads_as_itself(const EncodingState& st, uchar b) {
  // 0x7F and '{' are excluded because the decoder reads them as a font-run end and an escape
  // start.
  return b >= 0x20 && b < 0x7F && b != '{' && !st.name_lengths[b] && !st.multi_lengths[b];
}
bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Only uppercase hex counts, so "{U+00e9}" is not an escape.
int upper_hex(uchar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of an escape "{U+XXXX}" at p, 0 when there is none.
char32_t read_escape(const uchar* p, const uchar* end) {
  // All eight bytes must be present. A value of 0, as in "{U+0000}", cannot be told from no escape
  // and is treated as none.
  if (end - p < 8 || p[0] != '{' || p[1] != 'U' || p[2] != '+' || p[7] != '}') return 0;
  char32_t v = 0;
  for (int i = 3; i < 7; ++i) {
    int d = upper_hex(p[i]);
    if (d < 0) return 0;
    v = v * 16 + static_cast<char32_t>(d);
  }
  return v;
}

void append_escape_unit(std::string& out, char32_t unit) {
  static const char digits[] = "0123456789ABCDEF";
  out += "{U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
  out += '}';
}

// Characters above U+FFFF are kept as a surrogate pair of escapes.
void append_escape(std::string& out, char32_t code) {
  // For example, U+1F600 becomes 0xF600 after the subtraction, which gives "{U+D83D}{U+DE00}".
  if (code > 0xFFFF) {
    code -= 0x10000;
    append_escape_unit(out, 0xD800 + (code >> 10));
    append_escape_unit(out, 0xDC00 + (code & 0x3FF));
  } else {
    append_escape_unit(out, code);
  }
}

// Per-thread state of one encoding pass: whether a pass is open, and whether unencodable
// characters are dropped instead of escaped.
struct ConvertScope {
  bool open = false;
  bool no_escape = false;
  std::string pending;  // remaining bytes of deferred names
};
thread_local ConvertScope t_scope;

// Looks a name up from p, longest first, trying the lengths in `mask`
// (bit L-1 for length L) up to max_len bytes.
std::optional<symbol_hit> longest_name(const uchar* p, size_t max_len, size_t* matched) {
  const EncodingState& st = encoding_state();
  // Lengths are tried from the longest set bit down; mask 0b1010 has clz 28, so length 4 comes
  // first, then 2. max_len caps the lengths, so no lookup reads past the bytes available.
  uint32_t mask = st.name_lengths[p[0]];
  if (max_len < 32) mask &= (1u << max_len) - 1;
  while (mask) {
    size_t len = 32 - static_cast<size_t>(__builtin_clz(mask));
    mask &= ~(1u << (len - 1));
    // Length 1 uses the per-byte table, where a code of 0 means no name.
    if (len == 1) {
      const symbol_hit& h = st.single_names[p[0]];
      if (h.code) {
        *matched = 1;
        return h;
      }
      continue;
    }
    auto it = st.names.find(std::string_view(reinterpret_cast<const char*>(p), len));
    if (it != st.names.end()) {
      *matched = len;
      return it->second;
    }
  }
  return std::nullopt;
}

// Multi-character entry at p in the main text: the key is the text, with the
// current font's selector in front inside a font run. Returns the entry and
// the number of text bytes it covers.
const multi_char_entry* match_multi_char(const uchar* p, const uchar* end, int font, size_t* covered) {
  const EncodingState& st = encoding_state();
  if (st.multi.empty()) return nullptr;
  // Inside a font run, the selector is the key's first byte. With font 2 and text "ab", the keys
  // tried are "\x02ab" and then "\x02a", each only when its length bit is set.
  const size_t prefix = font != 0 && !is_selector(*p) ? 1 : 0;
  const uchar first = prefix ? static_cast<uchar>(font) : *p;
  uint64_t mask = st.multi_lengths[first];
  if (!mask) return nullptr;
  char key[kMultiCharNameMax + 1];
  size_t avail = static_cast<size_t>(end - p) + prefix;
  size_t max_len = std::min({avail, st.multi_max, kMultiCharNameMax});
  if (prefix) key[0] = static_cast<char>(font);
  std::memcpy(key + prefix, p, max_len - prefix);
  // A key must cover at least one byte of the text, or nothing would advance.
  for (size_t len = max_len; len > prefix; --len) {
    if (!(mask & (uint64_t{1} << (len - 1)))) continue;
    auto it = st.multi_index.find(std::string_view(key, len));
    if (it != st.multi_index.end()) {
      *covered = len - prefix;
      return &st.multi[it->second];
    }
  }
  return nullptr;
}

// The font after walking bytes of a matched name.
int font_after(const uchar* p, size_t n, int font) {
  for (size_t i = 0; i < n; ++i) {
    uchar b = p[i];
    if (is_selector(b))
      font = b;
    else if (b < 0x80)
      font = 0;
    else if (font != 0)
      ++i;  // second byte of a two-byte character
  }
  return font;
}

char32_t next_utf8(lxm_iter& it) {
  // A NUL byte decodes as 0 and so also ends the walk. An invalid byte costs one byte and yields
  // the replacement.
  if (it.pos >= it.end) return 0;
  if (auto c = utf8_decode(it.pos, it.end)) {
    it.pos += c->length;
    return c->code;
  }
  ++it.pos;
  return it.replacement;
}

}  // namespace

// ---- UTF-8 ----

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Requires p < end. Rejects overlong forms (lead bytes 0xC0 and 0xC1, short three- and four-byte
// values), surrogates, values above U+10FFFF, truncated sequences and bad continuation bytes.
std::optional<utf8_char> utf8_decode(const unsigned char* p, const unsigned char* end) {
  const uchar b = p[0];
  if (b < 0x80) return utf8_char{b, 1};
  int len;
  char32_t c;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    c = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (end - p < len) return std::nullopt;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)))
    return std::nullopt;
  return utf8_char{c, len};
}

// ---- decoding ----

lxm_iter lxm_iter_new(std::string_view text, bool raw, char32_t replacement) {
  lxm_iter it;
  it.raw = raw;
  // A 0 would read as the end of text, so it falls back to '?'.
  it.replacement = replacement ? replacement : U'?';
  lxm_iter_reset(it, text);
  return it;
}

void lxm_iter_reset(lxm_iter& it, std::string_view text) {
  const uchar* p = reinterpret_cast<const uchar*>(text.data());
  // The text ends at its first NUL. raw, replacement and the UTF-8 flag are left as they are.
  const void* nul = text.empty() ? nullptr : std::memchr(p, 0, text.size());
  it.pos = p;
  it.end = nul ? static_cast<const uchar*>(nul) : p + text.size();
  it.expansion = {};
  it.expansion_pos = 0;
  it.expansion_pending = false;
  it.font = 0;
  it.expansion_font = 0;
  it.char_font = 0;
  it.unrecognised = nullptr;
  it.unrecognised_len = 0;
}

void lxm_iter_set_utf8(lxm_iter& it, std::ptrdiff_t length) {
  it.utf8 = true;
  // A negative length, or one longer than the rest, keeps the current end, so the NUL bound still
  // holds.
  if (length >= 0 && length < it.end - it.pos) it.end = it.pos + length;
}

char32_t lxm_iter_next(lxm_iter& it) {
  it.char_font = 0;
  it.unrecognised = nullptr;
  it.unrecognised_len = 0;
  if (it.utf8) return next_utf8(it);

  // Plain ASCII that no name and no multi-character entry starts with, the
  // common case, reads as itself (and ends any font run).
  if (!it.expansion_pending && it.pos < it.end && reads_as_itself(encoding_state(), *it.pos)) {
    it.font = 0;
    return *it.pos++;
  }

  for (;;) {
    // Each pass reads either the pending expansion, whose font starts at 0, or the main text. An
    // exhausted expansion, or a NUL inside it, hands control back to the main text.
    const bool in_expansion = it.expansion_pending;
    const uchar* p;
    const uchar* end;
    int* font;
    if (in_expansion) {
      const uchar* base = reinterpret_cast<const uchar*>(it.expansion.data());
      p = base + it.expansion_pos;
      end = base + it.expansion.size();
      font = &it.expansion_font;
      if (p >= end || *p == 0) {
        it.expansion_pending = false;
        continue;
      }
    } else {
      p = it.pos;
      end = it.end;
      font = &it.font;
      if (p >= end) return 0;
    }
    auto advance = [&](size_t n) {
      if (in_expansion)
        it.expansion_pos += n;
      else
        it.pos += n;
    };

    const uchar b = *p;
    // Outside raw mode, selectors and 0x7F are consumed as font changes and yield no character.
    if (!it.raw) {
      if (is_selector(b)) {
        *font = b;
        advance(1);
        continue;
      }
      if (b == 0x7F) {
        *font = 0;
        advance(1);
        continue;
      }
      if (b < 0x80) *font = 0;  // an ASCII byte ends a font run
    }

    // Multi-character entries match only in the main text, so an expansion is never expanded
    // again. An empty value consumes its bytes and yields nothing.
    if (!in_expansion) {
      size_t covered = 0;
      if (const multi_char_entry* m = match_multi_char(p, end, *font, &covered)) {
        if (!it.raw) *font = font_after(p, covered, *font);
        advance(covered);
        it.expansion = m->value;
        it.expansion_pos = 0;
        it.expansion_font = 0;
        it.expansion_pending = !m->value.empty();
        continue;
      }
    }

    const size_t avail = static_cast<size_t>(end - p);
    // A high byte in a font run starts a two-byte character. Codes from 0xA141 up, such as bytes
    // B0 A1 giving 0xB0A1, go to that font's CJK table, and char_font becomes the owning font, or
    // 0 when there is none.
    if (!it.raw && b >= 0x80 && *font >= 1) {
      const int n = *font;
      if (avail >= 2) {
        const unsigned code = (unsigned{b} << 8) | p[1];
        if (code >= 0xA141) {
          advance(2);
          const int owner = encoding_cjk_mode_font(n);
          it.char_font = owner < 0 ? 0 : owner;
          return lxm_dbcs_to_unichar(code, n);
        }
      }
      // Symbol key: the selector and up to four bytes; in the one-selector-
      // per-character form the repeated selector is left out of the key.
      uchar key[5] = {static_cast<uchar>(n)};
      // The per-character form looks like "81 40 02 41" after selector 2. The key becomes 02 81 40
      // 41, and a three-byte name match then also steps over the repeated 02, for four text bytes
      // in all.
      const bool per_char = avail >= 3 && p[2] == n;
      size_t key_bytes;
      if (per_char) {
        key[1] = p[0];
        key[2] = p[1];
        key_bytes = 2;
        for (size_t i = 3; i < avail && key_bytes < 4; ++i) key[++key_bytes] = p[i];
      } else {
        key_bytes = std::min<size_t>(avail, 4);
        std::memcpy(key + 1, p, key_bytes);
      }
      size_t matched = 0;
      // matched counts the selector, so at least one text byte must match.
      if (auto hit = longest_name(key, key_bytes + 1, &matched); hit && matched >= 2) {
        const size_t len = matched - 1;
        advance(len + (len > 2 && per_char ? 1 : 0));
        it.char_font = hit->font;
        return hit->code;
      }
      // When no name matches, up to two bytes are recorded in unrecognised for the caller and
      // replaced.
      it.unrecognised = p;
      it.unrecognised_len = std::min<size_t>(avail, 2);
      advance(it.unrecognised_len);
      return it.replacement;
    }

    if (!it.raw) {
      if (b == '{') {
        if (char32_t v = read_escape(p, end)) {
          // A high-surrogate escape combines with a following low one: "{U+D83D}{U+DE00}" gives
          // U+1F600 and consumes 16 bytes. A lone surrogate is returned as it is.
          if (is_high_surrogate(v)) {
            char32_t low = read_escape(p + 8, end);
            if (is_low_surrogate(low)) {
              advance(16);
              return 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            }
          }
          advance(8);
          return v;
        }
      }
      if ((b >= 0x12 && b <= 0x15) || b == 0x1E || b == 0x1F) {
        advance(1);
        return b;
      }
    }
    // In raw mode a selector byte can match only a one-byte name; otherwise names are tried up to
    // seven bytes.
    const size_t max_len = it.raw && is_selector(b) ? 1 : std::min<size_t>(avail, 7);
    if (encoding_state().name_lengths[b] == 1) {  // only a one-byte name can start here
      const symbol_hit& h = encoding_state().single_names[b];
      advance(1);
      it.char_font = h.font;
      return h.code ? h.code : b;
    }
    size_t matched = 0;
    if (auto hit = longest_name(p, max_len, &matched)) {
      advance(matched);
      it.char_font = hit->font;
      return hit->code;
    }
    advance(1);
    return b;
  }
}

void lxm_iter_skip_character(lxm_iter& it) {
  // Reading one character and then dropping the pending expansion makes a whole multi-character
  // entry count as one skipped character.
  lxm_iter_next(it);
  it.expansion_pending = false;
}

bool lxm_reads_as_itself(std::string_view text) {
  const EncodingState& st = encoding_state();
  for (char c : text)
    if (!reads_as_itself(st, static_cast<uchar>(c))) return false;
  return true;
}

std::string lxm_to_utf8(std::string_view text, bool raw) {
  // Written through a pointer into a buffer that grows by doubling: a
  // character takes at most four bytes.
  std::string out(text.size() + text.size() / 2 + 8, '\0');
  char* p = out.data();
  // limit keeps four bytes spare. room(n) regrows to double the size, or to the bytes used plus n
  // plus eight, whichever is larger, and then re-derives p and limit from the new buffer.
  char* limit = p + out.size() - 4;
  auto room = [&](size_t n) {
    if (p + n <= limit) return;
    const size_t used = static_cast<size_t>(p - out.data());
    out.resize(std::max(out.size() * 2, used + n + 8));
    p = out.data() + used;
    limit = out.data() + out.size() - 4;
  };
  const EncodingState& st = encoding_state();
  lxm_iter it = lxm_iter_new(text, raw);
  for (;;) {
    // A run of bytes that read as themselves is copied whole.
    if (!it.expansion_pending) {
      const uchar* run = it.pos;
      while (run < it.end && reads_as_itself(st, *run)) ++run;
      if (run != it.pos) {
        const auto n = static_cast<size_t>(run - it.pos);
        room(n);
        std::memcpy(p, it.pos, n);
        p += n;
        it.pos = run;
        // Bytes that read as themselves are ASCII, which ends any font run, so this matches what
        // lxm_iter_next would have left.
        it.font = 0;
      }
    }
    char32_t c = lxm_iter_next(it);
    // 0 marks the end of text. The replacement is never 0, so a bad byte cannot stop the loop
    // early.
    if (!c) break;
    room(4);
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    // A lone surrogate, such as an unpaired "{U+D800}" escape, becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::u16string lxm_to_ucs2(std::string_view text, bool raw) {
  std::u16string out;
  out.reserve(text.size());
  lxm_iter it = lxm_iter_new(text, raw);
  while (char32_t c = lxm_iter_next(it)) {
    if (c > 0xFFFF) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::optional<std::u16string> utf8_to_ucs2le_fast(const char* str, std::ptrdiff_t length) {
  // A null str returns nullopt through the glib check. A negative length means the text runs to
  // its NUL.
  g_return_val_if_fail(str != NULL, std::nullopt);
  const uchar* p = reinterpret_cast<const uchar*>(str);
  const uchar* end = p + (length < 0 ? std::strlen(str) : static_cast<size_t>(length));
  std::u16string out;
  out.reserve(static_cast<size_t>(end - p));
  while (p < end) {
    char32_t c = 0xFFFD;
    // An invalid byte becomes U+FFFD and costs one byte. With an explicit length, NUL bytes are
    // kept as 0 units.
    if (auto d = utf8_decode(p, end)) {
      c = d->code;
      p += d->length;
    } else {
      ++p;
    }
    if (c > 0xFFFF) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// ---- encoding ----

void lxm_convert_begin(bool no_escape) {
  t_scope.open = true;
  t_scope.no_escape = no_escape;
  t_scope.pending.clear();
}

// Resets to defaults and drops any deferred bytes not yet written.
void lxm_convert_end() { t_scope = ConvertScope{}; }

namespace {

void append_symbol_name(std::string& out, char32_t code, int font, int selector) {
  // Font -1 with a code above 0xFF writes the selector and the code's two bytes directly, so
  // 0x8140 with selector 3 gives 03 81 40. Above U+FFFF it writes an escape, or nothing when
  // escapes are off.
  if (font == -1 && code > 0xFF) {
    if (code > 0xFFFF) {
      if (!t_scope.no_escape) append_escape(out, code);
      return;
    }
    out += static_cast<char>(selector);
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return;
  }
  if (font == -1) font = 0;
  // Space is itself in every font, and 0x21 to 0x7D only in font 0; other codes go through the
  // symbol table.
  if (code == 0x20 || (font == 0 && code >= 0x21 && code <= 0x7D)) {
    out += static_cast<char>(code);
    return;
  }
  if (const encoding_symbol* s = encoding_find_symbol(code, font)) {
    out += s->name;
    return;
  }
  // With escapes off, an unnamed code keeps only bytes up to 0x20; anything else is dropped.
  if (t_scope.no_escape) {
    if (code <= 0x20) out += static_cast<char>(code);
    return;
  }
  // Unnamed codes above 0x7F become escapes. Lower ones, such as '~' or a code in another font,
  // are written as the byte.
  if (code > 0x7F)
    append_escape(out, code);
  else
    out += static_cast<char>(code);
}

// Appends the text of one character (nothing for a deferred name, whose
// bytes wait for the next character).
void append_unichar(std::string& out, char32_t code, int font, int previous_selector) {
  // CJK characters skip the name tables. mode starts at 1 and comes back as the selector to write,
  // so mode 1 with dbcs 0xB0A1 gives 01 B0 A1.
  if (font != -1 && encoding_is_cjk(code)) {
    int mode = 1;
    unsigned dbcs = encoding_unichar_to_dbcs(code, font, &mode);
    // Mode 0 has no selector byte (0 ends the text): such a code is escaped.
    if (dbcs && is_selector(static_cast<uchar>(mode))) {
      out += static_cast<char>(mode);
      out += static_cast<char>(dbcs >> 8);
      out += static_cast<char>(dbcs & 0xFF);
    } else if (!t_scope.no_escape) {
      append_escape(out, code);
    }
    return;
  }
  const size_t start = out.size();
  // A font of -1 arrives here as 0, so append_symbol_name's direct selector form is reached only
  // through encoding_symbol_name.
  append_symbol_name(out, code, std::max(font, 0), previous_selector);
  // Without an open scope, a name starting with 0x11 is written whole, 0x11 included.
  if (!t_scope.open) return;
  // A name starting with 0x11 is deferred: its other bytes wait in pending and follow the next
  // character's text, so "\x11x" before "a" yields "ax". Several deferred names queue up in order.
  if (out.size() > start && out[start] == '\x11') {
    t_scope.pending.append(out, start + 1, std::string::npos);
    out.resize(start);
  } else if (!t_scope.pending.empty()) {
    out += t_scope.pending;
    t_scope.pending.clear();
  }
}

}  // namespace

std::string encoding_symbol_name(char32_t code, int font, int selector) {
  std::string out;
  append_symbol_name(out, code, font, selector);
  return out;
}

std::string lxm_from_unichar(char32_t code, int font, int previous_selector) {
  std::string out;
  append_unichar(out, code, font, previous_selector);
  return out;
}

unsigned encoding_char_code(char32_t code, int font, int selector) {
  // The code is 14 bits, made of the low seven bits of each byte: dbcs 0xB0A1 gives (0x30 << 7) |
  // 0x21 = 0x1821.
  if (font != -1 && encoding_is_cjk(code)) {
    unsigned dbcs = encoding_unichar_to_dbcs(code, font);
    if (dbcs) return (((dbcs >> 8) & 0x7F) << 7) | (dbcs & 0x7F);
  }
  std::string name = encoding_symbol_name(code, font, selector);
  // A one-byte name is its own code, and no name or a single escape gives 0. Otherwise the last
  // two bytes are packed like a dbcs pair.
  if (name.size() == 1) return static_cast<uchar>(name[0]);
  if (name.size() < 2 || (name.size() == 8 && name[0] == '{')) return 0;
  const uchar high = static_cast<uchar>(name[name.size() - 2]), low = static_cast<uchar>(name.back());
  return ((high & 0x7Fu) << 7) | (low & 0x7Fu);
}

void utf8_to_lxm(std::string_view utf8, std::string& out) {
  // The caller's scope is saved and restored, so this conversion can run inside another open one
  // without touching its pending bytes.
  const ConvertScope outer = t_scope;
  lxm_convert_begin(false);
  const uchar* p = reinterpret_cast<const uchar*>(utf8.data());
  const uchar* end = p + utf8.size();
  bool previous_had_selector = false;
  while (p < end) {
    // A run of printable ASCII stands for itself.
    if (*p >= 0x20 && *p <= 0x7D && t_scope.pending.empty()) {
      const uchar* run = p;
      while (p < end && *p >= 0x20 && *p <= 0x7D) ++p;
      out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
      previous_had_selector = false;
      continue;
    }
    char32_t c = 0xFFFD;
    if (auto d = utf8_decode(p, end)) {
      c = d->code;
      p += d->length;
    } else {
      ++p;
    }
    if (c == 0) break;  // the text ends at its NUL
    const size_t start = out.size();
    append_unichar(out, c, encoding_is_cjk(c) ? 1 : 0, 0);
    if (out.size() == start) continue;  // deferred
    const uchar first = static_cast<uchar>(out[start]);
    // After a character written with a selector, a leading high byte would be read as part of that
    // font run, so 0x7F ends the run first.
    if (previous_had_selector && first >= 0x80) out.insert(start, 1, '\x7F');
    previous_had_selector = is_selector(first);
  }
  // A deferred name with no character after it still belongs to the text.
  out += t_scope.pending;
  t_scope = outer;
}

std::string utf8_to_lxm_new(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  utf8_to_lxm(utf8, out);
  return out;
}

// ---- replacement pairs ----

std::string encoding_apply_pairs(std::string_view text) {
  // Pairs apply only to stretches outside font runs, bounded by selectors and 0x7F; two-byte
  // characters in font runs are copied untouched.
  const std::vector<replacement_pair>& pairs = encoding_replacement_pairs();
  if (pairs.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // A stretch changed by a pair lives in one of these; the next pair that
  // occurs writes into the other.
  std::string made[2];
  int font = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto byte = [&](size_t k) { return static_cast<uchar>(text[k]); };
  while (i < n) {
    const uchar b = byte(i);
    if (is_selector(b)) {
      // A selector that repeats the current font before a high byte is dropped, so 02 81 40 02 82
      // 41 becomes 02 81 40 82 41. 0x7F is kept only when it ends a run.
      if (!(b == font && i + 1 < n && byte(i + 1) >= 0x80)) out += static_cast<char>(b);
      font = b;
      ++i;
    } else if (b == 0x7F) {
      if (font != 0) out += '\x7F';
      font = 0;
      ++i;
    } else if (font != 0 && b >= 0x80) {
      const size_t len = std::min<size_t>(2, n - i);
      out.append(text.substr(i, len));
      i += len;
    } else {
      font = 0;
      size_t j = i;
      while (j < n && !is_selector(byte(j)) && byte(j) != 0x7F) ++j;
      // Each pair applies to what the pairs before it made; a pair that
      // does not occur costs one search and no copy.
      std::string_view stretch = text.substr(i, j - i);
      for (const replacement_pair& pr : pairs) {
        if (pr.from.empty()) continue;
        size_t hit = stretch.find(pr.from);
        if (hit == std::string_view::npos) continue;
        // Writes into whichever buffer stretch does not point into. For "ab" with pairs a-to-b
        // then b-to-c, made[0] gets "bb" and made[1] gets "cc".
        std::string& next = stretch.data() == made[0].data() ? made[1] : made[0];
        next.clear();
        size_t at = 0;
        // Occurrences are replaced left to right without overlap, so "aaa" with the pair "aa" to
        // "x" gives "xa".
        for (; hit != std::string_view::npos; at = hit + pr.from.size(), hit = stretch.find(pr.from, at))
          next.append(stretch.substr(at, hit - at)).append(pr.to);
        next.append(stretch.substr(at));
        stretch = next;
      }
      out += stretch;
      i = j;
    }
  }
  return out;
}

}  // namespace lexmere::text
