// SUBSTITUTE. Consecutive entries that repeat the words after the marker
// of the entry before them lose those words, one word at a time: with the
// marker "~", "go ~ away now" followed by "go ~ away fast" leaves the
// second as "go ~  fast". A record without the marker, or with nothing
// after it, ends a walk and is never rewritten.
#include <optional>

#include "db/locked_replace.h"
#include "procs/export_values.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/table_procedures.h"
#include "procs/target_file.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::procs {
namespace {

// A field's text cut at its last marker.
struct MarkedText {
  std::string before;  // up to the last marker
  std::string after;   // EXTREP: after it, left-trimmed, one blank appended; empty without one
};

MarkedText cut_at_marker(const std::string& text, const std::string& marker) {
  const size_t at = text.rfind(marker);
  if (at == std::string::npos) return {};
  std::string after = text.substr(at + marker.size());
  after.erase(0, after.find_first_not_of(' '));
  if (after.empty()) return {};
  return {text.substr(0, at), after + " "};
}

// The text up to and including the first blank.
std::string first_word(const std::string& words) { return words.substr(0, words.find(' ') + 1); }

class Substitution {
 public:
  Substitution(SourceTable& table, int field, std::string marker)
      : table_(table), field_(field), marker_(std::move(marker)) {}

  bool run(const Progress& progress, std::string* error) {
    const uint32_t count = table_.record_count();
    progress.start(count);
    for (uint32_t i = 1; i <= count; ++i) {
      if (!progress.proceed(i)) break;
      if (!read(i)) return fail(i, error);
      std::string words = marked_.after;
      while (!words.empty()) {
        bool changed = false;
        if (!shorten_followers(i, first_word(words), &changed, error)) return false;
        if (!changed) break;
        words.erase(0, first_word(words).size());
      }
    }
    return true;
  }

 private:
  bool read(uint32_t recno) {
    if (!table_.go_to(recno)) return false;
    marked_ = cut_at_marker(value_text(table_.value(field_)), marker_);
    return true;
  }

  // The records after `from` whose words begin with `word` lose it.
  bool shorten_followers(uint32_t from, const std::string& word, bool* changed, std::string* error) {
    for (uint32_t j = from + 1; j <= table_.record_count(); ++j) {
      if (!read(j)) return fail(j, error);
      if (marked_.after.empty() || marked_.after.compare(0, word.size(), word) != 0) break;
      // "%s %s %s": the marker is followed by two blanks, the second being
      // the one that ended the removed word.
      const std::string before = trim_right_blanks(marked_.before);
      const std::string rest = trim_right_blanks(marked_.after.substr(marked_.after.find(' ')));
      const std::string value = (before.empty() ? std::string() : before + " ") + marker_ + " " + rest;
      table_.select();
      if (!db::lx_replace(xb::str(table_.fields()[static_cast<size_t>(field_ - 1)].name), xb::str(value), xb::Item()))
        return fail(j, error);
      *changed = true;
    }
    return true;
  }

  bool fail(uint32_t recno, std::string* error) {
    if (error->empty()) *error = "record " + std::to_string(recno) + " could not be read or written";
    return false;
  }

  SourceTable& table_;
  int field_;
  std::string marker_;
  MarkedText marked_;
};

}  // namespace

bool substitute(const std::string& file, const std::string& field, const std::string& marker,
                const Progress& progress) {
  std::string path = xb::rdd::findExisting(xb::rdd::normalisePath(file));
  if (file.empty() || !xb::rdd::fileExists(path)) path = xb::rdd::findExisting(xb::rdd::normalisePath(without_extension(file) + ".dbf"));
  if (file.empty() || !xb::rdd::fileExists(path)) {
    tell_user("File " + file + " doesn't exist!");
    return false;
  }
  if (marker.empty()) {
    tell_user("No marker specified!");
    return false;
  }
  std::string error;
  std::optional<SourceTable> table = SourceTable::open_to_write(path, "_SYSSUBSTITUTE", true, &error);
  if (!table) {
    tell_user("Cannot open " + path + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  const int pos = table->field_position(trim_blanks(field));
  if (!pos || !is_text_type(table->fields()[static_cast<size_t>(pos - 1)].type)) {
    tell_user(field + ": Incorrect field name!");
    return false;
  }
  Substitution substitution(*table, pos, marker);
  if (!trapped([&] { return substitution.run(progress, &error); }, &error)) {
    tell_user("Cannot substitute in " + path + ": " + error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
