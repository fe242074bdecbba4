/*
 * Builds the text handed to an ODBC driver when copying a table: the connection string, a CREATE
 * TABLE statement, the head of an INSERT and one literal per value, all as UTF-16. Driver-name
 * tests choose the Excel and SQLite variations of the connection string and the Excel file
 * extension. Names and paths are validated before being embedded, and a refusal comes back as an
 * empty optional with a reason. The INSERT head ends with an open value list, to be followed by
 * literals built by odbc_literal.
 */
#include "procs/odbc_statements.h"

#include <cctype>

#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

// utf16_of gives an empty string for input it cannot convert, so an unconvertible name becomes
// empty.
std::u16string backquoted(std::string_view name) { return utf16_of(quoted(name, '`')); }

// Whether a connection-string value must be put between braces: it holds a
// ";" or starts with "{" or a blank.
bool needs_braces(std::u16string_view value) {
  // The trailing-blank test goes beyond the header's description: "a;b", "{x" and "x " all need
  // braces.
  return value.find(u';') != std::u16string_view::npos ||
         (!value.empty() && (value.front() == u'{' || value.front() == u' ' || value.back() == u' '));
}

std::u16string braced_if_needed(std::u16string_view value, bool braces) {
  std::u16string out(value);
  return braces ? u"{" + out + u"}" : out;
}

}  // namespace

// All or nothing: invalid UTF-8 gives an empty string, never a partial conversion.
std::u16string utf16_of(std::string_view utf8) {
  std::optional<std::u16string> units = text::utf8_to_ucs2le_fast(utf8.data(), static_cast<std::ptrdiff_t>(utf8.size()));
  return units ? *units : std::u16string();
}

// Case-sensitive, unlike the SQLite test below, which lowercases ASCII letters after converting to
// UTF-8.
bool is_excel_driver(std::u16string_view driver) { return driver.find(u"Excel") != std::u16string_view::npos; }

bool is_sqlite_driver(std::u16string_view driver) {
  std::string name = utf8_from_ucs2(driver);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.find("sqlite") != std::string::npos;
}

// "Book.XLS" stays as is, "data.csv" becomes "data.csv.xls", and "ab" (shorter than four bytes)
// becomes "ab.xls".
std::string odbc_target_name(std::u16string_view driver, std::string_view target) {
  std::string name(target);
  if (!is_excel_driver(driver)) return name;
  std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".xls" ? name : name + ".xls";
}

std::optional<std::u16string> odbc_connection_string(std::u16string_view driver, std::string_view target,
                                                     std::string* error) {
  // The driver name is written between braces, so a "}" would end it early.
  if (driver.find(u'}') != std::u16string_view::npos || driver.find(u'\0') != std::u16string_view::npos) {
    *error = "The ODBC driver name cannot contain \"}\": " + utf8_from_ucs2(driver);
    return std::nullopt;
  }
  const std::u16string path = utf16_of(target);
  // The path also goes inside double quotes in CREATE_DB, so a double quote is refused as well as
  // "}".
  if (path.find_first_of(u"}\"") != std::u16string::npos || path.find(u'\0') != std::u16string::npos) {
    *error = "The target name cannot contain \"}\" or a double quote: " + std::string(target);
    return std::nullopt;
  }
  // One decision covers both attributes: for the path a;b, CREATE_DB={"a;b"} and DBQ={a;b}.
  const bool braces = needs_braces(path);
  const std::u16string dbq = braced_if_needed(path, braces);
  const std::u16string create_db = braced_if_needed(u"\"" + path + u"\"", braces);
  std::u16string s = u"DRIVER={" + std::u16string(driver) + u"};DSN='';";
  if (is_excel_driver(driver)) s += u"FIRSTROWHASNAMES=1;";
  s += u"READONLY=FALSE;CREATE_DB=" + create_db + u";DBQ=" + dbq;
  if (is_sqlite_driver(driver)) s += u";Database=" + dbq;
  return s;
}

// text_lengths is indexed in parallel with fields and must have an entry for every text field.
std::u16string odbc_create_statement(std::string_view table, const std::vector<SourceField>& fields,
                                     const std::vector<int>& text_lengths) {
  std::u16string s = u"CREATE TABLE " + backquoted(table) + u" (";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) s += u", ";
    s += backquoted(fields[i].name);
    switch (fields[i].type) {
      case 'C':
      case 'V':
      // A field with text_lengths[i] of 30 gives " TEXT(30)".
      case 'M': s += utf16_of(" TEXT(" + std::to_string(text_lengths[i]) + ")"); break;
      case 'N':
      case 'I': s += u" NUMBER"; break;
      case 'L': s += u" LOGICAL"; break;
      case 'D': s += u" DATETIME"; break;
      default: break;
    }
  }
  s += u")";
  return s;
}

std::u16string odbc_insert_head(std::string_view table, const std::vector<SourceField>& fields) {
  std::u16string s = u"INSERT INTO " + backquoted(table) + u" (";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) s += u",";
    s += backquoted(fields[i].name);
  }
  s += u") VALUES (";
  return s;
}

// "O'Neil" becomes 'O''Neil'; a number goes through number_text, and an empty ISO date or any
// other type gives null.
std::u16string odbc_literal(const xb::Item& value, bool remove_tags) {
  switch (value.type()) {
    case xb::Type::String: {
      TextOptions options;
      options.remove_tags = remove_tags;
      std::u16string units = text::lxm_to_ucs2(prepared_text(value.str(), options));
      std::u16string out = u"'";
      for (char16_t u : units) {
        out += u;
        if (u == u'\'') out += u;
      }
      return out + u"'";
    }
    case xb::Type::Numeric: return utf16_of(number_text(value));
    case xb::Type::Logical: return value.asLogical() ? u"1" : u"0";
    case xb::Type::Date: {
      std::string d = iso_date(value.asDate());
      return d.empty() ? u"null" : utf16_of("'" + d + "'");
    }
    default: return u"null";
  }
}

}  // namespace lexmere::procs
