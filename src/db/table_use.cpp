/*
 * Opens and closes tables in work areas for LXUSE and its helpers. lx_use saves the last number
 * when a different table is open and selects the asked area. It opens the table with the default
 * driver, read-only when its file cannot be written, then goes to the record number saved in the
 * header. lx_use_close writes the current record number back through the area and closes it. When
 * nothing else was written, it puts the file's modification time back. Both keep the area's
 * visible-field list in step with what is open in it.
 */
#include "db/table_use.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "db/dbf_header.h"
#include "db/last_number.h"
#include "db/lxm_area.h"
#include "db/visible_fields.h"
#include "runtime/core/error.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "runtime/core/blanks.h"

namespace lexmere::db {

using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

namespace {

// Whether a table file can only be read: no write permission for anyone
// (the read-only attribute), or none for this process. Its permissions are
// never changed to open it.
bool onlyReadable(const std::string& path) {
  struct stat st;
  // A file that cannot be stat'ed gives false, so the open itself reports that it is missing.
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool readAt(int fd, uint64_t off, void* buf, size_t n) {
  // Only a read of all n bytes counts; a short read near the end of a small file is a failure.
  return ::pread(fd, buf, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
}

// The current area and its visible-field list are cleared before BREAK unwinds, so no half-opened
// table stays selected.
[[noreturn]] void abandonOpen(const std::string& name) {
  shell::log_text("ERROR: Couldn't open dbf file " + name + "!");
  AreaTable& t = AreaTable::global();
  t.close(t.current());
  visible_fields_clear(t.current());
  throw xb::Break{};
}

}  // namespace

// Only the part after the last '/' is lower-cased, so folders keep their case: "Data/MyFile.DBF"
// becomes "Data/myfile.dbf".
std::string file_lower(std::string_view path) {
  std::string p = shell::path_slashes(path);
  size_t start = p.rfind('/');
  start = start == std::string::npos ? 0 : start + 1;
  for (size_t i = start; i < p.size(); ++i)
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] + 32);
  return p;
}

std::string table_file_name(std::string_view file) {
  return xb::rdd::withDefaultExtension(file_lower(xb::trimmedSpaces(file)), ".dbf");
}

std::string current_table_name() {
  WorkArea* w = AreaTable::global().currentArea();
  if (!w) return {};
  std::string path = w->info(xb::rdd::DBI_FULLPATH, xb::Item()).asString();
  if (path.empty()) return {};
  return file_lower(shell::path_get_full(path));
}

bool open_in_current_area(const std::string& path, bool shared, bool readOnly) {
  AreaTable& t = AreaTable::global();
  // netErr is reset so that after a failed open it speaks of this open only.
  t.netErr = false;
  // The area is emptied even when no driver is found or the open fails.
  t.close(t.current());
  xb::rdd::Driver* d = xb::rdd::findDriver(xb::rdd::defaultDriverName());
  if (!d) return false;
  std::unique_ptr<WorkArea> area = d->newArea();
  area->setAreaNo(t.current());
  xb::rdd::OpenInfo oi;
  oi.path = path;
  oi.shared = shared;
  oi.readOnly = readOnly;
  if (!area->open(oi)) {
    area->close();
    return false;
  }
  t.install(t.current(), std::move(area));
  return true;
}

long lx_use(const UseRequest& r) {
  AreaTable& t = AreaTable::global();
  // The last number of the open table is saved only when a different table is about to take the
  // area.
  if (t.currentArea() && !shell::path_same_table(current_table_name(), table_file_name(r.file))) last_num_save();
  if (r.area) {
    // An area number outside 0 to kMaxAreas raises an argument error and answers 0 without
    // touching any area.
    if (*r.area < 0 || *r.area > AreaTable::kMaxAreas) {
      xb::errorRT(xb::EG_ARG, 1, "LXUSE", {}, "Argument error: there is no work area " + std::to_string(*r.area));
      return 0;
    }
    t.select(*r.area);
    t.close(t.current());
  }
  visible_fields_clear(t.current());
  std::string name = table_file_name(r.file);
  // The found path is used only to test write permission; the open itself gets the lower-cased
  // name.
  std::string found = xb::rdd::findExisting(xb::rdd::normalisePath(name));
  if (!open_in_current_area(name, !r.exclusive, onlyReadable(found))) {
    // A failed exclusive open that set netErr answers 0 with the area empty; any other failure
    // abandons with BREAK.
    if (r.exclusive && t.netErr) return 0;
    abandonOpen(name);
  }
  WorkArea* w = t.currentArea();
  if (!r.index.empty()) w->orderListAdd(r.index, "");
  long fd = static_cast<long>(w->info(xb::rdd::DBI_FILEHANDLE, xb::Item()).asInt());
  if (fd <= 0) abandonOpen(name);
  char saved[20];
  // When the 20 bytes cannot be read, or saved_record_number answers 0, the table starts at record
  // 1.
  uint32_t rec = readAt(static_cast<int>(fd), 12, saved, sizeof saved)
                     ? saved_record_number(std::string_view(saved, sizeof saved))
                     : 0;
  w->goTo(rec < 1 ? 1 : rec);
  visible_fields_build(t.current());
  return fd;
}

bool lx_use_close() {
  AreaTable& t = AreaTable::global();
  WorkArea* w = t.currentArea();
  if (!w) return false;
  // Whatever the area still holds is written first, so that the time taken
  // below already covers every change.
  last_num_save();
  w->flush();
  int fd = static_cast<int>(w->info(xb::rdd::DBI_FILEHANDLE, xb::Item()).asInt());
  std::string path = w->info(xb::rdd::DBI_FULLPATH, xb::Item()).asString();
  xb::Item dirtyInfo = w->info(DBI_LXM_DIRTY, xb::Item());
  // An area that does not answer the dirty query with a logical counts as dirty, so its time is
  // never put back.
  bool dirty = !dirtyInfo.isLogical() || dirtyInfo.asLogical();
  bool readOnly = w->info(xb::rdd::DBI_ISREADONLY, xb::Item()).asLogical();
  struct stat before {};
  bool haveTime = fd > 0 && ::fstat(fd, &before) == 0;
  bool wrote = false;
  bool writeFailed = false;
  int osError = 0;
  auto* table = dynamic_cast<xb::rdd::DbfArea*>(w);
  // Only a writable DbfArea whose first 32 header bytes pass keeps_saved_record gets the record
  // number written.
  if (fd > 0 && !readOnly && table) {
    char head[32];
    if (readAt(fd, 0, head, sizeof head) && keeps_saved_record(std::string_view(head, sizeof head))) {
      // Through the area, whose indexes then count it as its own write.
      wrote = table->writeKeptHeaderBytes(saved_record_bytes(w->recNo()), &osError);
      writeFailed = !wrote;
    }
  }
  int area = t.current();
  t.close(area);
  visible_fields_clear(area);
  // The time is set back only after the area is closed, so that it is the last change made to the
  // file.
  if (wrote && !dirty && haveTime) {
    // A run that only read leaves the table's time as it was.
    struct timespec times[2];
    // UTIME_OMIT leaves the access time alone; only the modification time goes back to its value
    // from before the header write.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = before.st_mtim;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  // The write error is raised only after the area is closed, so the table is closed either way.
  if (writeFailed)
    xb::errorRT(xb::EG_WRITE, xb::rdd::EDBF_WRITE, "LXUSE", {},
                std::string("Write error: cannot save the record number in ") + path + " (" + std::strerror(osError) +
                    ")");
  return true;
}

}  // namespace lexmere::db
