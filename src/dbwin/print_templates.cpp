/*
 * Builds record-template text in the print_template.h syntax from a table's fields, and a heading
 * for word lists. visibleFields picks the fields, title turns each field's alias into literal
 * template text, and filled substitutes names into the fixed patterns.
 */
#include "dbwin/print_templates.h"

#include <cstdio>
#include <ctime>

#include "dbwin/script_calls.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::dbwin {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A title as template text: brackets escaped.
std::string literal(const std::string& s) {
  std::string out;
  for (char c : s) {
    // A bracket in a title would otherwise start a field form.
    if (c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

std::string title(DbTable& t, int field) { return literal(t.field_alias_part(field, false, false)); }

std::vector<int> visibleFields(const DbTable& t) {
  std::vector<int> list = t.field_list;
  // Without a field list, every field from 1 to field_count is used.
  if (list.empty())
    for (int f = 1; f <= t.field_count(); ++f) list.push_back(f);
  return list;
}

std::string filled(const char* format, std::initializer_list<std::string> args) {
  std::string out;
  auto it = args.begin();
  for (const char* p = format; *p; ++p) {
    // Only "%s" is replaced, in order; once the arguments run out, any further "%s" stays as text.
    if (p[0] == '%' && p[1] == 's' && it != args.end()) {
      out += *it++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

std::string print_fields_template(DbTable& t, bool empty, bool numbers) {
  std::string s = "\n\n";
  if (numbers) s += "\\BRecord number [#]:\\b\n";
  for (int f : visibleFields(t)) {
    // Entries outside 1..field_count are skipped.
    if (f < 1 || f > t.field_count()) continue;
    const std::string& name = t.fields[static_cast<size_t>(f - 1)].name;
    std::string label = title(t, f);
    // Shorter titles are padded to 10 characters; longer ones are kept whole.
    if (label.size() < 10) label.resize(10, ' ');
    std::string item = "\x12" + label + "\t[" + name + "]";
    s += empty ? item : "[?" + name + ":" + item + "]";
  }
  return s;
}

std::string print_default_template(DbTable& t) {
  std::string s = "[NUMBER]. [^WORD]\n";
  std::string notes;
  for (int f : visibleFields(t)) {
    if (f < 1 || f > t.field_count()) continue;
    const std::string& name = t.fields[static_cast<size_t>(f - 1)].name;
    // These fields are printed elsewhere: NUMBER and WORD on the first line, a "...NUM" field
    // inside its language's entry, and "..._NOTES" fields under the notes heading.
    if (name == "NUMBER" || name == "WORD" || endsWith(name, "NUM") || endsWith(name, "_NOTES")) continue;
    std::string alias = title(t, f);
    // For a field LAT titled Latin this gives "[?LAT:Latin [@LAT:\I[LAT]\i ([LATNUM])], ]", so
    // every entry ends with ", ".
    s += filled("[?%s:%s [@%s:\\I[%s]\\i ([%sNUM])], ]", {name, alias, name, name, name});
    notes += filled("[?%s_NOTES:\\B%s:\\b [@%s_NOTES:[%s_NOTES]]", {name, alias, name, name}) + "\n]";
  }
  // [.] turns the comma after the last entry into a period.
  s += "[.]\n";
  // The notes block prints only when some field whose name ends in _NOTES is filled.
  s += "[?*_NOTES:\n\\C\\BReferences and notes:\\b\n\n" + notes + "\\c]";
  s += "\n";
  return s;
}

std::string print_wordlist_header(DbTable& t) {
  std::string stem = xb::upperAscii(xb::rdd::fileStem(t.file_name));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  // Day, two-digit month and four-digit year, in local time.
  std::snprintf(date, sizeof date, "[Text version of database, created %d/%02d/%d].", local.tm_mday,
                local.tm_mon + 1, local.tm_year + 1900);
  return "100-wordlist for: [" + stem + "].\n" + date + "\n\n" + t.inf_read("DBINFO") + "\n";
}

}  // namespace lexmere::dbwin
