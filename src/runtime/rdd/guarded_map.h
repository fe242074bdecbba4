// A read-only map of a file whose reads survive the file being cut short
// by another program.
//
// A page of a map that lies past the file's end faults (SIGBUS) when it is
// read, which would end the process. A handler, installed once, takes the
// faults that fall in a guarded map: it puts a page of zeros over the
// faulting page, notes the fault in the map's slot and lets the copy go
// on. The copy then reports the fault and drops the map, and its caller
// reads the file by calls, which see the file's real end. A fault anywhere
// else goes on to the action that was in place before (by default the
// process ends, as it would have).
//
// The bytes past the end in the page that holds the file's new end read
// as zeros without a fault: a reader that finds zeros where its format
// allows none asks the file's size by a call.
//
// A copy makes no call: the fault's note is read after it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xb::rdd {

class GuardedMap {
 public:
  GuardedMap() = default;
  ~GuardedMap() { release(); }
  GuardedMap(const GuardedMap&) = delete;
  GuardedMap& operator=(const GuardedMap&) = delete;

  // Maps the first `length` bytes of the file, in place of an earlier
  // map; false when it cannot be (nothing is mapped then).
  bool map(int fd, uint64_t length);
  void release();
  bool mapped() const { return base_ != nullptr; }
  uint64_t length() const { return length_; }

  // Copies n bytes at off, all within length(). false when some of them
  // lay past the file's end (it was cut short since it was mapped) or
  // could not be read: the map is released then.
  bool copy(uint64_t off, void* buf, size_t n);

  struct Slot;

 private:
  const char* base_ = nullptr;
  uint64_t length_ = 0;
  Slot* slot_ = nullptr;
};

}  // namespace xb::rdd
