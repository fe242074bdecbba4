/*
 * Turns the arguments of a table-creation call into field definitions, plus the aliases that some
 * rows carry. structure_from_args chooses the form from the second argument. NIL gives the fixed
 * four-field description structure, and a text goes through parse_field_list. An array is read as
 * parallel arrays when five or more arguments are given, and as rows otherwise. Small helpers
 * upper-case type letters, trim spaces and read numbers.
 */
#include "db/table_structure.h"

#include <cstdlib>

#include "runtime/core/registry.h"

namespace lexmere::db {

namespace {

// An empty type text gives 'C'. Only a to z are shifted up by 32, so "n" gives 'N' and any other
// first character stays as it is.
char typeLetter(std::string_view t) {
  if (t.empty()) return 'C';
  char c = t[0];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// A non-numeric item, NIL included, counts as 0.
int number(const xb::Item& v) { return v.isNumeric() ? static_cast<int>(v.asInt()) : 0; }

// Empty pieces are kept: "A::B" gives "A", "", "B", and a trailing separator gives a final empty
// piece.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::vector<FieldDef> default_structure() {
  return {{"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0}, {"FIELD_LEN", 'N', 4, 0}, {"FIELD_DEC", 'N', 3, 0}};
}

std::vector<FieldDef> parse_field_list(std::string_view text) {
  std::vector<FieldDef> out;
  for (std::string_view item : split(text, ':')) {
    // A blank item ends the list, so "NAME,C,20:" stops after NAME and items after a blank one are
    // dropped; an empty text yields no fields.
    if (trimmed(item).empty()) break;
    std::vector<std::string_view> p = split(item, ',');
    FieldDef f;
    f.name = trimmed(p[0]);
    f.type = typeLetter(p.size() > 1 ? trimmed(p[1]) : std::string());
    if (p.size() > 2) {
      std::string len = trimmed(p[2]);
      // "10_2" gives length 10 and decimals 2; atoi makes text without leading digits 0.
      size_t us = len.find('_');
      f.len = std::atoi(len.substr(0, us).c_str());
      if (us != std::string::npos) f.dec = std::atoi(len.substr(us + 1).c_str());
    }
    out.push_back(std::move(f));
  }
  return out;
}

bool structure_from_args(std::span<const xb::Item> args, Structure& out, std::string* why) {
  auto arg = [&](size_t i) -> const xb::Item& { return i < args.size() ? args[i] : xb::Args::nilItem(); };
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  const xb::Item& fields = arg(1);
  out = Structure{};
  if (fields.isNil()) {
    out.fields = default_structure();
    return true;
  }
  if (fields.isString()) {
    out.fields = parse_field_list(fields.asString());
    return true;
  }
  if (!fields.isArray()) return fail("the fields are neither a field list text nor an array");
  if (args.size() >= 5) {
    auto names = fields.elements();
    auto types = arg(2).elements();
    auto lens = arg(3).elements();
    auto decs = arg(4).elements();
    // The names array sets the count; types, lengths or decimals arrays that run short give 'C', 0
    // and 0.
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].isNil()) continue;
      if (!names[i].isString()) return fail("field name " + std::to_string(i + 1) + " is not a text");
      FieldDef f;
      f.name = trimmed(names[i].asString());
      f.type = typeLetter(trimmed(i < types.size() ? types[i].str() : std::string_view()));
      f.len = i < lens.size() ? number(lens[i]) : 0;
      f.dec = i < decs.size() ? number(decs[i]) : 0;
      out.fields.push_back(std::move(f));
    }
    return true;
  }
  for (const xb::Item& row : fields.elements()) {
    auto e = row.elements();
    if (e.size() < 2 || !e[0].isString() || !e[1].isString())
      return fail("each structure row is {name, type, length, decimals}");
    FieldDef f;
    f.name = trimmed(e[0].asString());
    f.type = typeLetter(trimmed(e[1].asString()));
    f.len = e.size() > 2 ? number(e[2]) : 0;
    f.dec = e.size() > 3 ? number(e[3]) : 0;
    // Index 4, the position, is never read; only a non-NIL sixth element becomes an alias.
    if (e.size() > 5 && !e[5].isNil()) out.aliases.emplace_back(f.name, e[5]);
    out.fields.push_back(std::move(f));
  }
  return true;
}

}  // namespace lexmere::db
