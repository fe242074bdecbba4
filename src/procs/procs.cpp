// The script-level export functions: their arguments read into the C++
// calls of export_functions.h. Called with an empty source (DLMCOPY: with no
// arguments at all) while the window layer is present, each runs its dialog
// instead.
#include "procs/procs.h"

#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/field_lengths.h"
#include "procs/import_procs.h"
#include "procs/odbc_functions.h"
#include "procs/procedure_forms.h"
#include "procs/record_lines.h"
#include "procs/text_procedures.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

Progress progress_at(const xb::Args& a, size_t init, size_t step) { return Progress{a[init], a[step]}; }

// EXPORT_SQL(cSource, xTarget, cDialect, cCondition, lRemoveTags, bInit, bStep, lEscapeMarks)
xb::Item fnExportSql(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_EXPORT_SQL_UI");
  ExportSqlArgs args;
  args.source = text_arg(a, 0);
  args.target = a[1];
  args.condition = text_arg(a, 3);
  args.text = {a.logAt(4), a.logAt(7)};
  args.progress = progress_at(a, 5, 6);
  return xb::lgc(export_sql(args));
}

// EXPORT_SQLITE(cSource, cDatabase, cCondition, lRemoveTags, bInit, bStep, lEscapeMarks)
xb::Item fnExportSqlite(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_EXPORT_SQLITE_UI");
  ExportSqliteArgs args;
  args.source = text_arg(a, 0);
  args.database = text_arg(a, 1);
  args.condition = text_arg(a, 2);
  args.text = {a.logAt(3), a.logAt(6)};
  args.progress = progress_at(a, 4, 5);
  return xb::lgc(export_sqlite(args));
}

// ODBCCOPY(cSource, cTarget, cDriver, cCondition, lRemoveTags, bInit, bStep)
xb::Item fnOdbcCopy(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_ODBCCOPY_UI");
  OdbcCopyArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.driver = text_arg(a, 2);
  args.condition = text_arg(a, 3);
  args.remove_tags = a.logAt(4);
  args.progress = progress_at(a, 5, 6);
  return xb::lgc(odbc_copy(args));
}

// DLMCOPY(cSource, cTarget, cDelimiter, cQuote, cEncoding, bInit, bStep, lEscapeMarks, lOneLine)
xb::Item fnDlmCopy(xb::Args& a) {
  if (a.size() == 0) return dialog_or_false("LXMPROC_DLMCOPY_UI");
  DlmCopyArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.delimiter = text_arg(a, 2, ",");
  args.quote = text_arg(a, 3, "\"");
  const std::string encoding = text_arg(a, 4, "Legacy Lexmere");
  if (encoding == "UTF-8") {
    args.encoding = TextEncoding::Utf8;
  } else if (encoding == "UCS-2") {
    args.encoding = TextEncoding::Ucs2;
  } else if (encoding == "Legacy Lexmere") {
    args.encoding = TextEncoding::Legacy;
  } else {
    // Written in the legacy code page under another name, the file would
    // be read wrongly wherever that name is believed.
    report_failure("DLMCOPY", "unknown encoding \"" + encoding + "\" (Legacy Lexmere, UTF-8 or UCS-2)");
    return xb::lgc(false);
  }
  args.progress = progress_at(a, 5, 6);
  args.escape_marks = a.logAt(7);
  args.one_line = a.logAt(8);
  return xb::lgc(dlm_copy(args));
}

// SDFCOPY(cSource, cTarget, lNames, bInit, bStep)
xb::Item fnSdfCopy(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_SDFCOPY_UI");
  SdfCopyArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.names = a.logAt(2);
  args.progress = progress_at(a, 3, 4);
  return xb::lgc(sdf_copy(args));
}

// DBFCOPY(cSource, cTarget, nMaxLength, bInit, bStep)
xb::Item fnDbfCopy(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_DBFCOPY_UI");
  DbfCopyArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.max_length = static_cast<int>(a.intAt(2, 255));
  args.progress = progress_at(a, 3, 4);
  return xb::lgc(dbf_copy(args));
}

}  // namespace

void registerProcs() {
  static const xb::FuncDef defs[] = {
      {"EXPORT_SQL", fnExportSql, xb::kSideEffect},
      {"EXPORT_SQLITE", fnExportSqlite, xb::kSideEffect},
      {"ODBCCOPY", fnOdbcCopy, xb::kSideEffect},
      {"DLMCOPY", fnDlmCopy, xb::kSideEffect},
      {"SDFCOPY", fnSdfCopy, xb::kSideEffect},
      {"DBFCOPY", fnDbfCopy, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
  register_odbc_functions();
  register_record_line_functions();
  register_field_length_functions();
  register_import_functions();
  register_procedure_forms();
  register_text_procedures();
}

}  // namespace lexmere::procs
