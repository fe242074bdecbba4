// REFERENCE. The words of a field with the records (or reference values)
// they occur in. The reference table's words are looked up in memory, as
// the word column holds them (20 characters, trailing blanks ignored), so
// no index file is made beside the tables; a word seen again gets its
// reference added unless its list holds that very reference already. An
// existing reference table is extended in place.
#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "procs/export_values.h"
#include "procs/filled_table.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/table_procedures.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"
#include "text/string_functions.h"

namespace lexmere::procs {
namespace {

constexpr size_t kWordWidth = 20;
constexpr char kWordMarker = '\x10';

std::string text_of(const xb::Item& v) { return trim_blanks(value_text(v)); }

// Word mode: every word marked, brackets gone, lower case, no final
// sentence mark.
std::string words_marked(const std::string& text) {
  std::string out(1, kWordMarker);
  for (char c : text) {
    if (c == '(' || c == ')' || c == '[' || c == ']') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == ' ') out += kWordMarker;
  }
  out = text::rlower(out);
  if (!out.empty() && (out.back() == '.' || out.back() == '!' || out.back() == '?')) out.pop_back();
  return out;
}

// The word as the word column keeps it.
std::string column_key(std::string word) {
  if (word.size() > kWordWidth) word.resize(kWordWidth);
  return trim_right_blanks(word);
}

struct Entry {
  uint32_t recno = 0;  // 0: not in the table yet
  std::string word;
  std::string refs;
  bool changed = false;
  std::vector<uint32_t> held;  // the references listed, as numbers (ref_id)
};

class Concordance {
 public:
  // The words already in the reference table.
  bool load(xb::rdd::WorkArea& area, int word_pos, int ref_pos) {
    for (uint32_t r = 1; r <= area.recCount(); ++r) {
      if (!area.goTo(r)) return false;
      Entry e{r, text_of(field_value(area, word_pos)), text_of(field_value(area, ref_pos)), false, {}};
      std::istringstream in(e.refs);
      for (std::string ref; in >> ref;) e.held.push_back(ref_id(ref));
      index_.emplace(column_key(e.word), entries_.size());
      entries_.push_back(std::move(e));
    }
    return true;
  }

  // The reference of the words that follow.
  void refer_to(const std::string& ref) {
    ref_ = ref;
    const size_t known = ref_ids_.size();
    id_ = ref_id(ref);
    seen_before_ = ref_ids_.size() == known;
  }

  void add(const std::string& word) {
    const std::string key = column_key(word);
    if (key.empty()) return;
    ++found_;
    auto [it, fresh] = index_.emplace(key, entries_.size());
    if (fresh) {
      entries_.push_back(Entry{0, word, ref_, true, {id_}});
      return;
    }
    Entry& e = entries_[it->second];
    // A reference met for the first time can only be the entry's last one.
    if (e.held.empty() ? false
                       : seen_before_ ? std::find(e.held.begin(), e.held.end(), id_) != e.held.end()
                                      : e.held.back() == id_)
      return;
    e.held.push_back(id_);
    e.refs += " " + ref_;
    e.changed = true;
  }

  // The words met in the source (each time it was met).
  size_t found() const { return found_; }

  bool store(xb::rdd::WorkArea& area, int word_pos, int ref_pos) {
    for (const Entry& e : entries_) {
      if (!e.changed) continue;
      if (e.recno) {
        if (!area.goTo(e.recno) || !area.putValue(ref_pos, xb::str(e.refs))) return false;
      } else if (!area.append(true) || !area.putValue(word_pos, xb::str(e.word)) ||
                 !area.putValue(ref_pos, xb::str(e.refs))) {
        return false;
      }
    }
    return true;
  }

 private:
  uint32_t ref_id(const std::string& ref) { return ref_ids_.emplace(ref, static_cast<uint32_t>(ref_ids_.size())).first->second; }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
  // Each reference as a number: "already holds it" compares whole
  // references.
  std::unordered_map<std::string, uint32_t> ref_ids_;
  std::string ref_;
  uint32_t id_ = 0;
  bool seen_before_ = false;  // ref_ was met in an earlier record
  size_t found_ = 0;
};

// Each word after a marker (up to the next blank), without "," and ";".
void collect(const std::string& text, const std::string& marker, Concordance& words) {
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    at += marker.size();
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string word;
    for (size_t i = at; i < end; ++i)
      if (text[i] != ',' && text[i] != ';') word += text[i];
    words.add(word);
  }
}

}  // namespace

bool reference(const std::string& file, const std::string& ref_file, const std::string& field,
               const std::string& ref_field, const std::string& marker, const Progress& progress) {
  const std::optional<std::string> source_file =
      file.empty() ? std::nullopt : find_source_file(without_extension(file) + ".dbf");
  if (!source_file) {
    tell_user("File " + file + " doesn't exist!");
    return false;
  }
  if (ref_file.empty()) {
    tell_user("No reference file specified!");
    return false;
  }
  if (const std::string clash =
          xb::rdd::targetClash(*source_file, xb::rdd::FileKind::Table,
                               xb::rdd::withDefaultExtension(ref_file, ".dbf"), xb::rdd::FileKind::Table);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  std::string error;
  std::optional<SourceTable> source = SourceTable::open(*source_file, "_SYSREFERENCE1", &error);
  if (!source) {
    tell_user("Cannot open " + *source_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  const int text_pos = source->field_position(trim_blanks(field));
  if (!text_pos) {
    tell_user("Wrong field name!");
    return false;
  }
  const int ref_pos = source->field_position(trim_blanks(ref_field));
  const std::string word_column = source->fields()[static_cast<size_t>(text_pos - 1)].name;
  const std::string ref_column = ref_pos ? source->fields()[static_cast<size_t>(ref_pos - 1)].name : "RECORDS";
  std::string cut_at = trim_blanks(marker);
  const bool word_mode = cut_at.empty();
  if (word_mode) cut_at = std::string(1, kWordMarker);

  FilledTable table;
  if (!table.open(ref_file, word_column + ",C,20:" + ref_column + ",V,6:", "_SYSREFERENCE2", &error)) {
    tell_user("Cannot open " + ref_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  const int word_pos = table.field_position(word_column);
  const int list_pos = table.field_position(ref_column);
  if (!word_pos || !list_pos) {
    tell_user(ref_file + " has no field " + (word_pos ? ref_column : word_column) + "!");
    return false;
  }
  xb::rdd::WorkArea* area = &table.area();
  Concordance words;
  bool walked = false;  // the walk went through every record
  bool ok = trapped(
      [&] {
        if (!words.load(*area, word_pos, list_pos)) return false;
        progress.start(source->record_count());
        for (uint32_t r = 1; r <= source->record_count(); ++r) {
          if (!progress.proceed(r)) return words.store(*area, word_pos, list_pos);
          if (!source->go_to(r)) return false;
          const std::string text = text_of(source->value(text_pos));
          const std::string ref = ref_pos ? text_of(source->value(ref_pos)) : std::to_string(r);
          words.refer_to(ref);
          collect(word_mode ? words_marked(text) : text, cut_at, words);
        }
        walked = true;
        return words.store(*area, word_pos, list_pos);
      },
      &error);
  // Nothing to list: the reference table stays as it was (a new one is not
  // made), and the user learns why.
  if (ok && walked && words.found() == 0) {
    tell_user(word_mode ? std::string("No word was found in the field ") + word_column + "!"
                        : std::string("No marked word was found!"));
    return false;
  }
  ok = ok && table.commit(&error);
  if (!ok) {
    tell_user("Cannot write the references into " + ref_file + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
