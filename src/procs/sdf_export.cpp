// SDFCOPY: one line of text per record (the internal 8-bit text, each
// field's text and a blank, as RECORD gives it but with dates written
// yyyy-mm-dd), for record numbers 1 to the record count, lines separated by
// CR LF and none after the last. A line break inside a value is written as
// a blank, so that every line is one record. The table is read in a work
// area of its own, so the table a view has open in the current work area
// stays open.
#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/record_lines.h"
#include "procs/source_table.h"
#include "procs/target_file.h"
#include "procs/trapped.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {

bool sdf_copy(const SdfCopyArgs& args) {
  std::optional<std::string> source_path = find_source_file(args.source);
  if (!source_path) return false;
  std::string error;
  auto fail = [&] {
    report_failure("SDFCOPY", error);
    return false;
  };
  if (args.target.empty()) {
    error = "no target file";
    return fail();
  }
  error = xb::rdd::targetClash(*source_path, xb::rdd::FileKind::Table, args.target, xb::rdd::FileKind::File);
  if (!error.empty()) return fail();
  TargetFile file;
  if (!file.create(xb::rdd::normalisePath(args.target), &error)) return fail();
  std::optional<SourceTable> source = SourceTable::open(*source_path, "_SYSSDFCOPY", &error);
  if (!source) return fail();
  const bool ok = trapped(
      [&] {
        const uint32_t count = source->record_count();
        args.progress.start(count);
        for (uint32_t i = 1; i <= count; ++i) {
          source->go_to(i);
          std::string line = spaced_record(source->work_area(), args.names);
          if (line.find_first_of("\r\n") != std::string::npos) line = on_one_line(line);
          if (i < count) line += "\r\n";
          if (!file.write(line, &error)) return false;
          args.progress.advance(i);
        }
        return true;
      },
      &error);
  source.reset();
  if (!ok || !file.commit(&error)) return fail();
  return true;
}

}  // namespace lexmere::procs
