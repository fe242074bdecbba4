/*
 * Turns field values into the text the exports write: text is escaped, right-trimmed and cleared
 * of NUL bytes before conversion to UTF-8, dates become yyyy-mm-dd, quoting doubles the quote, and
 * UTF-16 units become UTF-8. The buffer form of utf8_value skips all work for values the codec
 * reads as themselves, so its result views either the caller's value or the caller's buffer and
 * stays valid only while that one lives unchanged.
 */
#include "procs/export_values.h"

#include "text/value_text.h"

#include <cstdio>

#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"
#include "text/lxm_codec.h"
#include "text/string_functions.h"

namespace lexmere::procs {

std::string escape_ascii_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '^': out += "{U+005E}"; break;
      case '_': out += "{U+005F}"; break;
      case '~': out += "{U+007E}"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {
std::string_view without_right_blanks(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}
}  // namespace

std::string trim_right_blanks(std::string_view text) { return std::string(without_right_blanks(text)); }

std::string trim_blanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : trim_right_blanks(text.substr(first));
}

void replace_nul_bytes(std::string& text) {
  for (char& c : text)
    if (c == '\0') c = ' ';
}

std::string prepared_text(std::string_view value, const TextOptions& options) {
  std::string text = options.remove_tags ? text::without_markup(value) : std::string(value);
  if (options.escape_marks) text = escape_ascii_marks(text);
  text = trim_right_blanks(text);
  replace_nul_bytes(text);
  return text;
}

std::string utf8_value(std::string_view value, const TextOptions& options) {
  std::string buffer;
  std::string_view text = utf8_value(value, options, buffer);
  // A view into buffer means the converted text is the answer; otherwise the view points into
  // value and is copied out.
  if (text.data() == buffer.data()) return buffer;
  return std::string(text);
}

std::string_view utf8_value(std::string_view value, const TextOptions& options, std::string& buffer) {
  // The shortcut applies only when neither option asks for a change; escaping or tag removal
  // always takes the full pipeline.
  if (!options.remove_tags && !options.escape_marks) {
    std::string_view trimmed = without_right_blanks(value);
    // Most values are plain ASCII without NUL bytes: the text itself.
    if (text::lxm_reads_as_itself(trimmed)) return trimmed;
  }
  buffer = text::lxm_to_utf8(prepared_text(value, options));
  return buffer;
}

std::string number_text(const xb::Item& number) { return xb::plainNumber(number); }

std::string iso_date(long julian) {
  xb::Ymd d = xb::ymdFromJulian(julian);
  // Year 0 marks the empty date, written as "".
  if (d.year == 0) return {};
  // Years outside 0..9999 take snprintf, which writes a sign or more than four year digits, e.g.
  // 12345-03-07.
  if (d.year < 0 || d.year > 9999) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
  }
  // Written digit by digit: exports format a date per record.
  char buf[10] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0'};
  // Fills the year from the right, so year 987 gives 7, 8, 9, then 0: "0987".
  for (int i = 3, y = d.year; i >= 0; --i, y /= 10) buf[i] = static_cast<char>('0' + y % 10);
  buf[5] = static_cast<char>('0' + d.month / 10 % 10);
  buf[6] = static_cast<char>('0' + d.month % 10);
  buf[8] = static_cast<char>('0' + d.day / 10 % 10);
  buf[9] = static_cast<char>('0' + d.day % 10);
  return std::string(buf, sizeof buf);
}

std::string quoted(std::string_view text, char quote) { return quoted(text, std::string_view(&quote, 1)); }

std::string quoted(std::string_view text, std::string_view quote) {
  // An empty quote would be found at every position and never advance the loop, so the text is
  // returned as it is.
  if (quote.empty()) return std::string(text);
  std::string out(quote);
  size_t from = 0;
  // Each match copies the text before it and the quote twice, then the search resumes past it:
  // it's with ' becomes 'it''s'.
  for (size_t at; (at = text.find(quote, from)) != std::string_view::npos; from = at + quote.size()) {
    out.append(text.substr(from, at - from));
    out.append(quote);
    out.append(quote);
  }
  out.append(text.substr(from));
  out.append(quote);
  return out;
}

std::string utf8_from_ucs2(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600; an unpaired surrogate becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    text::append_utf8(out, c);
  }
  return out;
}

std::string value_text(const xb::Item& value) {
  const xb::Item t = text::to_text(value);
  return t.isString() ? trim_right_blanks(t.asString()) : std::string();
}

}  // namespace lexmere::procs
