#include "procs/conversion_table.h"

#include <cstdlib>

#include "db/table_layout.h"
#include "db/text_replace.h"
#include "procs/convert_folder.h"
#include "procs/export_values.h"
#include "procs/legacy_conversions.h"
#include "procs/source_table.h"
#include "runtime/core/blanks.h"
#include "runtime/rdd/path_util.h"
#include "shell/paths.h"
#include "text/font_run_stages.h"

namespace lexmere::procs {
namespace {

constexpr char kFontOne = '\x01';

// The text through a chain of stages (text/font_run_stages.h), in one pass.
template <class Stage>
void feed(std::string_view text, Stage& stage) {
  for (char c : text) stage.put(c);
  stage.finish();
}

// One selector per character, and a doubled return to font 0 made single.
std::string expanded(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  text::AppendTo sink(out);
  text::SingleFontReturns single(sink);
  text::ExpandFontRuns expand(single);
  feed(text, expand);
  return out;
}

std::string compacted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  text::AppendTo sink(out);
  text::CompactFontRuns compact(sink);
  feed(text, compact);
  return out;
}

// Each font-1 character of the expanded text replaced by its value, as a
// stage between the expansion and the compaction of font runs. Wherever
// three bytes remain, a selector and a byte from 0x80 begin a character of
// three bytes (a font-1 one is replaced, another goes on as it is);
// otherwise the one byte goes on.
template <class Lookup, class Next>
class ReplaceCharacters {
 public:
  ReplaceCharacters(const Lookup& lookup, Next& next) : lookup_(lookup), next_(next) {}
  LEXMERE_STAGE_INLINE void put(char c) {
    held_[count_++] = c;
    if (count_ < 3) return;
    const auto b = static_cast<unsigned char>(held_[0]);
    if (b >= 1 && b <= 7 && static_cast<unsigned char>(held_[1]) >= 0x80) {
      if (held_[0] == kFontOne) {
        for (char v : lookup_(static_cast<unsigned char>(held_[1]), static_cast<unsigned char>(held_[2]))) next_.put(v);
      } else {
        for (char h : held_) next_.put(h);
      }
      count_ = 0;
    } else {
      next_.put(held_[0]);
      held_[0] = held_[1];
      held_[1] = held_[2];
      count_ = 2;
    }
  }
  void finish() {
    for (int i = 0; i < count_; ++i) next_.put(held_[i]);
    count_ = 0;
    next_.finish();
  }
  bool holds_nothing() const { return count_ == 0; }

 private:
  const Lookup& lookup_;
  Next& next_;
  char held_[3];
  int count_ = 0;
};

// A user table's value: the text, its "chr(" form read.
std::string table_value(const std::string& stored) {
  const std::string value = trim_right_blanks(stored);
  return expanded(shell::lower_ascii(value).starts_with("chr(") ? chr_value(value) : value);
}

int field_position(const SourceTable& table, std::string_view name) {
  const std::string wanted = shell::lower_ascii(xb::trimSpaces(name));
  for (size_t i = 0; i < table.fields().size(); ++i)
    if (shell::lower_ascii(table.fields()[i].name) == wanted) return static_cast<int>(i + 1);
  return 0;
}

}  // namespace

std::string chr_value(std::string_view text) {
  std::string out;
  std::string_view rest = text;
  while (true) {
    // The next term, up to a "+" outside quotes.
    size_t end = 0;
    char quote = 0;
    for (; end < rest.size(); ++end) {
      const char c = rest[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '+') {
        break;
      }
    }
    const std::string_view term = xb::trimSpaces(rest.substr(0, end));
    if (term.size() >= 2 && (term.front() == '"' || term.front() == '\'') && term.back() == term.front()) {
      out += term.substr(1, term.size() - 2);
    } else if (shell::lower_ascii(term).starts_with("chr(") && term.back() == ')') {
      const std::string digits(xb::trimSpaces(term.substr(4, term.size() - 5)));
      char* stop = nullptr;
      const long n = std::strtol(digits.c_str(), &stop, 10);
      if (digits.empty() || *stop != '\0' || n < 0 || n > 255) return std::string(text);
      out += static_cast<char>(n);
    } else {
      return std::string(text);
    }
    if (end >= rest.size()) return out;
    rest.remove_prefix(end + 1);
  }
}

std::optional<Conversion> Conversion::load(const ConvTableArgs& args, std::string* message, const char* alias) {
  Conversion c;
  std::string file = args.table;
  std::string from = args.source_field, to = args.target_field;
  if (shell::lower_ascii(args.table) == "gb") {
    c.built_in_ = true;
    file = convert_folder(args.convert_folder) + "gbtobig5.dbf";
    from = "field2";
    to = "field1";
  } else if (shell::lower_ascii(args.table) == "big5") {
    c.built_in_ = true;
    file = convert_folder(args.convert_folder) + "big5togb.dbf";
    from = "field1";
    to = "field2";
  }
  const std::optional<std::string> path = find_source_file(file);
  if (!path) {
    *message = "File " + file + " not found!";
    return std::nullopt;
  }
  if (!db::file_looks_like_dbf(*path)) {
    *message = "Not a database file: " + file + "!";
    return std::nullopt;
  }
  std::string error;
  std::optional<SourceTable> table = SourceTable::open(*path, alias, &error);
  if (!table) {
    *message = error;
    return std::nullopt;
  }
  const int from_pos = field_position(*table, from);
  const int to_pos = field_position(*table, to);
  if (!from_pos || !to_pos) {
    *message = "Wrong fieldname: " + (from_pos ? to : from) + "!";
    return std::nullopt;
  }
  if (c.built_in_) {
    c.characters_.assign(128 * 256, Slot{});
    c.font_one_values_.assign(128 * 256, FontOneValue{});
    c.values_ = "**";
  }
  const uint32_t count = table->record_count();
  for (uint32_t rec = 1; rec <= count && table->go_to(rec); ++rec) {
    const xb::Item key = table->value(from_pos);
    const xb::Item value = table->value(to_pos);
    if (!key.isString() || !value.isString()) continue;
    if (c.built_in_) {
      c.add_character(expanded(trim_right_blanks(key.asString())), expanded(trim_right_blanks(value.asString())));
    } else {
      std::string find = table_value(key.asString());
      if (!find.empty())
        c.replacements_.emplace_back(std::move(find), args.opening + table_value(value.asString()) + args.closing);
    }
  }
  return c;
}

// A key other than a font-1 character is never looked for; of two records
// with the same key the first counts.
void Conversion::add_character(std::string_view key, std::string_view value) {
  if (key.size() != 3 || key[0] != kFontOne || static_cast<unsigned char>(key[1]) < 0x80) return;
  const size_t at = slot_of(static_cast<unsigned char>(key[1]), static_cast<unsigned char>(key[2]));
  Slot& slot = characters_[at];
  if (slot.at != 0) return;
  slot = {static_cast<uint32_t>(values_.size()), static_cast<uint32_t>(value.size())};
  values_ += value;
  if (value.size() == 3 && value[0] == kFontOne && static_cast<unsigned char>(value[1]) >= 0x80)
    font_one_values_[at] = {value[1], value[2]};
}

// Built-in tables: the font runs expanded, each font-1 character replaced
// and the runs compacted again in one pass over the text, no step building
// a whole text for the next. Inside a run of font 1 whose characters become
// font-1 characters the chain would expand each character, replace it and
// drop the selector again: there the two bytes of the value are written
// straight away, the stages left as they were.
std::string Conversion::convert(std::string_view text) const {
  if (!built_in_) return compacted(db::apply_replacement_pairs(expanded(text), replacements_));
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  text::AppendTo sink(out);
  text::CompactFontRuns compact(sink);
  const auto value_of = [this](unsigned char lead, unsigned char trail) {
    const Slot slot = characters_[slot_of(lead, trail)];
    return std::string_view(values_).substr(slot.at, slot.size);
  };
  ReplaceCharacters replace(value_of, compact);
  text::SingleFontReturns single(replace);
  text::ExpandFontRuns expand(single);
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    if (expand.between_characters_of(kFontOne) && replace.holds_nothing() && compact.between_characters_of(kFontOne)) {
      const size_t start = i;
      char* to = sink.room(n - i);
      for (; i + 1 < n && static_cast<unsigned char>(text[i]) >= 0x80; i += 2) {
        const FontOneValue value =
            font_one_values_[slot_of(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]))];
        if (!value[0]) break;
        to[0] = value[0];
        to[1] = value[1];
        to += 2;
      }
      sink.written_to(to);
      if (i != start) {
        single.passed(text[i - 1]);
        continue;
      }
    }
    expand.put(text[i++]);
  }
  expand.finish();
  return out;
}

}  // namespace lexmere::procs
