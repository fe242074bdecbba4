// The structure table's cell checks on a real structure table: typed text
// to type, length and decimals, refused names with their exact messages,
// and the whole table's validation.
#include "dbwin/structure_checks.h"

#include "dbwin/script_calls.h"
#include "dbwin/work_area_table.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin {
namespace {

class StructureChecks : public test::DbwinTest {
 protected:
  // The structure table of a three-field database, open as a table object.
  std::unique_ptr<DbTable> structure() {
    // Three fields, WORD C 12, GLOSS C 20 and N1 N 5, become rows 1 to 3 of the structure table.
    std::string db = makeTable("words.dbf", "WORD,C,12:GLOSS,C,20:N1,N,5", {});
    // LXCREATESTRUCT answers the path of the structure table it writes.
    std::string file = text_of(eval("LXCREATESTRUCT('" + db + "')"));
    auto t = db_table_open(file, false, 1, std::nullopt, false);
    // Set-up runs only on a table that opened; otherwise null is returned and each test's
    // ASSERT_NE stops it.
    if (t) structure_table_setup(*t);
    return t;
  }
  static std::string field(DbTable& t, const char* name) {
    t.select_area();
    t.go_to(t.current_record);
    // The table's area is selected and moved to current_record first, because the block is
    // evaluated in the selected area at its current record.
    return edit_text(t.eval_block(name));
  }
  void at(DbTable& t, long r) {
    t.select_area();
    t.go_to(r);
    // Keeps the area's position and the table's current_record on the same row.
    t.current_record = r;
  }
  // Answers "" when nothing has been shown, so that `back()` is never called on an empty list.
  std::string lastMessage() { return host.shown.empty() ? "" : host.shown.back().text; }
};

TEST_F(StructureChecks, TypedTypesAndLengthsAreNormalised) {
  auto t = structure();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->field_list, (std::vector<int>{1, 6, 2, 3, 4}));
  struct Case {
    const char* type;
    const char* length;  // typed after the type; "" for none
    std::string stored_type, len, dec;
  } cases[] = {
      {"n", "25", "N", "19", "0"},
      {"vu", "", std::string(1, kUnicodeMemoType), "4", "0"},
      {"cU", "40000", std::string(1, kUnicodeCharType), "32768", "0"},
      {"I", "3", "I", "4", "0"},
      {"I", "0", "I", "1", "0"},
      {"I", "7", "I", "8", "0"},
      {"C", "65536", "C", "65535", "0"},
      {"C", "-5", "C", "1", "0"},
      {"M", "10", "M", "10", "0"},
      {"M", "7", "M", "4", "0"},
      {"d", "3", "D", "8", "0"},
  };
  for (const Case& c : cases) {
    // Every case rewrites row 3 (N1), so each starts from whatever the case before it left.
    at(*t, 3);
    ASSERT_TRUE(structure_check_type(*t, c.type)) << c.type;
    if (*c.length) ASSERT_TRUE(structure_check_length(*t, c.length));
    EXPECT_EQ(field(*t, "FIELD_TYPE"), c.stored_type) << c.type << " " << c.length;
    EXPECT_EQ(field(*t, "FIELD_LEN"), c.len) << c.type << " " << c.length;
    EXPECT_EQ(field(*t, "FIELD_DEC"), c.dec) << c.type << " " << c.length;
  }
  // N 25 with decimals 20: at most 16.
  at(*t, 3);
  structure_check_type(*t, "N");
  structure_check_length(*t, "25");
  structure_check_decimals(*t, "20");
  // With length 25, the 20 decimals typed are cut to 16; a negative count below becomes 0.
  EXPECT_EQ(field(*t, "FIELD_DEC"), "16");
  structure_check_decimals(*t, "-5");
  EXPECT_EQ(field(*t, "FIELD_DEC"), "0");
}

TEST_F(StructureChecks, RefusedTextsChangeNothing) {
  auto t = structure();
  ASSERT_NE(t, nullptr);
  // Row 2 is GLOSS; every refused entry below must leave it exactly as it was.
  at(*t, 2);
  long before = t->change_count;
  struct Case {
    const char* name;
    const char* message;
  } names[] = {
      {"1ABC", "A field name must start with a letter or an underscore"},
      {"ABC-D", "A field name can contain only Roman letters, digits and underscores"},
      {"X'Y", "A field name can contain only Roman letters, digits and underscores"},
      {"word", "Duplicate field name!"},
      {"", "A field name must start with a letter or an underscore"},
  };
  for (const Case& c : names) {
    EXPECT_FALSE(structure_check_name(*t, c.name)) << c.name;
    EXPECT_EQ(lastMessage(), c.message) << c.name;
    EXPECT_EQ(host.shown.back().title, "Error");
  }
  EXPECT_FALSE(structure_check_type(*t, "Q"));
  EXPECT_EQ(lastMessage().substr(0, 25), "Field type can be one of:");
  EXPECT_EQ(field(*t, "TRIM(FIELD_NAME)"), "GLOSS");
  EXPECT_EQ(field(*t, "FIELD_TYPE"), "C");
  // A refused name or type leaves the change count where it was.
  EXPECT_EQ(t->change_count, before);
  // The same name again counts nothing; a new one counts one change.
  EXPECT_TRUE(structure_check_name(*t, "gloss"));
  EXPECT_EQ(t->change_count, before);
  EXPECT_TRUE(structure_check_name(*t, "meaning"));
  // An accepted name is stored uppercase.
  EXPECT_EQ(field(*t, "TRIM(FIELD_NAME)"), "MEANING");
  EXPECT_EQ(t->change_count, before + 1);
}

TEST_F(StructureChecks, ValidationStopsAtTheFirstBadRow) {
  auto t = structure();
  ASSERT_NE(t, nullptr);
  // The structure as created has no fault.
  EXPECT_FALSE(structure_validate(*t).has_value());
  at(*t, 3);
  eval("LXREPLACE('FIELD_NAME', '')");
  auto fault = structure_validate(*t);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->record, 3);
  // Validation reports the first bad row and also moves the table's current record there.
  EXPECT_EQ(t->current_record, 3);
  // A record over 65,535 bytes names the row where it overflows.
  at(*t, 3);
  eval("LXREPLACE('FIELD_NAME', 'N1')");
  at(*t, 1);
  // Row 1 grows to 65535 bytes; with GLOSS 20 and N1 5, the record passes 65,535 at row 1.
  structure_check_length(*t, "65535");
  fault = structure_validate(*t);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->record, 1);
  EXPECT_NE(lastMessage().find("WORD"), std::string::npos);
}

}  // namespace
}  // namespace lexmere::dbwin
