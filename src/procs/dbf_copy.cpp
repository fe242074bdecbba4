// DBFCOPY: a table of the system's own driver as a plain DBF that other
// programs read. Every memo and variable-length field becomes a C field as
// wide as its longest value (at least 1, at most nMaxLength; longer text is
// cut); the other fields stay as they are, and so does the deleted mark of
// each record. The copy is written beside the target and renamed over it
// when complete; bStep answering .F. ends it early (the records copied so
// far are kept).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/table_code_page.h"
#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/field_lengths.h"
#include "procs/source_table.h"
#include "procs/target_file.h"
#include "procs/trapped.h"
#include "runtime/core/file_ops.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/table_hold.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

constexpr int kMaxCharacterLength = 65519;

// The plain driver: no index, no field kinds of the system's own.
constexpr std::string_view kPlainDriver = "DBF";

// `widths`: of the memo and variable fields, their longest values (at most
// the cap); `held`: the source's fields as wide as their values need.
std::vector<xb::rdd::FieldSpec> plain_structure(const std::vector<SourceField>& fields, const std::vector<int>& widths,
                                                const std::vector<xb::rdd::FieldDesc>& held, int cap) {
  std::vector<xb::rdd::FieldSpec> out;
  for (size_t i = 0; i < fields.size(); ++i) {
    const SourceField& f = fields[i];
    if (is_long_text_type(f.type))
      out.push_back({f.name, "C", std::max(1, widths[i]), 0});
    else if (f.type == 'C')
      out.push_back({f.name, "C", std::max(f.len, std::min<int>(held[i].len, cap)), 0});
    else
      out.push_back({f.name, std::string(1, f.type), f.len, f.dec});
  }
  return out;
}

// The target table open in a work area of its own; closed on destruction.
class TargetArea {
 public:
  ~TargetArea() {
    if (area_) {
      std::string ignored;
      trapped([&] { return xb::rdd::AreaTable::global().close(area_); }, &ignored);
    }
  }
  bool open(const std::string& path, int previous) {
    xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
    const bool ok = xb::rdd::useArea(true, kPlainDriver, path, "_SYSDBFCOPYTO", false, false);
    if (ok && t.currentArea()) area_ = t.current();
    t.select(previous);
    return area_ != 0;
  }
  xb::rdd::WorkArea& area() { return *xb::rdd::AreaTable::global().at(area_); }
  // Closes the table, writing what is pending; false when that failed.
  bool close() {
    const int n = std::exchange(area_, 0);
    return xb::rdd::AreaTable::global().close(n);
  }

 private:
  int area_ = 0;
};

}  // namespace

bool dbf_copy(const DbfCopyArgs& args) {
  std::optional<std::string> source_path = find_source_file(args.source);
  if (!source_path) return false;
  std::string error;
  auto fail = [&] {
    report_failure("DBFCOPY", error.empty() ? "Cannot write " + args.target : error);
    return false;
  };
  if (args.max_length < 1 || args.max_length > kMaxCharacterLength) {
    error = "the maximum character field length must be 1 to 65519, not " + std::to_string(args.max_length);
    return fail();
  }
  if (args.target.empty()) {
    error = "no target file";
    return fail();
  }
  const std::string target = xb::rdd::withDefaultExtension(xb::rdd::normalisePath(args.target), ".dbf");
  error = xb::rdd::targetClash(*source_path, xb::rdd::FileKind::Table, target, xb::rdd::FileKind::Table);
  if (!error.empty()) return fail();
  TempFolderBeside folder;
  if (!folder.create(target, &error)) return fail();
  const std::string written = folder.folder() + "/copy.dbf";

  std::optional<SourceTable> source = SourceTable::open(*source_path, "_SYSDBFCOPYFROM", &error);
  if (!source) return fail();
  const int previous = xb::rdd::AreaTable::global().current();
  const bool ok = trapped(
      [&] {
        const std::vector<SourceField>& fields = source->fields();
        xb::rdd::WorkArea& area = source->work_area();
        const std::vector<xb::rdd::FieldDesc> held = xb::rdd::fieldsHoldingValues(area, area.fields());
        std::vector<xb::rdd::FieldSpec> structure =
            plain_structure(fields, longest_values(area, args.max_length), held, args.max_length);
        if (!xb::rdd::createTable(written, structure, kPlainDriver, std::nullopt, "")) return false;
        TargetArea to;
        if (!to.open(written, previous)) return false;
        bool more = source->go_top();
        args.progress.start(source->record_count());
        for (; more; more = source->skip()) {
          const xb::Item go_on = args.progress.advance(source->recno());
          if (go_on.isLogical() && !go_on.asLogical()) break;
          xb::rdd::WorkArea& dst = to.area();
          if (!dst.append(true)) return false;
          for (size_t i = 0; i < fields.size(); ++i) {
            const int pos = static_cast<int>(i + 1);
            // Values of the fields that stay as they are go over untouched.
            xb::Item v = is_long_text_type(fields[i].type) ? source->value(pos) : source->work_area().getValue(pos);
            if (!dst.putValue(pos, v)) return false;
          }
          if (source->deleted() && !dst.deleteRec()) return false;
        }
        return to.close();
      },
      &error);
  source.reset();
  if (!ok) return fail();
  xb::rdd::TableHold alone(target);
  if (alone.refused()) {
    error = xb::rdd::tableInUseText(alone.path());
    return fail();
  }
  if (xb::io::ops().rename(written.c_str(), target.c_str()) != 0) {
    error = "Cannot replace " + target + ": " + std::strerror(errno);
    return fail();
  }
  lexmere::db::drop_foreign_code_page_file(target);
  return true;
}

}  // namespace lexmere::procs
