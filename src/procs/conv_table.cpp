// CONVTABLE: a text file or the text fields of a table converted through a
// conversion table (conversion_table.h). A text is read in pieces of about
// 20,000 bytes that end at a CR LF (READBUFF), each converted (CONVLINE)
// and written (CONVTEXT); a table is copied with the source's structure,
// its C, M and V values converted (CONVDBF).
#include "db/table_layout.h"
#include "db/table_use.h"
#include "procs/conv_table_steps.h"
#include "procs/conversion_table.h"
#include "procs/legacy_conversions.h"
#include "procs/new_table.h"
#include "procs/procedure_form.h"
#include "procs/source_table.h"
#include "procs/target_file.h"
#include "procs/text_lines.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"
#include "shell/paths.h"

namespace lexmere::procs {
namespace {

// The size a piece starts at before it is extended to a line end.
constexpr long kPiece = 20000;
constexpr long kStep = 512;

}  // namespace

// Example: with pos 0 and a size of 50000, end starts at 20000. Bytes 19999 to 20511 are read; a
// CR LF found at index 0 sets end to 20001, so the piece is bytes 0 to 20000 and ends with the LF.
// When pos is at or past size, the piece is empty.
std::string read_buff(const ByteSource& read, long size, long& pos) {
  long end = std::min(pos + kPiece, size);
  while (end < size) {
    // A CR LF whose CR is the last byte of the piece counts.
    const std::string step = read(end - 1, kStep + 1);
    const size_t at = step.find("\r\n");
    if (at != std::string::npos) {
      end += static_cast<long>(at) + 1;
      break;
    }
    // An empty read ends the search, and the piece ends at the current end.
    if (step.empty()) break;
    // With no CR LF in this window, the search moves 512 bytes on. Reaching size ends the loop, so
    // the piece runs to the end of the file.
    end = std::min(end + kStep, size);
  }
  std::string piece = read(pos, end - pos);
  // pos advances by the bytes actually read, so a short read skips nothing.
  pos += static_cast<long>(piece.size());
  return piece;
}

bool conv_text(const ConvTableArgs& args, const std::string& source, const Conversion& conversion,
               std::string* error) {
  TextLines in;
  if (!in.open(source)) {
    *error = "Cannot read " + source;
    return false;
  }
  TargetFile out;
  if (!out.create(xb::rdd::normalisePath(args.target), error)) return false;
  // Each piece is converted on its own, and pieces end after a CR LF, so a line is never split
  // between two conversions unless it has no CR LF.
  for (long pos = 0; pos < in.size();) {
    if (args.status.isBlock()) xb::evalBlock(args.status, std::vector<xb::Item>{xb::str("Offset " + std::to_string(pos))});
    const ByteSource bytes = [&in](long offset, long count) { return in.read(offset, count); };
    const std::string piece = read_buff(bytes, in.size(), pos);
    // Stops the loop instead of spinning when nothing more can be read.
    if (piece.empty()) break;
    // A failed write returns without commit, so the target is never committed.
    if (!out.write(conversion.convert(piece), error)) return false;
  }
  return out.commit(error);
}

namespace {
bool is_converted_type(char type) { return type == 'C' || type == 'M' || type == 'V'; }
}  // namespace

bool conv_dbf(const ConvTableArgs& args, const std::string& source, const Conversion& conversion,
              std::string* error) {
  std::optional<SourceTable> from = SourceTable::open(source, "_SYSCONVDBF1", error);
  if (!from) return false;
  const std::vector<SourceField>& fields = from->fields();
  int only = 0;  // the one field converted; 0: every field
  if (!args.field.empty()) {
    for (size_t i = 0; i < fields.size(); ++i)
      if (shell::equals_nocase(fields[i].name, args.field)) only = static_cast<int>(i + 1);
    if (!only) {
      tell_user("Wrong field name: " + args.field + "!");
      return false;
    }
  }
  xb::Item structure = xb::Item::array();
  for (const SourceField& f : fields)
    structure.asArray()->items.push_back(
        xb::makeArray({xb::str(f.name), xb::str(std::string(1, f.type)), xb::num(f.len), xb::num(f.dec)}));
  NewTable to;
  if (!to.prepare(args.target, error) || !to.create(structure, 0, error) || !to.open("_SYSCONVDBF2", error))
    return false;
  // The percentage blocks are used only when neither progress block is given and the host has a
  // GUI. Otherwise args.progress is used as given.
  const Progress progress = args.progress.init.isNil() && args.progress.step.isNil() && xb::host().hasGui()
                                ? Progress{percent_init_block(), percent_step_block()}
                                : args.progress;
  const bool ok = trapped(
      [&] {
        xb::rdd::WorkArea& area = to.area();
        const uint32_t count = from->record_count();
        progress.start(count);
        for (uint32_t rec = 1; rec <= count; ++rec) {
          // A refused step stops the walk, but the lambda still returns true, so the records
          // copied so far are committed.
          if (!progress.proceed(rec)) break;
          if (!from->go_to(rec) || !area.append(true)) return false;
          for (size_t i = 0; i < fields.size(); ++i) {
            const int pos = static_cast<int>(i + 1);
            xb::Item v = from->value(pos);
            if (v.isString()) {
              // Empty strings are not written, so that field keeps whatever the append left.
              if (v.str().empty()) continue;
              // Strings in fields of other types are written as they are.
              if (is_converted_type(fields[i].type) && (!only || only == pos)) v = xb::str(conversion.convert(v.str()));
            }
            if (!area.putValue(pos, v)) return false;
          }
        }
        return true;
      },
      error);
  // The source table is closed before the target is committed.
  from.reset();
  return ok && to.commit(error);
}

std::optional<std::string> conv_table_source(const ConvTableArgs& args, bool* table) {
  const std::optional<std::string> source = find_source_file(args.source);
  if (!source) {
    tell_user("File " + args.source + " not found!");
    return std::nullopt;
  }
  *table = db::file_looks_like_dbf(*source);
  // Tables get their target name through table_file_name; other files use the target path as
  // given.
  const std::string target =
      *table ? xb::rdd::normalisePath(db::table_file_name(args.target)) : xb::rdd::normalisePath(args.target);
  if (args.target.empty()) {
    tell_user("Cannot write " + args.target + ": no file at all!");
    return std::nullopt;
  }
  const xb::rdd::FileKind kind = *table ? xb::rdd::FileKind::Table : xb::rdd::FileKind::File;
  if (const std::string clash = xb::rdd::targetClash(*source, kind, target, kind); !clash.empty()) {
    tell_user(clash);
    return std::nullopt;
  }
  return source;
}

bool conv_table(const ConvTableArgs& args) {
  bool table = false;
  const std::optional<std::string> source = conv_table_source(args, &table);
  if (!source) return false;
  std::string message;
  std::optional<Conversion> conversion = Conversion::load(args, &message);
  if (!conversion) {
    tell_user(message);
    return false;
  }
  std::string error;
  const bool ok = table ? conv_dbf(args, *source, *conversion, &error) : conv_text(args, *source, *conversion, &error);
  // Only a non-empty error is shown, because some failures, such as a wrong field name in
  // conv_dbf, have already told the user and return false with error empty.
  if (!ok && !error.empty()) tell_user(error);
  return ok;
}

}  // namespace lexmere::procs
