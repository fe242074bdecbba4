#include "text/rtf_notes.h"

#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

#include <glib.h>

#include "text/lxm_codec.h"
#include "text/rtf_chars.h"
#include "text/rtf_flatten.h"
#include "text/rtf_scan.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

bool word_at(std::string_view s, size_t pos, std::string_view word) {
  if (s.compare(pos, word.size(), word) != 0) return false;
  const size_t after = pos + word.size();
  return after >= s.size() || !g_ascii_isalpha(s[after]);
}

// The parameter of the first \<word>, or def.
int word_parameter(std::string_view rtf, std::string_view word, int def) {
  const size_t at = rtf_find_word(rtf, word);
  if (at == std::string_view::npos) return def;
  const rtf_control c = rtf_read_control(rtf, at);
  return c.has_param ? c.param : def;
}

// The colour table of a document, or nothing found.
rtf_colours document_colours(std::string_view rtf, size_t* table_end = nullptr) {
  rtf_colours colours;
  const size_t at = rtf_find_word(rtf, "colortbl");
  if (at == std::string_view::npos) return colours;
  const size_t end = rtf_read_colour_table(rtf, rtf_read_control(rtf, at).end, colours);
  if (table_end) *table_end = end;
  return colours;
}

// Footnote numbers are green: a document without pure green in its colour
// table gets it, at the end of the table or in a table of its own.
int ensure_green(std::string& rtf, size_t after_fonts) {
  size_t table_end = 0;
  const rtf_colours colours = document_colours(rtf, &table_end);
  if (colours.green >= 0) return colours.green;
  constexpr std::string_view kGreen = "\\red0\\green255\\blue0;";
  if (table_end > 0 && table_end <= rtf.size() && rtf[table_end - 1] == '}') {
    std::string entry(kGreen);
    int index = colours.count;
    if (colours.count == 0) {  // entry 0 is the automatic colour
      entry = ";" + entry;
      index = 1;
    } else if (rtf[table_end - 2] != ';') {
      entry = ";" + entry;
      ++index;
    }
    rtf.insert(table_end - 1, entry);
    return index;
  }
  size_t at = after_fonts;
  if (at == 0) {
    const size_t start = rtf_find_word(rtf, rtf.starts_with("{\\urtf") ? "urtf" : "rtf");
    at = start == std::string::npos ? std::min<size_t>(rtf.size(), 1) : rtf_read_control(rtf, start).end;
  }
  rtf.insert(at, "{\\colortbl ;" + std::string(kGreen) + "}");
  return 1;
}

// What a saved footnote holds before its note: a justified paragraph that
// starts with the note's number. It is not the note's text: a loaded
// footnote that starts with it leaves it out, or every save would add
// another to the note.
constexpr std::string_view kFootnoteLead = "\\qj\\chftn ";

std::string margins_text(const rtf_out& ctx) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "\\margl%d\\margr%d\\margt%d\\margb%d\n", ctx.margins[0], ctx.margins[1],
                ctx.margins[2], ctx.margins[3]);
  return buf;
}

// A note of the list written into the document: fonts renumbered to the
// document's rows, \chftn dropped, characters in the document's encoding,
// as the loading of the document reads them back: in the code page of
// their font's row where it holds them, else as \u with as many fallbacks
// as the \uc in force asks for (`fallbacks` where the note starts, then
// the note's own \uc words).
void append_note(std::string& out, std::string_view note, const std::map<int, int>& rows, const rtf_font_map& doc_fonts,
                 bool utf8_document, int fallbacks) {
  const size_t n = note.size();
  rtf_char_scope scope(fallbacks);
  for (size_t i = 0; i < n;) {
    const char c = note[i];
    if (c == '{') scope.open();
    if (c == '}') scope.close();
    if (c == '\\') {
      const rtf_control w = rtf_read_control(note, i);
      if (w.word == "chftn") {
        i = w.end;
        continue;
      }
      if (w.word == "f" && w.has_param) {
        auto it = rows.find(w.param);
        const int row = it == rows.end() ? 0 : it->second;
        out += "\\f" + std::to_string(row);
        if (w.blank_ended) out += ' ';
        scope.set_row(row);
        i = w.end;
        continue;
      }
      scope.word(w);
      const size_t end = w.word == "'" ? std::min(n, w.end + 2) : w.end;
      out.append(note.substr(i, end - i));
      i = end;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80 || utf8_document) {
      out += c;
      ++i;
      continue;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(note.data()) + i;
    const auto d = utf8_decode(p, reinterpret_cast<const unsigned char*>(note.data()) + n);
    const char32_t code = d ? d->code : 0xFFFD;
    i += d ? static_cast<size_t>(d->length) : 1;
    const std::string bytes = rtf_row_bytes(rtf_font_row_of(&doc_fonts, scope.row()), code);
    if (bytes.empty()) {
      rtf_append_unicode(out, code, scope.fallbacks());
      continue;
    }
    // Every byte escaped: a two-byte code is read as two \'xx in a row.
    char buf[8];
    for (unsigned char x : bytes) {
      std::snprintf(buf, sizeof buf, "\\'%02x", x);
      out += buf;
    }
  }
}

// Where the word "\footnote" of a footnote group that opens at i stands;
// npos when no footnote group opens there. Other programs write the group
// as a destination, "{\*\footnote", which readers that do not know the
// word skip: it is the same footnote.
size_t footnote_word(std::string_view t, size_t i) {
  if (t[i] != '{') return std::string_view::npos;
  size_t at = i + 1;
  if (t.compare(at, 2, "\\*") == 0) {
    at += 2;
    while (at < t.size() && (t[at] == ' ' || t[at] == '\r' || t[at] == '\n')) ++at;
  }
  return word_at(t, at, "\\footnote") ? at : std::string_view::npos;
}

// Word writes a footnote's mark as a group of its own before the footnote
// and again at the start of its text: "{\super\chftn}" ("{\cs16\super
// \chftn }") for a number it counts, "{\super 1}" or "{\super *}" for one
// typed in. The footnote number takes the first one's place and the note
// is its text: left there, the first would stand beside the number (or
// read as an empty superscript) and the second would begin the note.
constexpr std::string_view kCountedMark = "\\chftn";

// The mark a group's inside holds: kCountedMark, or a superscript of a few
// characters that are no letters; nothing for any other group.
std::optional<std::string> number_mark(std::string_view inside) {
  std::string typed;
  bool counted = false, super = false;
  for (size_t k = 0; k < inside.size();) {
    const char c = inside[k];
    if (c == ' ' || c == '\r' || c == '\n') {
      ++k;
    } else if (c == '\\' && k + 1 < inside.size() && g_ascii_isalpha(inside[k + 1])) {
      const rtf_control w = rtf_read_control(inside, k);
      counted = counted || w.word == "chftn";
      super = super || w.word == "super" || w.word == "up";
      k = w.end;
    } else if (c == '{' || c == '}' || c == '\\' || g_ascii_isalpha(c) || static_cast<unsigned char>(c) >= 0x80) {
      return std::nullopt;
    } else {
      typed += c;
      ++k;
    }
  }
  if (counted && typed.empty()) return std::string(kCountedMark);
  if (!counted && super && !typed.empty() && typed.size() <= 4) return typed;
  return std::nullopt;
}

// The mark group that ends `out`, dropped; its mark, or nothing when `out`
// does not end with one.
std::optional<std::string> drop_number_group(std::string& out) {
  if (out.empty() || out.back() != '}') return std::nullopt;
  const size_t open = out.rfind('{');
  if (open == std::string::npos) return std::nullopt;
  std::optional<std::string> mark = number_mark(std::string_view(out).substr(open + 1, out.size() - open - 2));
  if (mark) out.resize(open);
  return mark;
}

// A note's text without the mark before its first character: a counted
// mark's group, or the mark that stood before the footnote, in a group or
// as it is.
std::string without_number_group(std::string_view body, const std::optional<std::string>& mark_before) {
  size_t k = 0;
  while (k < body.size() && body[k] == '\\' && k + 1 < body.size() && g_ascii_isalpha(body[k + 1]))
    k = rtf_read_control(body, k).end;
  size_t end = k;  // after the mark
  if (k < body.size() && body[k] == '{') {
    const size_t close = body.find('}', k);
    if (close == std::string_view::npos) return std::string(body);
    const std::optional<std::string> mark = number_mark(body.substr(k + 1, close - k - 1));
    if (!mark || (*mark != kCountedMark && mark != mark_before)) return std::string(body);
    end = close + 1;
  } else if (mark_before && *mark_before != kCountedMark && body.substr(k).starts_with(*mark_before)) {
    end = k + mark_before->size();
  } else {
    return std::string(body);
  }
  // The blank after the mark parted it from the text; a control word
  // before it keeps its own end.
  if (end < body.size() && body[end] == ' ') ++end;
  std::string note(body.substr(0, k));
  if (k > 0 && g_ascii_isalnum(body[k - 1])) note += ' ';
  return note.append(body.substr(end));
}

// A reference "\cf<green>\super <n>" at i: its number and where it ends.
bool footnote_reference(std::string_view t, size_t i, int green, long* number, size_t* end) {
  const rtf_control cf = rtf_read_control(t, i);
  if (cf.word != "cf" || !cf.has_param || cf.param != green || cf.blank_ended) return false;
  if (cf.end >= t.size() || t[cf.end] != '\\') return false;
  const rtf_control super = rtf_read_control(t, cf.end);
  if (super.word != "super" || super.has_param || !super.blank_ended) return false;
  size_t k = super.end;
  long v = 0;
  while (k < t.size() && g_ascii_isdigit(t[k])) {
    if (v < 100000000) v = v * 10 + (t[k] - '0');
    ++k;
  }
  if (k == super.end) return false;
  *number = v;
  *end = k;
  return true;
}

// The notes document: its heading and the number heading each note. A
// rich-text control keeps the words but may write the codes around them its
// own way ("{\super\protect **1**}", "\super{}**1**\nosupersub{}").
constexpr std::string_view kNotesHeading = "**NOTES**";

struct note_marker {
  long number;
  size_t start;  // where the marker's codes begin
  size_t end;    // where the note's text begins
};

bool is_word_end(std::string_view t, size_t pos, std::string_view word) {
  return pos >= word.size() + 1 && t.substr(pos - word.size(), word.size()) == word && t[pos - word.size() - 1] == '\\';
}

// "**<digits>**" at `at`, superscript: only braces, blanks, \super and
// \protect stand between the \super and the number.
bool read_note_marker(std::string_view t, size_t at, note_marker& m) {
  size_t k = at + 2;
  long v = 0;
  while (k < t.size() && g_ascii_isdigit(t[k])) {
    if (v < 100000000) v = v * 10 + (t[k] - '0');
    ++k;
  }
  if (k == at + 2 || t.compare(k, 2, "**") != 0) return false;
  size_t before = at;
  bool super = false;
  for (;;) {
    while (before > 0 && (t[before - 1] == ' ' || t[before - 1] == '{' || t[before - 1] == '}' ||
                          t[before - 1] == '\n' || t[before - 1] == '\r'))
      --before;
    if (is_word_end(t, before, "super")) {
      before -= 6;
      super = true;
    } else if (is_word_end(t, before, "protect")) {
      before -= 8;
    } else {
      break;
    }
  }
  if (!super) return false;
  // The codes that open the note's paragraph belong to the marker too.
  while (before > 0 && t[before - 1] == '{') --before;
  m.number = v;
  m.start = before;
  // After the number: the codes that end the superscript, then one blank.
  size_t end = k + 2;
  for (;;) {
    if (end < t.size() && t[end] == '}') {
      ++end;
    } else if (t.compare(end, 2, "{}") == 0) {
      end += 2;
    } else if (end < t.size() && t[end] == '\\') {
      const rtf_control c = rtf_read_control(t, end);
      if (c.word != "nosupersub" && c.word != "protect" && c.word != "plain") break;
      end = c.end;
    } else {
      break;
    }
  }
  if (end < t.size() && t[end] == ' ') ++end;
  m.end = end;
  return true;
}

// The text of a note between its marker and the next one's codes, without
// the paragraph ends and codes that separate the notes, and without the
// closing braces of groups opened before it.
std::string note_body(std::string_view body) {
  std::string note(body);
  static constexpr std::string_view kSeparators[] = {"par", "pard", "qj", "fi0", "ql", "plain"};
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    while (!note.empty() && (note.back() == '\r' || note.back() == '\n' || note.back() == ' ' || note.back() == '{')) {
      note.pop_back();
      trimmed = true;
    }
    for (std::string_view word : kSeparators) {
      if (!is_word_end(note, note.size(), word)) continue;
      // "\\par" is a backslash and the letters, not a paragraph end.
      size_t slashes = 0;
      for (size_t k = note.size() - word.size(); k > 0 && note[k - 1] == '\\'; --k) ++slashes;
      if (slashes % 2 == 0) continue;
      note.resize(note.size() - word.size() - 1);
      trimmed = true;
      break;
    }
  }
  long depth = 0;
  for (size_t k = 0; k < note.size(); ++k) {
    if (note[k] == '\\') {
      ++k;
      continue;
    }
    if (note[k] == '{') ++depth;
    if (note[k] == '}') --depth;
  }
  while (depth < 0 && !note.empty() && note.back() == '}') {
    note.pop_back();
    ++depth;
  }
  return note;
}

}  // namespace

size_t rtf_parse_fonttbl_into(std::string_view rtf, rtf_out& ctx) {
  const size_t at = rtf_find_word(rtf, "fonttbl");
  if (at == std::string_view::npos) return 0;
  ctx.font_map.clear();
  const size_t end = rtf_read_font_table(rtf, rtf_read_control(rtf, at).end, ctx.font_map, ctx.text_mode);
  ctx.has_font_map = true;
  return end;
}

namespace {

// cell_blanks: a cell end after text gets the two blanks before it that
// the editor's control ends its cells with. Each footnote's number is
// numbered_after + its place; without a number the note and its mark are
// left out, and ctx.notes stays empty.
void lift_footnotes(rtf_out& ctx, bool cell_blanks, std::optional<size_t> numbered_after) {
  std::string text = ctx.buffer;
  rtf_preprocess_flat(text);
  const size_t after_fonts = rtf_parse_fonttbl_into(text, ctx);
  ctx.utf8_flavour = text.starts_with("{\\urtf");
  const char* const margins[] = {"margl", "margr", "margt", "margb"};
  for (int i = 0; i < 4; ++i) ctx.margins[i] = word_parameter(text, margins[i], 1440);
  ctx.green = ensure_green(text, after_fonts);
  const rtf_colours colours = document_colours(text);
  ctx.red = colours.red;
  ctx.blue = colours.blue;
  ctx.notes.clear();

  std::string out;
  out.reserve(text.size());
  const std::string_view t = text;
  const size_t n = t.size();
  // A footnote is read under the \uc count in force where it starts.
  rtf_char_scope scope;
  for (size_t i = 0; i < n;) {
    const char c = t[i];
    if (const size_t word = footnote_word(t, i); word != std::string_view::npos) {
      size_t body = rtf_read_control(t, word).end;
      if (t.substr(body).starts_with(kFootnoteLead)) body += kFootnoteLead.size();
      const size_t end = rtf_skip_group(t, i + 1);
      const size_t body_end = end > body && t[end - 1] == '}' ? end - 1 : end;
      const std::optional<std::string> mark = drop_number_group(out);
      i = end;
      if (!numbered_after) continue;
      ctx.notes.push_back(rtf_note_from_fragment(
          without_number_group(t.substr(body, body_end > body ? body_end - body : 0), mark), &ctx.font_map,
          ctx.utf8_flavour, scope.fallbacks()));
      out += "{\\protect\\cf" + std::to_string(ctx.green) + "\\super " +
             std::to_string(*numbered_after + ctx.notes.size()) + "}";
      continue;
    }
    if (c == '{' || c == '}') {
      c == '{' ? scope.open() : scope.close();
      out += c;
      ++i;
      continue;
    }
    if (c == '\\') {
      const rtf_control w = rtf_read_control(t, i);
      scope.word(w);
      if (cell_blanks && w.word == "cell" && (i == 0 || t[i - 1] != ' ')) out += "  ";
      const size_t end = w.word == "'" ? std::min(n, w.end + 2) : w.end;
      out.append(t.substr(i, end - i));
      i = end;
      continue;
    }
    // Text up to the next brace or control word goes over as one run.
    size_t run = i + 1;
    while (run < n && t[run] != '{' && t[run] != '}' && t[run] != '\\') ++run;
    out.append(t.substr(i, run - i));
    i = run;
  }
  ctx.buffer = std::move(out);
}

}  // namespace

void rtf_footnotes_to_notes(rtf_out& ctx) { lift_footnotes(ctx, true, 0); }

void rtf_take_footnotes(rtf_out& ctx, size_t numbered_after) { lift_footnotes(ctx, false, numbered_after); }

std::string rtf_drop_footnotes(std::string_view rtf) {
  rtf_out ctx;
  ctx.buffer.assign(rtf);
  lift_footnotes(ctx, false, std::nullopt);
  return std::move(ctx.buffer);
}

std::string rtf_notes_to_footnotes(const rtf_out& ctx) {
  const std::string_view t = ctx.buffer;
  rtf_out doc;
  const size_t after_fonts = rtf_parse_fonttbl_into(t, doc);
  // Each font of the notes goes to the document's row of the same registry
  // font; a font the registry does not know, to the row of the same name.
  std::map<int, int> rows;
  for (const auto& [number, row] : ctx.font_map) {
    int target = 0;
    for (const auto& [doc_number, doc_row] : doc.font_map) {
      const bool same = row.registry >= 0 ? doc_row.registry == row.registry
                                          : doc_row.charset == row.charset &&
                                                g_ascii_strcasecmp(doc_row.name.c_str(), row.name.c_str()) == 0;
      if (same) {
        target = doc_number;
        break;
      }
    }
    rows[number] = target;
  }
  const rtf_colours colours = document_colours(t);
  const int green = colours.green >= 0 ? colours.green : ctx.green;

  std::string out;
  out.reserve(t.size() + 256);
  out.append(t.substr(0, after_fonts));
  size_t i = after_fonts;
  const size_t view_kind = rtf_find_word(t, "viewkind", after_fonts);
  if (view_kind != std::string_view::npos) {
    out.append(t.substr(i, view_kind - i));
    i = view_kind;
  }
  out += margins_text(ctx);

  // A note is written under the \uc count in force where its number stands.
  rtf_char_scope scope;
  scope.follow(t.substr(0, i));
  const size_t n = t.size();
  while (i < n) {
    const char c = t[i];
    if (c != '\\') {
      if (c == '{') scope.open();
      if (c == '}') scope.close();
      out += c;
      ++i;
      continue;
    }
    long number = 0;
    size_t end = 0;
    if (!ctx.notes.empty() && footnote_reference(t, i, green, &number, &end)) {
      out += "\\chftn{\\footnote";
      out += kFootnoteLead;
      if (number >= 1 && static_cast<size_t>(number) <= ctx.notes.size()) {
        append_note(out, ctx.notes[static_cast<size_t>(number - 1)], rows, doc.font_map, ctx.utf8_flavour,
                    scope.fallbacks());
      } else {
        text_log("WARNING: footnote reference " + std::to_string(number) + " has no note; the text is corrupt");
        out += "Invalid footnote reference; text is corrupt\n}";
      }
      i = end;
      continue;
    }
    const rtf_control w = rtf_read_control(t, i);
    scope.word(w);
    const size_t stop = w.word == "'" ? std::min(n, w.end + 2) : w.end;
    out.append(t.substr(i, stop - i));
    i = stop;
  }
  return out;
}

std::string lxm_to_rtf_with_footnotes(std::string_view text, bool text_mode, unsigned flags) {
  rtf_out doc(text_mode, false);
  lxm_to_rtf(text, doc, flags | kRtfHeader);
  return doc.notes.empty() ? doc.buffer : rtf_notes_to_footnotes(doc);
}

std::string rtf_notes_document(const rtf_out& ctx) {
  std::string out = rtf_header_new(ctx.text_mode, ctx.has_font_map ? &ctx.font_map : nullptr, true);
  out += "{\\b\\protect " + std::string(kNotesHeading) + "}";
  for (size_t n = 0; n < ctx.notes.size(); ++n) {
    out += "\\par\\par\n\\qj{{\\super\\protect **" + std::to_string(n + 1) + "**} ";
    out += ctx.notes[n];
  }
  out += '}';
  return out;
}

bool rtf_notes_parse(rtf_out& ctx, std::string_view t) {
  const size_t heading = t.find(kNotesHeading);
  if (heading == std::string_view::npos) return false;
  std::vector<note_marker> markers;
  for (size_t at = heading + kNotesHeading.size(); (at = t.find("**", at)) != std::string_view::npos;) {
    note_marker m;
    if (read_note_marker(t, at, m)) {
      markers.push_back(m);
      at = m.end;
    } else {
      at += 2;
    }
  }
  // Markers the editor could not have changed: 1, 2, ... in order, and no
  // note fewer than the list had. Anything else leaves the list alone.
  if (markers.size() < ctx.notes.size()) return false;
  for (size_t i = 0; i < markers.size(); ++i)
    if (markers[i].number != static_cast<long>(i + 1)) return false;

  // The notes end before the document's closing brace and the blanks after it.
  size_t text_end = t.size();
  while (text_end > heading && (t[text_end - 1] == ' ' || t[text_end - 1] == '\r' || t[text_end - 1] == '\n' ||
                                t[text_end - 1] == '\0'))
    --text_end;
  if (text_end > heading && t[text_end - 1] == '}') --text_end;

  rtf_out parsed = ctx;
  parsed.notes.clear();
  rtf_parse_fonttbl_into(t, parsed);
  for (size_t i = 0; i < markers.size(); ++i) {
    const size_t start = markers[i].end;
    const size_t end = i + 1 < markers.size() ? markers[i + 1].start : std::max(start, text_end);
    parsed.notes.push_back(
        rtf_note_from_fragment(note_body(t.substr(start, end - start)), &parsed.font_map, t.starts_with("{\\urtf")));
  }
  ctx = std::move(parsed);
  return true;
}

int rtf_note_add(rtf_out& ctx) {
  ctx.notes.push_back("}");
  return static_cast<int>(ctx.notes.size());
}

}  // namespace lexmere::text
