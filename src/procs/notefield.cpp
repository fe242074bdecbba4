// NOTEFIELD. The notes file beside a table (".stm") holds notes one after
// another, each under a header line:
// | bytes | meaning                                                     |
// |-------|-------------------------------------------------------------|
// | 6     | "RECORD"                                                    |
// | ...   | the record number, padded with blanks to five digits        |
// | 2     | CR LF                                                       |
// | ...   | the note, up to the CR LF before the next header line or to |
// |       | the end of the file                                         |
// The table gets a C field as wide as the longest note, and each note
// (LF removed, CR made a blank) goes into its record. The table is rebuilt
// aside with the new field, every record copied with its number, deleted
// flag and values (variable-length and memo values into new heap and memo
// files), and the table file, heap and memo file then replace the old ones
// in one switch: a failure or a kill part-way leaves all of them as they
// were.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "db/table_switch.h"
#include "procs/export_values.h"
#include "procs/new_table.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/table_procedures.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

constexpr std::string_view kHeader = "RECORD";
// The widest C field a record can hold beside its other fields.
constexpr size_t kWidestRecord = 65535;

struct Notes {
  std::map<uint32_t, std::string> text;  // as stored: LF removed, CR a blank, trailing blanks gone
  size_t broken = 0;                     // headers without a record number, or of no record
};

// The record number of a header line at `at` (just after "RECORD"); the
// offset of the note's text in *text_at. Nothing for a broken header.
std::optional<uint32_t> header_record(const std::string& notes, size_t at, size_t* text_at) {
  while (at < notes.size() && notes[at] == ' ') ++at;
  uint64_t n = 0;
  size_t digits = 0;
  for (; at < notes.size() && std::isdigit(static_cast<unsigned char>(notes[at])) && digits < 10; ++at, ++digits)
    n = n * 10 + static_cast<uint64_t>(notes[at] - '0');
  while (at < notes.size() && notes[at] == ' ') ++at;
  if (!digits || n == 0 || n > UINT32_MAX || notes.compare(at, 2, "\r\n") != 0) return std::nullopt;
  *text_at = at + 2;
  return static_cast<uint32_t>(n);
}

Notes read_notes(const std::string& notes) {
  Notes out;
  // A header starts the file or follows a CR LF.
  size_t at = notes.compare(0, kHeader.size(), kHeader) == 0 ? 0 : notes.find("\r\n" + std::string(kHeader));
  if (at != 0 && at != std::string::npos) at += 2;
  while (at != std::string::npos) {
    size_t text_at = 0;
    const std::optional<uint32_t> record = header_record(notes, at + kHeader.size(), &text_at);
    size_t next = notes.find("\r\n" + std::string(kHeader), at + kHeader.size());
    if (!record) {
      ++out.broken;
    } else {
      std::string text = notes.substr(text_at, next == std::string::npos ? std::string::npos : next - text_at);
      text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
      std::replace(text.begin(), text.end(), '\r', ' ');
      std::string& kept = out.text[*record];
      kept = trim_right_blanks(kept.empty() ? text : kept + " " + text);
    }
    at = next == std::string::npos ? next : next + 2;
  }
  return out;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  out = all.str();
  return !in.bad();
}

// The table's structure with the notes field appended.
xb::Item structure_with(const std::vector<SourceField>& fields, const std::string& field, size_t width) {
  xb::Item rows = xb::Item::array();
  for (const SourceField& f : fields)
    rows.asArray()->items.push_back(
        xb::makeArray({xb::str(f.name), xb::str(std::string(1, f.type)), xb::num(f.len), xb::num(f.dec)}));
  rows.asArray()->items.push_back(
      xb::makeArray({xb::str(field), xb::str("C"), xb::num(static_cast<double>(width)), xb::num(0)}));
  return rows;
}

bool copy_records(SourceTable& source, xb::rdd::WorkArea& to, const Notes& notes, std::string* error) {
  const int fields = static_cast<int>(source.fields().size());
  for (uint32_t r = 1; r <= source.record_count(); ++r) {
    if (!source.go_to(r) || !to.append(true)) return false;
    for (int i = 1; i <= fields; ++i)
      if (!to.putValue(i, source.work_area().getValue(i))) {
        *error = "record " + std::to_string(r) + ", field " + source.fields()[static_cast<size_t>(i - 1)].name;
        return false;
      }
    const auto note = notes.text.find(r);
    if (note != notes.text.end() && !to.putValue(fields + 1, xb::str(note->second))) return false;
    if (source.deleted() && !to.deleteRec()) return false;
  }
  return true;
}

}  // namespace

bool notefield(const std::string& file, const std::string& field_name, const Progress& progress) {
  const std::optional<std::string> table_file =
      file.empty() ? std::nullopt : find_source_file(without_extension(file) + ".dbf");
  if (!table_file) {
    tell_user("File not found!");
    return false;
  }
  const std::string notes_file = xb::rdd::findExisting(without_extension(*table_file) + ".stm");
  std::string notes_text;
  if (!xb::rdd::fileExists(notes_file) || !read_file(notes_file, notes_text)) {
    tell_user("No notes found!");
    return false;
  }
  const std::string field = xb::upperAscii(trim_blanks(field_name));
  if (field.empty()) {
    tell_user("No field specified!");
    return false;
  }
  std::string error;
  std::optional<SourceTable> source = SourceTable::open_to_write(*table_file, "_SYSNOTEFIELD", false, &error);
  if (!source) {
    tell_user("Cannot open " + *table_file + " exclusively" + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  if (source->field_position(field)) {
    tell_user("Field " + field + " already exists. Rename it and repeat the procedure.");
    return false;
  }
  progress.proceed(std::string("Checking length of notes..."));
  Notes notes = read_notes(notes_text);
  const uint32_t records = source->record_count();
  for (auto note = notes.text.lower_bound(records + 1); note != notes.text.end(); note = notes.text.erase(note))
    ++notes.broken;
  size_t width = 1;
  for (const auto& [record, text] : notes.text) width = std::max(width, text.size());
  size_t record_width = 1 + width;
  for (const SourceField& f : source->fields()) record_width += static_cast<size_t>(f.len);
  if (record_width > kWidestRecord) {
    tell_user("The longest note (" + std::to_string(width) + " bytes) does not fit into a record of " + *table_file + "!");
    return false;
  }
  progress.proceed("Updating field " + field + "...");
  NewTable rebuilt;
  bool ok = rebuilt.prepare(*table_file, &error) &&
            rebuilt.create(structure_with(source->fields(), field, width), 0, &error) &&
            rebuilt.open("_SYSNOTEFIELD2", &error) &&
            trapped([&] { return copy_records(*source, rebuilt.area(), notes, &error); }, &error) &&
            rebuilt.close_aside(&error);
  // The table, its heap and its memo file are switched in together; a file
  // of the table that the rebuilt one does not have stays.
  source.reset();
  const std::vector<std::string> companions = {".var", ".vdx", ".dbt", ".fpt"};
  int os_error = 0;
  ok = ok && db::put_table_in_place(rebuilt.built(), *table_file, companions, companions, &os_error);
  if (!ok) {
    tell_user("Cannot add the notes to " + *table_file + ": " +
              (error.empty() ? std::string(std::strerror(os_error)) : error));
    return false;
  }
  if (notes.broken)
    tell_user(std::to_string(notes.broken) + " notes were left out: their RECORD line names no record of the table.");
  return true;
}

}  // namespace lexmere::procs
