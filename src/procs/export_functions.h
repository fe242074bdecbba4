// The exports as C++ functions. The script-level functions of the same names
// (procs.h registers them) read their arguments into these structures;
// native callers and tests call them directly. Each answers false after a
// failure, which it has reported (export_report.h); a missing source gives
// false without a message (the dialogs test the source first).
#pragma once

#include <string>
#include <vector>

#include "procs/export_run.h"
#include "procs/export_values.h"
#include "runtime/core/item.h"

namespace lexmere::procs {

struct ExportSqlArgs {
  std::string source;
  xb::Item target;  // a file name, or a block that receives each statement
  std::string condition;
  TextOptions text;
  Progress progress;
};
bool export_sql(const ExportSqlArgs& args);

struct ExportSqliteArgs {
  std::string source;
  std::string database;
  std::string condition;
  TextOptions text;
  Progress progress;
};
bool export_sqlite(const ExportSqliteArgs& args);

struct OdbcCopyArgs {
  std::string source;
  std::string target;
  std::string driver;  // the ODBC driver's name, as the driver manager lists it
  std::string condition;
  bool remove_tags = false;
  Progress progress;
};
bool odbc_copy(const OdbcCopyArgs& args);

enum class TextEncoding { Legacy, Utf8, Ucs2 };
struct DlmCopyArgs {
  std::string source;
  std::string target;
  std::string delimiter = ",";
  std::string quote = "\"";
  TextEncoding encoding = TextEncoding::Legacy;
  Progress progress;
  bool escape_marks = false;
  bool one_line = false;
};
bool dlm_copy(const DlmCopyArgs& args);

struct SdfCopyArgs {
  std::string source;
  std::string target;
  bool names = false;
  Progress progress;
};
bool sdf_copy(const SdfCopyArgs& args);

struct DbfCopyArgs {
  std::string source;
  std::string target;
  int max_length = 255;
  Progress progress;  // bStep answering .F. ends the copy early
};
bool dbf_copy(const DbfCopyArgs& args);

// The widest value of each memo and variable field of the table in the
// current work area, at most cap; 0 for the other fields. The scan of a
// field stops once it reaches cap; the table is left at its first record.
std::vector<int> calc_max_len(int cap);

}  // namespace lexmere::procs
