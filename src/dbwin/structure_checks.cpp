/*
 * Checks and normalizes the rows of a structure table, in which each record describes one field by
 * name, type, length, decimals and a description column. It also sets up the edit hints of that
 * table and of a print-options table. Each per-column check corrects the typed value and writes it
 * through LXREPLACE inside counted(), which compares the row before and after and increases the
 * table's change count only when the row differs. structure_validate runs every row through the
 * name and type checks and sums the lengths against the record-size limit, answering the row and
 * column of the first fault.
 */
#include "dbwin/structure_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "dbwin/script_calls.h"
#include "runtime/core/host.h"

namespace lexmere::dbwin {

namespace {

// These are column numbers in the structure table. Column 5 has no check.
enum StructField { kName = 1, kType = 2, kLen = 3, kDec = 4, kAlias = 6 };

xb::Item value(DbTable& t, const char* field) { return t.eval_block(field); }
// A value that is not numeric counts as 0.
long number(DbTable& t, const char* field) {
  xb::Item v = value(t, field);
  return v.isNumeric() ? long(v.asInt()) : 0;
}
std::string text(DbTable& t, const char* field) { return text_of(value(t, field)); }

// Evaluates a code block's text on the table.
void runBlock(DbTable& t, const std::string& block) {
  xb::Item b = t.eval_block(block);
  if (b.isBlock()) call("EVAL", {b});
}

// The number is passed twice, so a format with two %ld, such as the numeric case of the length
// check, gets it in both places. A format with a single %ld ignores the extra argument.
std::string format(const char* fmt, long n) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, n, n);
  return buf;
}

// The row's fields as they stand, to count a change when they differ after.
struct RowImage {
  std::string type;
  long len, dec;
  std::string name, alias;
  bool operator==(const RowImage&) const = default;
};
RowImage image(DbTable& t) {
  return {text(t, "FIELD_TYPE"), number(t, "FIELD_LEN"), number(t, "FIELD_DEC"), trim_end(text(t, "FIELD_NAME")),
          text(t, "FieldGet(6)")};
}
template <class Fn>
void counted(DbTable& t, Fn change) {
  // The area and record are set before anything is read, so both images and the change apply to
  // the row being edited.
  t.select_area();
  t.go_to(t.current_record);
  RowImage before = image(t);
  change();
  if (!(image(t) == before)) ++t.change_count;
}

void replace(DbTable& t, const char* field, const xb::Item& v) { call("LXREPLACE", {xb::Item::string(field), v}); }

constexpr const char* kTypeMessage =
    "Field type can be one of:\nLegacy [C]haracter, [D]ate, [I] Binary Integer, [L]ogical, [M]emo, [N]umeric, "
    "Legacy [V]ariable-length, [CU] Character Unicode, [VU] Variable-width Unicode";

}  // namespace

void structure_table_setup(DbTable& t) {
  // The columns are edited in the order name, description, type, length, decimals. Columns the
  // table does not have are dropped.
  t.field_list = {1, 6, 2, 3, 4};
  t.field_list.erase(std::remove_if(t.field_list.begin(), t.field_list.end(),
                                    [&](int f) { return f > t.field_count(); }),
                     t.field_list.end());
  // Hints are indexed by field number, with slot 0 unused. Fields without their own hint keep this
  // default text.
  t.hints.assign(size_t(t.field_count()) + 1, "///");
  const char* hints[] = {"Enter a field name here", "Enter a field type here", "Enter a field length here",
                         "Enter the number of decimal places (for numeric fields only)"};
  for (int f = 1; f <= 4 && f <= t.field_count(); ++f) t.hints[size_t(f)] = hints[f - 1];
  if (t.field_count() >= 6) t.hints[6] = "Enter description for the field";
  // Field 5 has no hint of its own: the usual field description.
  if (t.field_count() >= 5) t.hints[5] = "";
}

void print_options_table_setup(DbTable& t) {
  static const std::pair<int, const char*> kHints[] = {
      {5, "Enter any expression instead of %s."},
      {3, "Enter Y (T) if you want the field %s to be printed. Otherwise, enter N (F)."},
      {4, "Enter Y (T) if you want the field name to be printed. Otherwise, enter N (F)."},
      {6, "Enter Y (T) for small printing of %s. Otherwise, enter N (F)."},
      {7, "Enter Y (T) for italic printing of %s. Otherwise, enter N (F)."},
      {8, "Enter Y (T) for underscored printing of %s. Otherwise, enter N (F)."},
      {9, "Enter Y (T) for bold printing of %s. Otherwise, enter N (F)."},
      {10, "Enter (if you wish) the opening delimiter for %s."},
      {11, "Enter (if you wish) the closing delimiter for %s."},
      {12, "Enter indent width for %s (0 for none)."},
      {13, "Enter Y (T) if you want to print blank spaces in %s. Otherwise, enter N (F)."},
      {14, "Enter Y (T) if you want to print hyphens instead of blanks in %s. Otherwise, enter N (F)."},
      {15, "Enter the name of a subordinate file to be called from %s."},
      {17, "Enter Y (T) if you wish %s to be printed after others. Otherwise, enter N (F)."},
  };
  t.field_list.clear();
  t.hints.assign(size_t(t.field_count()) + 1, "///");
  // Only the listed columns are editable, in the listed order, and those beyond the table's field
  // count are skipped.
  for (const auto& [field, hint] : kHints) {
    if (field > t.field_count()) continue;
    t.field_list.push_back(field);
    t.hints[size_t(field)] = hint;
  }
}

long typed_count(const std::string& text) {
  // strtol reads the leading digits, and non-numeric or negative text becomes 0. For example,
  // "12abc" gives 12 and "-3" gives 0.
  long n = std::strtol(text.c_str(), nullptr, 10);
  return std::max(0L, n);
}

bool structure_check_name(DbTable& t, const std::string& typed) {
  std::string name = trim_end(typed);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  // The characters first: only letters, digits and "_" reach the condition.
  if (auto fault = field_name_fault(name)) {
    show_error(*fault);
    return false;
  }
  long current = t.current_record;
  char condition[160];
  // The condition skips the edited row itself, so a row that already holds its own name is not
  // reported as a duplicate of itself.
  std::snprintf(condition, sizeof condition, "RecNo() != %lu .AND. RTrim(FieldGet(1)) == '%s'",
                static_cast<unsigned long>(current), name.c_str());
  t.locate(condition);
  bool duplicate = !t.eof() && t.rec_no() != current && t.rec_no() > 0;
  // The locate moves the record pointer, so the pointer is returned to the edited row before
  // anything is written.
  t.go_to(current);
  if (duplicate) {
    show_error("Duplicate field name!");
    return false;
  }
  counted(t, [&] { replace(t, "FIELD_NAME", xb::Item::string(name)); });
  return true;
}

bool structure_check_type(DbTable& t, const std::string& typed) {
  std::string s = trim_end(typed);
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  char first = s.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(s[0])));
  // A second letter U or u selects the Unicode variant of C or V. For example, "cu" becomes the
  // Unicode character type, with a length kept between 1 and 32768.
  bool unicode = s.size() >= 2 && (s[1] == 'U' || s[1] == 'u');
  char type = 0;
  const char* block = nullptr;
  // A single character equal to one of the Unicode type codes is taken as it stands, not
  // upper-cased.
  if (s.size() == 1 && (s[0] == kUnicodeCharType || s[0] == kUnicodeMemoType)) first = s[0];
  switch (first) {
    case 'C':
      type = unicode ? kUnicodeCharType : 'C';
      block = unicode ? "{|| lxReplace('FIELD_LEN', Min(Max(1, FIELD_LEN), 32768)) }"
                      : "{|| lxReplace('FIELD_LEN', Min(Max(1, FIELD_LEN), 65535)) }";
      break;
    case kUnicodeCharType:
      type = kUnicodeCharType;
      block = "{|| lxReplace('FIELD_LEN', Min(Max(1, FIELD_LEN), 32768)) }";
      break;
    case 'D': type = 'D'; block = "{|| lxReplace('FIELD_LEN', 8) }"; break;
    case 'I':
      type = 'I';
      // The length is snapped to a valid integer width: 5 or more becomes 8, 3 to 4 becomes 4,
      // below 1 becomes 1, and 1 or 2 stays.
      block = "{|| lxReplace('FIELD_LEN', If( FIELD_LEN >= 5, 8, If( FIELD_LEN >= 3, 4, If( FIELD_LEN < 1, 1, "
              "FIELD_LEN ) ) )) }";
      break;
    case 'L': type = 'L'; block = "{|| lxReplace('FIELD_LEN', 1) }"; break;
    case 'M': type = 'M'; block = "{|| lxReplace('FIELD_LEN', If(FIELD_LEN == 10, 10, 4)) }"; break;
    case 'N':
      type = 'N';
      // The length is clamped to 2..19 and the decimals to at most length minus 3. For example,
      // length 10 with 9 decimals becomes 7 decimals.
      block = "{|| lxReplace('FIELD_LEN', Min(Max(2, FIELD_LEN), 19)), lxReplace('FIELD_DEC', Min(Max(0, FIELD_LEN "
              "- 3), FIELD_DEC)) }";
      break;
    case 'V':
      type = unicode ? kUnicodeMemoType : 'V';
      block = unicode ? "{|| lxReplace('FIELD_LEN', 4) }" : "{|| lxReplace('FIELD_LEN', 6) }";
      break;
    case kUnicodeMemoType: type = kUnicodeMemoType; block = "{|| lxReplace('FIELD_LEN', 4) }"; break;
    default: break;
  }
  // Any other type letter is rejected and nothing is written.
  if (!type) {
    show_error(kTypeMessage);
    return false;
  }
  counted(t, [&] {
    replace(t, "FIELD_TYPE", xb::Item::string(std::string(1, type)));
    runBlock(t, block);
    // Every type except N gets 0 decimals.
    if (type != 'N') replace(t, "FIELD_DEC", xb::Item::integer(0));
  });
  return true;
}

bool structure_check_length(DbTable& t, const std::string& typed) {
  long n = typed_count(typed);
  counted(t, [&] {
    std::string type = text(t, "FIELD_TYPE");
    // An empty type is treated as C. The typed number is always corrected to a valid length for
    // the type, never rejected.
    char c = type.empty() ? 'C' : type[0];
    switch (c) {
      case kUnicodeCharType: runBlock(t, format("{|| lxReplace('FIELD_LEN', Min(Max(1, %ld), 32768)) }", n)); break;
      case kUnicodeMemoType: replace(t, "FIELD_LEN", xb::Item::integer(4)); break;
      case 'C': runBlock(t, format("{|| lxReplace('FIELD_LEN', Min(Max(1, %ld), 65535)) }", n)); break;
      case 'D': replace(t, "FIELD_LEN", xb::Item::integer(8)); break;
      case 'I': replace(t, "FIELD_LEN", xb::Item::integer(n > 4 ? 8 : n > 2 ? 4 : n >= 1 ? n : 1)); break;
      case 'L': replace(t, "FIELD_LEN", xb::Item::integer(1)); break;
      case 'M': replace(t, "FIELD_LEN", xb::Item::integer(n == 10 ? 10 : 4)); break;
      case 'N':
        // The typed length also limits the decimals. For example, typing 5 on an N field with 4
        // decimals stores length 5 and decimals min(2, 4) = 2.
        runBlock(t, format("{|| lxReplace('FIELD_LEN', Min(Max(2, %ld), 19)), lxReplace('FIELD_DEC', Min(Max(0, %ld "
                           "- 3), FIELD_DEC)) }",
                           n));
        break;
      case 'V': replace(t, "FIELD_LEN", xb::Item::integer(6)); break;
      default: break;
    }
  });
  return true;
}

bool structure_check_decimals(DbTable& t, const std::string& typed) {
  long n = typed_count(typed);
  counted(t, [&] {
    if (text(t, "FIELD_TYPE") == "N")
      runBlock(t, format("{|| lxReplace('FIELD_DEC', Min(Max(0, FIELD_LEN - 3), %ld)) }", n));
    else
      replace(t, "FIELD_DEC", xb::Item::integer(0));
  });
  return true;
}

bool structure_check_alias(DbTable& t, const std::string& typed) {
  // The description is stored exactly as typed, by column number.
  counted(t, [&] { call("LXREPLACE", {xb::Item::integer(kAlias), xb::Item::string(typed)}); });
  return true;
}

bool structure_check_field(DbTable& t, int field, const std::string& text) {
  switch (field) {
    case kName: return structure_check_name(t, text);
    case kType: return structure_check_type(t, text);
    case kLen: return structure_check_length(t, text);
    case kDec: return structure_check_decimals(t, text);
    case kAlias: return structure_check_alias(t, text);
    // Columns without a check, such as 5, accept anything.
    default: return true;
  }
}

std::optional<StructureFault> structure_validate(DbTable& t) {
  t.select_area();
  t.refresh_counts();
  // A structure with no rows fails at row 1, column 1.
  if (t.record_count <= 0) {
    show_error("A database must have at least one field defined!");
    t.current_record = 1;
    return StructureFault{1, 1};
  }
  long total = 0;
  for (long r = 1; r <= t.record_count; ++r) {
    t.select_area();
    t.go_to(r);
    // current_record is set because counted() goes back to it before each write.
    t.current_record = r;
    std::string name = text_of(t.eval_block("AllTrim(FIELD_NAME)"));
    std::string type = text(t, "FIELD_TYPE");
    // Re-running the name and type checks on the stored values catches duplicate names and unknown
    // types. It may also rewrite lengths and increase the change count.
    if (!structure_check_name(t, name)) return StructureFault{r, kName};
    if (!structure_check_type(t, type)) return StructureFault{r, kType};
    total += number(t, "FIELD_LEN");
    // One byte beyond the sum of the field lengths is counted against the limit. The fault is
    // reported at the length of the first row that goes over.
    if (total + 1 > kMaxRecordLength) {
      char msg[200];
      std::snprintf(msg, sizeof msg, "The record is longer than %ld bytes from the field %s on.", kMaxRecordLength,
                    name.c_str());
      show_error(msg);
      return StructureFault{r, kLen};
    }
  }
  return std::nullopt;
}

}  // namespace lexmere::dbwin
