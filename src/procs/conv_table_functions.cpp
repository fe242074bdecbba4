// The script-level faces of CONVTABLE's working steps. Their conversion is
// the one of the table open under "_SYSCONVTABLE1", as CONVTABLE leaves it
// to them, or with a code ("gb", "big5") the built-in table:
//   READBUFF(nHandle, @nOffset) -> the next piece of the file
//   CONVLINE(cText, cSourceField, cTargetField, cCode, cOpening, cClosing)
//   CONVTEXT(cSource, cTarget, cSourceField, cTargetField, cCode, cOpening,
//            cClosing, bStatus) -> logical
//   CONVDBF(cSource, cTarget, cField, cSourceField, cTargetField, cCode,
//           cOpening, cClosing) -> logical
#include <sys/stat.h>
#include <unistd.h>

#include "procs/conv_table_steps.h"
#include "procs/export_run.h"
#include "procs/user_message.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/workarea.h"
#include "runtime/rtl/files.h"

namespace lexmere::procs {
namespace {

// The conversion of the arguments from `first` on (source field, target
// field, code, opening, closing), read once and kept while its table file
// stays as it is; null with *message set when there is none.
const Conversion* conversion_of(const xb::Args& a, size_t first, std::string* message) {
  ConvTableArgs args;
  args.table = text_arg(a, first + 2);
  if (args.table.empty()) {
    xb::rdd::AreaTable& areas = xb::rdd::AreaTable::global();
    const int n = areas.areaOfAlias("_SYSCONVTABLE1");
    xb::rdd::WorkArea* area = n ? areas.at(n) : nullptr;
    if (!area) {
      *message = "No conversion table is open under _SYSCONVTABLE1";
      return nullptr;
    }
    args.table = area->tablePath();
  }
  args.source_field = text_arg(a, first);
  args.target_field = text_arg(a, first + 1);
  args.opening = text_arg(a, first + 3);
  args.closing = text_arg(a, first + 4);
  struct stat st {};
  ::stat(args.table.c_str(), &st);
  const std::string key = args.table + '\n' + args.source_field + '\n' + args.target_field + '\n' + args.opening +
                          '\n' + args.closing + '\n' + std::to_string(st.st_mtim.tv_sec) + '.' +
                          std::to_string(st.st_mtim.tv_nsec) + '.' + std::to_string(st.st_size);
  static std::string cached_key;
  static std::optional<Conversion> cached;
  if (key != cached_key) {
    cached_key.clear();
    cached = Conversion::load(args, message, "_SYSCONVLINE");
    if (cached) cached_key = key;
  }
  return cached ? &*cached : nullptr;
}

// READBUFF(nHandle, @nOffset)
xb::Item fnReadBuff(xb::Args& a) {
  const int fd = a.isNumeric(0) ? xb::files::descriptor(static_cast<int>(a.intAt(0))) : -1;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    xb::errorRT(xb::EG_ARG, 1, "READBUFF", a.all(), "Argument error: not an open file handle");
    return xb::str("");
  }
  long pos = static_cast<long>(std::max<int64_t>(a.intAt(1), 0));
  const ByteSource bytes = [fd](long offset, long count) {
    std::string buf(static_cast<size_t>(std::max(count, 0L)), '\0');
    const ssize_t got = ::pread(fd, buf.data(), buf.size(), offset);
    buf.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return buf;
  };
  std::string piece = read_buff(bytes, static_cast<long>(st.st_size), pos);
  a.setRef(1, xb::num(static_cast<int64_t>(pos)));
  return xb::str(std::move(piece));
}

// CONVLINE(cText, cSourceField, cTargetField, cCode, cOpening, cClosing)
xb::Item fnConvLine(xb::Args& a) {
  std::string message;
  const Conversion* conversion = conversion_of(a, 1, &message);
  if (!conversion) {
    xb::errorRT(xb::EG_ARG, 1, "CONVLINE", a.all(), message);
    return xb::str(text_arg(a, 0));
  }
  return xb::str(conversion->convert(text_arg(a, 0)));
}

// CONVTEXT and CONVDBF: the source checked as CONVTABLE checks it, then the
// one step.
xb::Item convert_with(xb::Args& a, ConvTableArgs args, size_t first, bool want_table) {
  std::string message;
  const Conversion* conversion = conversion_of(a, first, &message);
  if (!conversion) {
    tell_user(message);
    return xb::lgc(false);
  }
  bool table = false;
  const std::optional<std::string> source = conv_table_source(args, &table);
  if (!source) return xb::lgc(false);
  if (table != want_table) {
    tell_user((want_table ? "Not a database file: " : "Not a text file: ") + args.source + "!");
    return xb::lgc(false);
  }
  std::string error;
  const bool ok = table ? conv_dbf(args, *source, *conversion, &error) : conv_text(args, *source, *conversion, &error);
  if (!ok && !error.empty()) tell_user(error);
  return xb::lgc(ok);
}

xb::Item fnConvText(xb::Args& a) {
  ConvTableArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.status = a[7];
  return convert_with(a, std::move(args), 2, false);
}

xb::Item fnConvDbf(xb::Args& a) {
  ConvTableArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.field = text_arg(a, 2);
  return convert_with(a, std::move(args), 3, true);
}

}  // namespace

void register_conv_table_functions() {
  static const xb::FuncDef defs[] = {
      {"READBUFF", fnReadBuff},
      {"CONVLINE", fnConvLine},
      {"CONVTEXT", fnConvText, xb::kSideEffect},
      {"CONVDBF", fnConvDbf, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
