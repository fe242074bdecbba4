// DLMCOPY: one table as delimited text (CSV, TSV) in the internal 8-bit
// text ("Legacy Lexmere"), UTF-8 or UCS-2 (UTF-16LE without a byte-order
// mark). A header line of the quoted field names, then one line per record
// in physical order, deleted records included; lines are separated by CR LF
// and the last has none. In the Unicode encodings a NUL byte of a value is
// written as a blank (it would end the text before the conversion).
#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/record_lines.h"
#include "procs/source_table.h"
#include "procs/target_file.h"
#include "procs/trapped.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

std::string encoded(const std::string& line, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Legacy: return line;
    case TextEncoding::Utf8: return text::lxm_to_utf8(line);
    case TextEncoding::Ucs2: {
      std::u16string units = text::lxm_to_ucs2(line);
      std::string out;
      out.reserve(units.size() * 2);
      for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
      }
      return out;
    }
  }
  return line;
}

}  // namespace

bool dlm_copy(const DlmCopyArgs& args) {
  std::optional<std::string> source_path = find_source_file(args.source);
  if (!source_path) return false;
  std::string error;
  auto fail = [&] {
    report_failure("DLMCOPY", error);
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
  std::optional<SourceTable> source = SourceTable::open(*source_path, "_SYSDLMCOPY", &error);
  if (!source) return fail();
  const bool unicode = args.encoding != TextEncoding::Legacy;
  const bool ok = trapped(
      [&] {
        std::string header;
        for (size_t i = 0; i < source->fields().size(); ++i) {
          if (i) header += args.delimiter;
          header += args.quote + source->fields()[i].name + args.quote;
        }
        if (!file.write(encoded(header + "\r\n", args.encoding), &error)) return false;
        const uint32_t count = source->record_count();
        args.progress.start(count);
        for (uint32_t i = 1; i <= count; ++i) {
          source->go_to(i);
          std::string line = delimited_record(source->work_area(), args.delimiter, args.quote);
          if (args.one_line && line.find_first_of("\r\n") != std::string::npos) line = on_one_line(line);
          if (i < count) line += "\r\n";
          if (unicode) {
            if (args.escape_marks) line = escape_ascii_marks(line);
            replace_nul_bytes(line);
          }
          if (!file.write(encoded(line, args.encoding), &error)) return false;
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
