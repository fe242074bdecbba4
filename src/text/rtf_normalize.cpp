#include "text/rtf_normalize.h"

#include <algorithm>
#include <vector>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/rtf_chars.h"
#include "text/rtf_control_words.h"
#include "text/rtf_scan.h"
#include "text/rtf_writer.h"

namespace lexmere::text {
namespace {

// Destination groups copied byte for byte; their text is never decoded.
constexpr std::string_view kCopiedDestinations[] = {
    "info",      "colortbl",          "datastore",          "listtable", "themedata", "stylesheet", "latentstyles",
    "wgrffmtfilter", "listoverridetable", "colorschememapping", "mmathPr", "rsidtbl",   "xmlnstbl",
};

// Words after which the font in force becomes row 0 again.
constexpr std::string_view kFontZeroDestinations[] = {
    "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
};

// Groups nested deeper than this are still counted in depth_ but get no saved state; close_group
// restores only when the stack size equals the depth.
constexpr size_t kMaxSavedGroups = 4096;

template <size_t N>
bool one_of(std::string_view w, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), w) != std::end(list);
}

class normalizer {
 public:
  explicit normalizer(std::string_view rtf) : s_(rtf) { out_.reserve(rtf.size() + rtf.size() / 4); }
  std::string run();

 private:
  struct group {
    int font, fallback, out_font;
  };
  struct converter {
    bool by_charset = true;
    int charset = 0;
    int codepage = 1252;
  };

  void select_font(int number);
  char32_t byte_char(unsigned char byte);
  void add_char(char32_t code);
  void flush();
  void copy(std::string_view text, bool word_without_blank = false);
  int output_font(char32_t code, int decoded_font) const;
  void open_group();
  void close_group();

  std::string_view s_;
  size_t pos_ = 0;
  std::string out_;
  std::string pending_;  // characters as marked-up text, waiting to be written
  int pending_selector_ = 0;
  rtf_font_map fonts_;
  bool after_font_table_ = false;
  int font_ = 0;       // RTF font number in force
  int registry_ = 0;   // its registry font
  converter conv_;
  int fallback_ = 1;
  int codepage_ = 1252;
  int out_font_ = -1;  // registry font written last (-1: none yet)
  bool needs_blank_ = false;  // the last word copied had no delimiting blank
  std::vector<group> stack_;
  size_t depth_ = 0;
};

void normalizer::select_font(int number) {
  font_ = number;
  // An unknown font number gets a default-constructed row. registry >= 0 decodes by the registry
  // font's charset, registry < -1 by the table's own charset, and -1 by the document's \ansicpg
  // code page.
  const rtf_font_row& row = fonts_[number];
  if (row.registry >= 0) {
    registry_ = row.registry;
    conv_ = {true, encoding_font_charset(row.registry), 0};
  } else if (row.registry < -1) {
    registry_ = 0;
    conv_ = {true, row.charset, 0};
  } else {
    registry_ = 0;
    conv_ = {false, 0, codepage_};
  }
}

char32_t normalizer::byte_char(unsigned char byte) {
  // Bytes below 0x80 pass through unchanged in every charset and code page.
  if (byte < 0x80) return byte;
  return conv_.by_charset ? rtf_charset_byte(conv_.charset, byte) : rtf_codepage_byte(conv_.codepage, byte);
}

void normalizer::add_char(char32_t code) {
  // Code 0, an escape that converts to nothing, is dropped.
  if (!code) return;
  const std::string text = lxm_from_unichar(code, registry_, pending_selector_);
  if (text.empty()) return;  // a deferred name: it comes with the next character
  const unsigned char first = static_cast<unsigned char>(text[0]);
  const bool selector = first >= 1 && first <= 7;
  // A text starting with a byte from 1 to 7 is taken as a selector; after one, text without its
  // own selector is preceded by 0x7F.
  if (pending_selector_ != 0 && !selector) pending_ += '\x7F';
  pending_ += text;
  pending_selector_ = selector ? first : 0;
}

int normalizer::output_font(char32_t code, int decoded_font) const {
  // CJK characters go to the registry font of mode 1 when there is one.
  if (encoding_is_cjk(code)) {
    const encoding_font* f = encoding_find_font_by_mode(1);
    if (f) return encoding_font_index(f);
  }
  // Each range list is a font index followed by low/high pairs, e.g. {5, 0x0590, 0x05FF} sends
  // U+05D0 to font 5; the first match wins, and an odd trailing value is ignored.
  for (const std::vector<uint32_t>& r : encoding_font_ranges()) {
    if (r.empty()) continue;
    for (size_t i = 1; i + 1 < r.size(); i += 2)
      if (code >= r[i] && code <= r[i + 1]) return static_cast<int>(r[0]);
  }
  return decoded_font;
}

void normalizer::flush() {
  if (pending_.empty()) return;
  lxm_iter it = lxm_iter_new(pending_, false);
  while (char32_t c = lxm_iter_next(it)) {
    int font = output_font(c, it.char_font);
    // Once a font has been written, a zero-width character stays in it instead of switching fonts.
    if (out_font_ >= 0 && g_unichar_iszerowidth(c)) font = out_font_;  // keeps to its base character
    if (font != out_font_) {
      // The blank after \f<n> also ends any word copied before it, so needs_blank_ is cleared.
      out_ += "\\f" + std::to_string(font) + " ";
      out_font_ = font;
      needs_blank_ = false;
    }
    // A copied word without a delimiting blank, e.g. "\b", would absorb a following letter, so a
    // blank is written first.
    if (needs_blank_) {
      out_ += ' ';
      needs_blank_ = false;
    }
    rtf_put_char(out_, c, false);
  }
  // The selector is reset too, so the next add_char starts afresh.
  pending_.clear();
  pending_selector_ = 0;
}

void normalizer::copy(std::string_view text, bool word_without_blank) {
  // Flushing first keeps the characters that came before the copied text in order.
  flush();
  out_.append(text);
  needs_blank_ = word_without_blank;
}

void normalizer::open_group() {
  ++depth_;
  // out_font_ is saved as well, so after the group closes the next character writes \f again if it
  // differs.
  if (stack_.size() < kMaxSavedGroups) stack_.push_back({font_, fallback_, out_font_});
}

void normalizer::close_group() {
  // A '}' at depth 0 resets the font to 0 and the fallback count to 1.
  if (depth_ == 0) {
    font_ = 0;
    fallback_ = 1;
  } else {
    if (stack_.size() == depth_) {
      const group g = stack_.back();
      stack_.pop_back();
      font_ = g.font;
      fallback_ = g.fallback;
      out_font_ = g.out_font;
    }
    --depth_;
  }
  // Restores the converter of the restored font; before the font table fonts_ is empty, so no font
  // is selected.
  if (after_font_table_) select_font(font_);
}

std::string normalizer::run() {
  lxm_convert_begin(false);
  const size_t n = s_.size();
  while (pos_ < n) {
    const char c = s_[pos_];
    // A NUL byte ends the document.
    if (c == '\0') break;
    if (c == '{') {
      flush();
      open_group();
      // Destinations kept as they are.
      size_t w = pos_ + 1;
      // Both "{\*\word" and "{\word" are checked against the copied destinations.
      if (s_.compare(w, 2, "\\*") == 0) w += 2;
      if (w < n && s_[w] == '\\') {
        const rtf_control d = rtf_read_control(s_, w);
        if (one_of(d.word, kCopiedDestinations)) {
          const size_t end = rtf_skip_group(s_, pos_ + 1);
          copy(s_.substr(pos_, end - pos_));
          pos_ = end;
          // Balances the open_group above, since the whole group has been copied.
          close_group();
          continue;
        }
      }
      copy("{");
      ++pos_;
      continue;
    }
    if (c == '}') {
      copy("}");
      ++pos_;
      close_group();
      continue;
    }
    if (c != '\\') {
      ++pos_;
      const unsigned char b = static_cast<unsigned char>(c);
      // Control bytes such as line ends are copied as they are and not decoded as characters.
      if (b < 0x20) {
        copy(std::string_view(&s_[pos_ - 1], 1));
      } else {
        add_char(byte_char(b));
      }
      continue;
    }
    const rtf_control w = rtf_read_control(s_, pos_);
    if (w.word.empty()) {
      // A control that reads as no word ends the conversion; the rest of the input is dropped.
      pos_ = n;
      break;
    }
    if (w.word == "'") {
      pos_ = w.end;
      const int hi = pos_ < n ? rtf_hex_value(s_[pos_]) : -1;
      const int lo = pos_ + 1 < n ? rtf_hex_value(s_[pos_ + 1]) : -1;
      // With bad hex digits only "\'" is consumed, and the characters after it are read as text.
      if (hi < 0 || lo < 0) continue;
      pos_ += 2;
      const unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
      char32_t code = byte_char(byte);
      // A lead byte in a two-byte charset joins the following "\'yy", as in rtf_read_hex_char.
      if (!code && conv_.by_charset && rtf_charset_is_two_byte(conv_.charset) && pos_ + 3 < n && s_[pos_] == '\\' &&
          s_[pos_ + 1] == '\'') {
        const int h2 = rtf_hex_value(s_[pos_ + 2]), l2 = rtf_hex_value(s_[pos_ + 3]);
        if (h2 >= 0 && l2 >= 0) {
          code = rtf_charset_pair(conv_.charset, byte, static_cast<unsigned char>(h2 * 16 + l2));
          if (code) pos_ += 4;
        }
      }
      add_char(code);
      continue;
    }
    if (w.word == "u" && w.has_param) {
      pos_ = rtf_skip_fallbacks(s_, w.end, fallback_, false);
      add_char(static_cast<char32_t>((w.param < 0 ? w.param + 65536 : w.param) & 0xFFFF));
      continue;
    }
    const rtf_word* row = rtf_find_word(w.word);
    // Words the table maps to a character are decoded like text and not copied.
    if (row && row->kind == kCharacter) {
      pos_ = w.end;
      add_char(static_cast<char32_t>(row->value));
      continue;
    }
    pos_ = w.end;
    const bool letters = g_ascii_isalpha(w.word[0]);
    if (w.word == "ansicpg") {
      // The document's code page is kept for fonts without a charset, while the output declares
      // 1252; no blank is written, so needs_blank_ is set.
      codepage_ = w.param;
      copy("\\ansicpg1252", true);
    } else if (w.word == "fonttbl") {
      fonts_.clear();
      // The old table is read into fonts_ and replaced by the registry's table; substr(1) skips
      // its "{", which was already written at the group's brace.
      pos_ = rtf_read_font_table(s_, pos_, fonts_, false);
      const std::string table = rtf_font_table();
      copy(std::string_view(table).substr(1));  // the group's "{" is written already
      // Closes the font table's group on the stack, which open_group entered at its brace.
      close_group();
      after_font_table_ = true;
      select_font(font_);
    } else if (w.word == "uc") {
      fallback_ = w.has_param ? std::clamp(w.param, 0, 16) : 1;
      copy("\\uc1 ");
    } else if (w.word == "af") {
      copy("\\af0", true);
    } else if (after_font_table_ && w.word == "f" && w.has_param) {
      // After the font table, \f only selects the decoding font and is not written; flush writes
      // the registry font's \f instead.
      select_font(w.param);
    } else {
      // start is the backslash before the word. A letter word not ended by a blank needs one
      // before the next character text.
      const size_t start = static_cast<size_t>(w.word.data() - s_.data()) - 1;
      copy(s_.substr(start, w.end - start), letters && !w.blank_ended);
      // After any of these destination words, decoding continues in font row 0.
      if (after_font_table_ && one_of(w.word, kFontZeroDestinations)) select_font(0);
    }
  }
  flush();
  lxm_convert_end();
  return std::move(out_);
}

}  // namespace

std::string rtf_normalize(std::string_view rtf) { return normalizer(rtf).run(); }

}  // namespace lexmere::text
