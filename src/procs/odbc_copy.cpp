// ODBCCOPY: one table into a file-based ODBC data source (an Excel
// workbook, an SQLite database ...) whose driver is chosen by name. The
// driver creates the file under a private folder beside the target; once
// every statement succeeded and the connection is closed, the file is
// renamed over the target, so a failed copy leaves an existing target alone.
// A failed connection, a rejected CREATE or INSERT is reported with the
// driver's first diagnostic (a rejected INSERT also goes to the debug file as
// "Bad SQL statement: ...") and the copy answers .F.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/field_lengths.h"
#include "procs/odbc_handles.h"
#include "procs/odbc_statements.h"
#include "procs/target_file.h"
#include "procs/trapped.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

constexpr int kExcelTextLength = 255;
constexpr int kTextLength = 1000000;

// The debug file of the shell, when it is there.
void debug_line(const std::string& text) {
  if (xb::Registry::global().find("DEBUG")) xb::callByName("DEBUG", std::vector<xb::Item>{xb::str(text)});
}

std::string file_name_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The copy proper, from the connection on; false with *error set.
bool copy_rows(const OdbcCopyArgs& args, SourceTable& source, const std::u16string& connection_string,
               const std::vector<int>& lengths, const std::string& table, std::string* error) {
  RecordCondition condition;
  if (!condition.compile(args.condition, source, error)) return false;
  std::shared_ptr<OdbcEnvironment> env;
  if (!odbc_ok(odbc_init(&env))) {
    *error = "Cannot initialise ODBC";
    return false;
  }
  std::shared_ptr<OdbcConnection> connection;
  if (!odbc_ok(odbc_connect(connection_string, env, &connection, error))) return false;
  if (!odbc_ok(odbc_exec(*connection, odbc_create_statement(table, source.fields(), lengths), error))) return false;
  const std::u16string head = odbc_insert_head(table, source.fields());
  const size_t count = source.fields().size();
  bool more = source.go_top();
  args.progress.start(source.record_count());
  for (; more; more = source.skip()) {
    bool passes = false;
    if (!condition.passes(source, &passes, error)) return false;
    if (passes) {
      std::u16string statement = head;
      for (size_t i = 0; i < count; ++i) {
        if (i) statement += u",";
        statement += odbc_literal(source.value(static_cast<int>(i + 1)), args.remove_tags);
      }
      statement += u")";
      if (!odbc_ok(odbc_exec(*connection, statement, error))) {
        debug_line("Bad SQL statement: " + utf8_from_ucs2(statement));
        return false;
      }
    }
    args.progress.advance(source.recno());
  }
  if (!odbc_ok(odbc_commit(*connection, error))) return false;
  if (!odbc_ok(odbc_disconnect(*connection))) {
    *error = "Cannot close the ODBC connection";
    return false;
  }
  connection.reset();
  odbc_deinit(*env);
  return true;
}

}  // namespace

bool odbc_copy(const OdbcCopyArgs& args) {
  std::optional<std::string> source_path = find_source_file(args.source);
  if (!source_path) return false;
  std::string error;
  auto fail = [&](const std::string& message) {
    report_failure("ODBCCOPY", message);
    return false;
  };
  const std::u16string driver = text::lxm_to_ucs2(args.driver);
  const bool excel = is_excel_driver(driver);
  if (args.target.empty()) return fail("no target file");
  const std::string target = odbc_target_name(driver, xb::rdd::normalisePath(args.target));

  // A target the connection string cannot carry is refused before anything
  // is made; the driver then writes into a private folder beside it.
  if (!odbc_connection_string(driver, target, &error)) return fail(error);
  error = xb::rdd::targetClash(*source_path, xb::rdd::FileKind::Table, target, xb::rdd::FileKind::File);
  if (!error.empty()) return fail(error);
  TempFolderBeside folder;
  if (!folder.create(target, &error)) return fail(error);
  const std::string written = folder.folder() + "/" + file_name_part(target);
  std::optional<std::u16string> connection_string = odbc_connection_string(driver, written, &error);
  if (!connection_string) return fail(error);

  std::optional<SourceTable> source = SourceTable::open(*source_path, "_SYSODBCCOPY", &error);
  if (!source) return fail(error);
  const int cap = excel ? kExcelTextLength : kTextLength;
  std::vector<int> lengths;
  bool ok = trapped(
      [&] {
        lengths = longest_values(source->work_area(), cap);
        for (size_t i = 0; i < lengths.size(); ++i) {
          const SourceField& f = source->fields()[i];
          // C fields, and long fields that hold nothing, keep their own length.
          if (f.type == 'C' || lengths[i] == 0) lengths[i] = f.len;
        }
        return copy_rows(args, *source, *connection_string, lengths, file_stem(*source_path), &error);
      },
      &error);
  source.reset();
  if (!ok) return fail(error);
  // A driver that took no notice of the file it was given wrote elsewhere.
  struct stat st;
  if (::stat(written.c_str(), &st) != 0) return fail("The ODBC driver wrote no file " + target);
  if (xb::io::ops().rename(written.c_str(), target.c_str()) != 0) return fail("Cannot replace " + target + ": " + std::strerror(errno));
  return true;
}

}  // namespace lexmere::procs
