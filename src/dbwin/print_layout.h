// Print layouts: the table ".prt" beside a database (its stem with the
// extension ".prt", a plain DBF table), one row per field of the database,
// the page options in its first row. Users edit it in the print-options
// view; PRT2FS turns it into a record template (print_template.h).
//
// | field      | type | width | meaning                                        |
// |------------|------|-------|------------------------------------------------|
// | FIELD_NAME | C    | 15    | database field                                 |
// | FIELD_TYPE | C    | 1     | its type (rows with a blank type are ignored)  |
// | PRFD       | L    | 1     | print the field                                |
// | PRFN       | L    | 1     | print the caption NEWFN before it              |
// | NEWFN      | C    | 254   | caption (older layouts: 50)                    |
// | MINI       | L    | 1     | small type (\C...\c)                           |
// | ITALIC     | L    | 1     | italic (\I...\i)                               |
// | SUBSCR     | L    | 1     | underlined (\U...\u)                           |
// | DOUBLE     | L    | 1     | bold (\B...\b)                                 |
// | OPDELIM    | C    | 4     | text before the value                          |
// | CLDELIM    | C    | 4     | text after the value                           |
// | LNFD       | N    | 2     | line feeds before the field                    |
// | BLFD       | L    | 1     | print even when empty                          |
// | HYPHEN     | L    | 1     | print "---" for an empty value                 |
// | SUBORD     | C    | 50    | linked table printed with this field           |
// | POLYPRINT  | L    | 1     | kept from older layouts                        |
// | AFTPRINT   | L    | 1     | the linked record after the record; without    |
// |            |      |       | SUBORD, the field in a second pass             |
// | PRINTTYPE  | C    | 1     | kept from older layouts                        |
// | CODE_TABLE | C    | 12    | kept from older layouts                        |
// | GRAPH_MODE | L    | 1     | kept from older layouts                        |
// | DENSITY    | C    | 1     | kept from older layouts                        |
// | CH_SPACE   | N    | 2     | kept from older layouts                        |
// | PRO_PRIN   | L    | 1     | kept from older layouts                        |
// | LEFT_MARG  | N    | 2     | kept from older layouts                        |
// | MARGIN     | N    | 5.2   | left margin in inches (first row)              |
// | RIGHT_MARG | N    | 5.2   | right margin in inches (first row)             |
// | PAGE_LEN   | N    | 4     | kept from older layouts                        |
// | SYM_NUM    | N    | 3     | kept from older layouts                        |
// | INCHES     | N    | 4.2   | lines per inch, 0 for the default (first row)  |
// | INDENTING  | N    | 2     | first-line indent, units of 120 twips (row 1)  |
// | START_REC  | N    | 10    | first record to print (first row)              |
// | REC_NUM    | N    | 10    | number of records to print (first row)         |
// | LINE_FEED  | L    | 1     | an empty paragraph after each record (row 1)   |
// | PRINTPAGE  | L    | 1     | kept from older layouts                        |
// | STARTPAGE  | N    | 10    | kept from older layouts                        |
// | OUTPUT     | C    | 1     | kept from older layouts                        |
// A layout without AFTPRINT or PRINTTYPE is of an older form and is
// rebuilt, its rows carried over field by field by name.
#pragma once

#include <optional>
#include <string>

namespace lexmere::dbwin {

// The page options of a layout's first row.
struct PrintOptions {
  double margin = 1.0;        // inches
  double right_margin = 0.5;  // inches
  double lines_per_inch = 0;  // 0: the default spacing
  long indent = 0;            // units of 120 twips
  long start_record = 1;
  long record_count = 0;
  bool line_feed = true;
};

// The layout file of a database.
std::string print_layout_path(const std::string& database);

// CHKPRTFILE: makes sure the layout exists in the current form. The old
// layout is kept under a unique name beside it until the new one is
// complete. false when it cannot be made.
bool check_print_layout(const std::string& database);

// PRT2FS: the record template of the layout (made first when missing).
std::string prt2fs(const std::string& database);

// GETPRINTOPTIONS and UPDATEPRT ("TO_PR": the layout open under that
// alias).
std::optional<PrintOptions> read_print_options(const std::string& database);
bool write_print_options(const PrintOptions& options, const std::string& database);

// Registers CHKPRTFILE, PRT2FS, GETPRINTOPTIONS and UPDATEPRT.
void register_print_layout_functions();

}  // namespace lexmere::dbwin
