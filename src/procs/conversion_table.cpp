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
#include "text/string_functions.h"

namespace lexmere::procs {
namespace {

constexpr char kFontOne = '\x01';

// One selector per character, and a doubled return to font 0 made single.
std::string expanded(std::string_view text) {
  std::string s = text::cvtran(text);
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == '\x7F' && !out.empty() && out.back() == '\x7F')) out += c;
  return out;
}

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
  Slot& slot = characters_[slot_of(static_cast<unsigned char>(key[1]), static_cast<unsigned char>(key[2]))];
  if (slot.at != 0) return;
  slot = {static_cast<uint32_t>(values_.size()), static_cast<uint32_t>(value.size())};
  values_ += value;
}

// Each font-1 character replaced by its value; the bytes between two
// replaced characters are copied in one piece.
std::string Conversion::convert_characters(const std::string& s) const {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  const char* p = s.data();
  size_t copied = 0;  // s up to here is in out
  for (size_t i = 0; i + 2 < s.size();) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if (b >= 1 && b <= 7 && static_cast<unsigned char>(p[i + 1]) >= 0x80) {
      if (p[i] == kFontOne) {
        out.append(p + copied, i - copied);
        const Slot slot = characters_[slot_of(static_cast<unsigned char>(p[i + 1]), static_cast<unsigned char>(p[i + 2]))];
        out.append(values_, slot.at, slot.size);
        copied = i + 3;
      }
      i += 3;
    } else {
      ++i;
    }
  }
  out.append(p + copied, s.size() - copied);
  return out;
}

std::string Conversion::convert(std::string_view text) const {
  const std::string s = expanded(text);
  return text::cvdetran(built_in_ ? convert_characters(s) : db::apply_replacement_pairs(s, replacements_));
}

}  // namespace lexmere::procs
