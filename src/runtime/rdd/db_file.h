// One open data file of a table, memo or index: positioned reads and writes
// that report every short or failed transfer, and POSIX open-file-description
// locks.
//
// Every DbFile is its own open file description, so two work areas of one
// process that open the same table hold separate locks that exclude each
// other, just as two processes do; and closing one descriptor never drops
// the locks another one holds.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "runtime/rdd/guarded_map.h"

namespace xb::rdd {

class DbFile {
 public:
  enum class Mode { ReadOnly, ReadWrite };

  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  // Opens an existing file; nullptr with *osError set when it cannot be.
  static std::unique_ptr<DbFile> open(const std::string& path, Mode mode, int* osError);
  // Makes a new empty file under a unique temporary name in the folder of
  // `finalPath` (".lxtmpXXXXXX"); commit() later moves it over
  // `finalPath`. nullptr with *osError set when the folder does not take
  // it. The file holds a lock on byte kTemporaryLockPos while it is open,
  // which tells a live temporary from one a killed process left.
  static std::unique_ptr<DbFile> createTemp(const std::string& finalPath, int* osError);
  static constexpr uint64_t kTemporaryLockPos = 0x7FFFFFFF00000001ULL;
  // Removes the temporary files in `folder` that killed processes left:
  // those no process holds that have not been written for a minute.
  static void removeAbandonedTemps(const std::string& folder);

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  bool readOnly() const { return readOnly_; }
  // The errno of the last failed operation (0 for a short read at the end).
  int lastError() const { return lastError_; }

  // Reads exactly n bytes at off; false on an error or when the file ends
  // first.
  bool readAt(uint64_t off, void* buf, size_t n);
  // Reads up to n bytes; the count read, or -1 on an error.
  long readSome(uint64_t off, void* buf, size_t n);
  // Writes all n bytes at off; false when any byte was not written.
  bool writeAt(uint64_t off, const void* buf, size_t n);
  // The file's size, or -1 on an error.
  int64_t size();
  bool truncate(uint64_t size);
  bool sync();

  // A temporary file made by createTemp(): flushes it to disk and renames it
  // over its final name (the file stays open under that name).
  bool commit();
  // A temporary file that is not wanted: removes it.
  void discard();

  // Small reads (up to kMappedReadLimit bytes: records, index pages, heap
  // values) come from a map of the file as it is now instead of a call
  // each; writes still go through calls, which the map shows at once. The
  // map is guarded (guarded_map.h): a file cut short by another program
  // since it was mapped is read by calls from then on, which see its real
  // end. A file no other process writes (a table open exclusively, its
  // indexes) keeps its size from then on instead of asking for it, and
  // bytes past the mapped size are read by calls. One that others write
  // (`othersWrite`: a shared table, its heap) asks for its size as
  // before, and is mapped anew to its size once kReadsBeforeRemap reads
  // have passed the map's end. A truncation drops the map. false when the
  // file cannot be mapped (reads go on through calls).
  static constexpr size_t kMappedReadLimit = 4096;
  // Whether the last read came from the map, which shows zeros past the
  // end of a file cut short within its last page.
  bool lastReadMapped() const { return lastReadMapped_; }
  static constexpr unsigned kReadsBeforeRemap = 16;
  bool mapForReading(bool othersWrite = false);
  // The size the system gives for the file now, even where the file keeps
  // its own; -1 on an error.
  int64_t sizeOnDisk();
  // Whether the file, which this one has seen reach `end` (by its size or
  // its own writes), now ends before it: another program has cut it short.
  // A reader asks it when it finds the file's end, or bytes that cannot be
  // right (the zeros a map shows past the end in the file's last page).
  bool cutShortBefore(uint64_t end);

  // Whether `path` names this file still (another process may have renamed
  // another file over the name since it was opened).
  bool namedBy(const std::string& path) const;
  // Whether `other` is an open file description of the same file.
  bool sameFileAs(const DbFile& other) const;

  // When this open last wrote the file or cut it (the clock read after the
  // write; zero: never). A change time of the file that is not later was
  // this open's own, or made before it.
  const timespec& lastWrite() const { return lastWrite_; }
  // The file's change time as the system keeps it; false when it cannot be
  // had.
  bool changedAt(timespec& at) const;
  // Sets the file's change time to now (without writing it); false when
  // the system refuses.
  bool setChangedNow();

  // Open-file-description locks. `exclusive` false takes a shared lock.
  // With wait, blocks until the lock is granted.
  bool lock(uint64_t off, uint64_t len, bool exclusive, bool wait = false);
  bool unlock(uint64_t off, uint64_t len);

 private:
  DbFile(int fd, std::string path, bool readOnly) : fd_(fd), path_(std::move(path)), readOnly_(readOnly) {}
  int fd_;
  std::string path_;
  std::string finalPath_;  // set while the file is an uncommitted temporary
  bool readOnly_;
  int lastError_ = 0;
  // Maps the file anew to its size (a file others write).
  void remap();
  GuardedMap map_;
  bool othersWrite_ = false;
  unsigned readsPastMap_ = 0;
  bool lastReadMapped_ = false;
  // The size as this file's own writes left it (a write that failed may
  // have written part: the size is asked for again).
  bool sizeKept_ = false;
  uint64_t keptSize_ = 0;
  // The largest size the file has been seen to have since it was opened
  // or this file truncated it.
  uint64_t sizeSeen_ = 0;
  void noteWrite() { clock_gettime(CLOCK_REALTIME, &lastWrite_); }
  timespec lastWrite_{};
};

// Whether time a is later than time b.
inline bool laterThan(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace xb::rdd
