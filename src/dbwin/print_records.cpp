/*
 * Turns a table's records into an RTF file that a text view opens: each record is expanded through
 * a record template and converted to RTF inside its own group, and its field notes are gathered in
 * an rtf_out so they become numbered footnotes when the file is written. print_records_rtf uses
 * the caller's template under a heading or the table's path, while print_records_layout takes the
 * template and page options from the table's layout. Both select the table's area, remember its
 * current record, walk forward with skip, restore that record, and answer the file's path or ""
 * when writing fails.
 */
#include "dbwin/print_records.h"

#include <cmath>
#include <cstdio>

#include "dbwin/print_template.h"
#include "dbwin/script_calls.h"
#include "runtime/core/host.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rtl/files.h"
#include "shell/dialog_functions.h"
#include "shell/paths.h"
#include "text/rtf_notes.h"
#include "text/rtf_writer.h"

namespace lexmere::dbwin {

namespace {

using xb::rdd::WorkArea;

constexpr unsigned kRecordRtf = text::kRtfEveryLineEndIsParagraph;

// A UTF-8 path as RTF text: braces and backslashes escaped, other
// characters than ASCII written as RTF characters.
std::string rtfPath(const std::string& path) {
  std::string out;
  for (size_t i = 0; i < path.size();) {
    auto c = static_cast<unsigned char>(path[i]);
    char32_t code = c;
    size_t len = 1;
    // UTF-8 is decoded by hand when enough bytes follow: a lead byte from 0xF0 takes four bytes,
    // from 0xE0 three, from 0xC0 two. Any other byte, including one that starts a truncated
    // sequence, goes out as its own value. Example: "é" is 0xC3 0xA9, giving (0x03 << 6) | 0x29 =
    // 233.
    if (c >= 0xF0 && i + 3 < path.size()) {
      code = ((c & 0x07u) << 18) | ((path[i + 1] & 0x3Fu) << 12) | ((path[i + 2] & 0x3Fu) << 6) | (path[i + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < path.size()) {
      code = ((c & 0x0Fu) << 12) | ((path[i + 1] & 0x3Fu) << 6) | (path[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < path.size()) {
      code = ((c & 0x1Fu) << 6) | (path[i + 1] & 0x3Fu);
      len = 2;
    }
    text::rtf_put_char(out, code, false);
    i += len;
  }
  return out;
}

std::string rtfHeader() {
  std::string header;
  text::rtf_write_header(header, false, nullptr, false);
  return header;
}

// The notes of a printed record, kept as the text editor keeps a
// document's notes: each an RTF fragment, numbered on from those before.
void keepNotes(text::rtf_out& doc, const std::vector<std::string>& notes) {
  for (const std::string& body : notes)
    doc.notes.push_back(text::rtf_note_from_fragment(text::lxm_to_rtf(body, text::kRtfUtf8Flavour), nullptr, true));
}

// The printout with its notes as footnotes at their numbers.
std::string withFootnotes(text::rtf_out& doc, std::string rtf) {
  // Without notes the text is already complete; otherwise the buffer and the registry's font map
  // are handed to rtf_notes_to_footnotes, which builds the result.
  if (doc.notes.empty()) return rtf;
  doc.buffer = std::move(rtf);
  doc.font_map = text::rtf_registry_font_map();
  doc.has_font_map = true;
  return text::rtf_notes_to_footnotes(doc);
}

bool writeOut(const std::string& path, const std::string& rtf) { return xb::files::replaceContents(path, rtf); }

// The table's current record again after printing.
void restoreRecord(DbTable& table, long record) {
  // This moves whichever area is current now, which is the table's area that both callers selected
  // before their loops.
  if (WorkArea* w = xb::rdd::AreaTable::global().currentArea()) w->goTo(static_cast<uint32_t>(record));
  table.current_record = record;
}

}  // namespace

std::string print_records_rtf(DbTable& table, long first, long count, const std::string& tmpl,
                              const std::optional<std::string>& heading) {
  table.select_area();
  WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return {};
  long record = table.current_record;
  std::string rtf = rtfHeader() + "\\deftab2880 ";
  std::vector<std::string> groups;
  if (heading) {
    rtf += "{" + text::lxm_to_rtf(*heading, kRecordRtf) + "}\n";
    groups = print_group_fields();
  } else {
    char line[64];
    std::snprintf(line, sizeof line, "\\qc{\\i1 %s: {\\b1\\ul1 ", "File");
    rtf += line + rtfPath(shell::path_slashes(table.file_name)) + "}}\\par\\qj \n";
  }
  text::rtf_out doc;
  // Record numbers below 1 start at record 1.
  w->goTo(static_cast<uint32_t>(std::max(first, 1L)));
  // The loop ends after count records, at end of file, or while Break is held; a count of 0 or
  // less writes only the heading.
  for (long n = 0; n < count && !w->eof() && !xb::host().breakKeyDown(); ++n) {
    PrintExpansion ctx;
    ctx.group_by = groups;
    // Footnote numbers in this record continue after the notes of the records printed before it.
    ctx.note_base = doc.notes.size();
    std::string expanded = print_expand_template(tmpl, ctx);
    rtf += "{\n" + text::lxm_to_rtf(expanded, kRecordRtf) + "}";
    keepNotes(doc, ctx.notes);
    // When [@...] took the following records of a group into this one, the area jumps to the last
    // of them so skip(1) lands past the group. groups is empty without a heading, so this happens
    // only with one.
    if (ctx.consumed_through > static_cast<long>(w->recNo())) w->goTo(static_cast<uint32_t>(ctx.consumed_through));
    w->skip(1);
  }
  rtf += "}";
  restoreRecord(table, record);
  std::string path = shell::path_temp("_temp_.rtf");
  return writeOut(path, withFootnotes(doc, std::move(rtf))) ? path : std::string();
}

std::string print_records_layout(DbTable& table, const std::optional<PrintOptions>& options) {
  std::string database = table.file_name;
  std::string tmpl = prt2fs(database);
  PrintOptions o;
  long start = table.current_record, count = 1;
  std::string path;
  if (options) {
    o = *options;
    // The options are stored in the layout first, so a later print without options reads them back
    // from there.
    write_print_options(o, database);
    start = o.start_record;
    count = o.record_count;
    path = xb::rdd::replaceExtension(database, ".rtf");
    // The file may be the user's own (an earlier print, a List output).
    if (shell::path_exists(path)) {
      char question[600];
      std::snprintf(question, sizeof question, "File %s exists, overwrite?", path.c_str());
      if (xb::host().messageBox(question, "Print", xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES) return {};
    }
  } else {
    o = read_print_options(database).value_or(PrintOptions{});
    path = shell::path_temp("_temp_.rtf");
  }
  // Inches to twips, rounded, with negatives as 0: 1.0 gives 1440 and 0.5 gives 720.
  auto twips = [](double inches) { return static_cast<unsigned long>(std::max(0.0, inches) * 1440 + 0.5); };
  text::rtf_out doc;
  // Footnotes go in with the page's own margins.
  doc.margins[0] = static_cast<int>(twips(o.margin));
  doc.margins[1] = static_cast<int>(twips(o.right_margin));
  // The third margin, 720, equals the \margt720 written into the page below.
  doc.margins[2] = 720;
  char page[160];
  std::snprintf(page, sizeof page, "\\margl%lu\\margr%lu\\margt720\\margb1440\\fi%lu\\qj", twips(o.margin),
                twips(o.right_margin), static_cast<unsigned long>(std::max(0L, o.indent)) * 120);
  std::string rtf = rtfHeader() + page;
  // Lines per inch become an exact line height (a negative \sl) of 1440 / lpi twips, worked in
  // hundredths: 6 lines per inch gives 600 and 144000 / 600 = 240. A value of 0 or below keeps the
  // default spacing.
  long hundredths = std::lround(o.lines_per_inch * 100);
  if (hundredths > 0) rtf += "\\sl-" + std::to_string(144000 / hundredths);

  // The area is selected after the layout calls, so the loop reads the table's own records
  // whatever area those calls left current.
  table.select_area();
  WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return {};
  long record = table.current_record;
  w->goTo(static_cast<uint32_t>(std::max(start, 1L)));
  for (long n = 1; n <= count && !w->eof(); ++n) {
    char status[128];
    std::snprintf(status, sizeof status, "Preparing record #%lu (%lu/%lu): Escape to interrupt",
                  static_cast<unsigned long>(w->recNo()), static_cast<unsigned long>(n),
                  static_cast<unsigned long>(count));
    shell::status_text(status);
    // Break is checked after the status shows the next record, and it ends the loop before that
    // record is expanded.
    if (xb::host().breakKeyDown()) break;
    PrintExpansion ctx;
    // group_by stays empty here, so [@...] prints each record once and consumes nothing.
    ctx.nested = true;
    ctx.note_base = doc.notes.size();
    std::string expanded = print_expand_template(tmpl, ctx);
    // Each record ends with a paragraph, and with LINE_FEED a second, empty one.
    rtf += "{" + text::lxm_to_rtf(expanded, kRecordRtf) + "\\par\n" + (o.line_feed ? "\\par\n" : "") + "}";
    keepNotes(doc, ctx.notes);
    w->skip(1);
  }
  rtf += "}";
  restoreRecord(table, record);
  return writeOut(path, withFootnotes(doc, std::move(rtf))) ? path : std::string();
}

}  // namespace lexmere::dbwin
