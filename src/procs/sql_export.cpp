/*
 * Runs one SQL export through a sink: the source is opened and the condition compiled first, then,
 * wrapped in trapped(), the sink creates the table, begins, inserts each record that passes and
 * commits, and the first step that answers false ends the run.
 */
#include "procs/sql_export.h"

#include "procs/target_file.h"
#include "procs/trapped.h"

namespace lexmere::procs {

bool run_sql_export(const SqlExportRequest& request, SqlSink& sink, std::string* error) {
  std::optional<SourceTable> source = SourceTable::open(request.source, "_SYSEXPORTSQL", error);
  if (!source) return false;
  RecordCondition condition;
  if (!condition.compile(request.condition, *source, error)) return false;
  return trapped(
      [&] {
        if (!sink.create(file_stem(request.source), source->fields(), error)) return false;
        bool more = source->go_top();
        request.progress.start(source->record_count());
        if (!sink.begin(error)) return false;
        for (; more; more = source->skip()) {
          bool passes = false;
          if (!condition.passes(*source, &passes, error)) return false;
          if (passes && !sink.insert(*source, error)) return false;
          const uint32_t recno = source->recno();
          // Progress follows record numbers, not passed records: over records 1 to 2,500 it
          // advances at 1,000 and 2,000 only, and a multiple that SET DELETED skips is never
          // reported.
          if (recno % 1000 == 0) request.progress.advance(recno);
        }
        return sink.commit(error);
      },
      error);
}

}  // namespace lexmere::procs
