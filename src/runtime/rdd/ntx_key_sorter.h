// The keys of an index being built, put in index order within a fixed
// memory budget: keys are gathered in memory while they fit; when they do
// not, each full batch is sorted and written as a run to a temporary file
// beside the index, and the runs are merged as the keys are read back.
// The budget is small on purpose: merging runs costs little more than one
// sort in memory, and a large batch mostly costs the memory it touches.
//
// Index order: the key bytes, then the record number (equal keys in record
// order). Keys must be added in increasing record order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/rdd/db_file.h"

namespace xb::rdd {

// Keys in index order, one at a time.
class NtxKeySource {
 public:
  virtual ~NtxKeySource() = default;
  // How many keys next() gives.
  virtual uint64_t count() const = 0;
  // The next key (keySize bytes, good until the next call) and its record;
  // false when a read failed.
  virtual bool next(const char** key, uint32_t* rec) = 0;
};

class NtxKeySorter final : public NtxKeySource {
 public:
  static constexpr size_t kDefaultBudget = size_t{12} << 20;

  // Run files are made in the folder of `besidePath`. `expected`: about
  // how many keys will come (sizes the first batch).
  NtxKeySorter(size_t keySize, const std::string& besidePath, uint64_t expected,
               size_t budget = kDefaultBudget);
  ~NtxKeySorter() override;
  NtxKeySorter(const NtxKeySorter&) = delete;
  NtxKeySorter& operator=(const NtxKeySorter&) = delete;

  // false when a run could not be written (problem(), osError()).
  bool add(const char* key, uint32_t rec);
  // Ends the input. With unique, only the first key (lowest record) of
  // equal keys is given.
  bool finish(bool unique);
  uint64_t count() const override { return count_; }
  // Gives the keys again from the first (after a build that failed).
  bool rewind();
  bool next(const char** key, uint32_t* rec) override;

  // How many runs went to the temporary file (0: all in memory).
  size_t runs() const { return runs_.size(); }
  const std::string& problem() const { return problem_; }
  int osError() const { return osError_; }

 private:
  struct SortItem {
    uint64_t prefix;  // the first eight key bytes as one number
    uint32_t idx;     // place in the batch
  };
  // Leaves the elements a vector grows by uninitialised: every byte of a
  // batch is written before it is read, and filling it first would touch
  // all of its memory once more.
  template <class T>
  struct Uninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    Uninitialised() = default;
    template <class U>
    Uninitialised(const Uninitialised<U>&) {}
    template <class U>
    void construct(U* p) {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
      ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
  };
  struct Run {
    uint64_t begin = 0, end = 0;  // bytes of the run in the file
    uint64_t pos = 0;             // next byte to read
    std::vector<char> buf;        // entries read ahead
    size_t at = 0, filled = 0;    // the current entry, the bytes in buf
  };

  const char* entry(size_t i) const { return batch_.data() + i * entrySize_; }
  void sortBatch();
  bool spill();
  bool startMerge();
  bool refill(Run& r);
  bool less(const char* a, const char* b) const;
  // Whether run a's current entry comes before run b's.
  bool headLess(size_t a, size_t b) const;
  // Moves the top of heap_ down to its place.
  void siftDown();
  // The next entry of the sorted input, duplicates included.
  bool nextEntry(const char** e);
  bool fail(const std::string& what);

  size_t keySize_;
  size_t entrySize_;  // key bytes + 4 bytes of record number
  std::string besidePath_;
  size_t batchLimit_;  // entries in one batch
  std::vector<char, Uninitialised<char>> batch_;
  size_t batchCount_ = 0;
  std::vector<SortItem, Uninitialised<SortItem>> items_;
  std::unique_ptr<DbFile> runFile_;
  uint64_t runEnd_ = 0;
  std::vector<Run> runs_;
  std::vector<size_t> heap_;   // runs with entries left, the least on top
  size_t pending_ = SIZE_MAX;  // the run whose entry was given last
  bool unique_ = false;
  uint64_t count_ = 0;
  size_t memAt_ = 0;        // next sorted entry of an in-memory batch
  std::vector<char> last_;  // the key given last (unique)
  bool haveLast_ = false;
  std::string problem_;
  int osError_ = 0;
};

}  // namespace xb::rdd
