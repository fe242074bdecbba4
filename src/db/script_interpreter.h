// INTER, the script interpreter: runs an xBase script file line by line
// without compiling it.
//
// A script file is plain text, one statement per line (CR LF, CR or LF):
//   DO WHILE c / EXIT / LOOP / ENDDO
//   IF c / ELSE / ENDIF
//   DO CASE / CASE c / OTHERWISE / ENDCASE
//   RETURN
// and any other line an expression run by the macro compiler (assignments,
// calls of the table commands). A line beginning with "*" is a comment, as
// is the text from "&&" on (outside quotes); empty lines are skipped.
// Keywords are whole words in any case ("IFX := 1" is an assignment).
//
// The control structures live on three stacks of 100 entries (the outer
// level and 99 nested ones); deeper nesting is a structural error. While a
// script runs, the private variables WCOND, ICOND and CCOND hold the
// conditions of the innermost loop, IF and CASE (".T." when none), and
// B_TEST_VAR the line being interpreted. A structural error or a run-time
// error stops the script with a box holding the public ERROR_MESS,
// " (line ", a line number and ") :"; the number is the count of lines
// before the line at fault for a structural error, the failing line's own
// number (from 1) for a run-time error. At the end the table of the current
// work area is closed.
#pragma once

#include <string>

namespace lexmere::db {

// Runs a script file; a name that does not exist and has no extension gets
// ".PRG". Answers false when the script stopped on an error. A file that
// cannot be read raises the open error.
bool run_script(const std::string& file);

// Registers INTER.
void register_script_interpreter();

}  // namespace lexmere::db
