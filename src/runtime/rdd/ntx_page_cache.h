// The pages of one index file held in memory: at most a fixed number, the
// least recently used page leaving first when a new one needs room.
//
// Pages stay at one address while cached, so a Page* is good until the
// next insert() (which may evict it) or clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace xb::rdd {

class NtxPageCache {
 public:
  static constexpr uint32_t kPageSize = 1024;
  // A few MB of pages for each open index.
  static constexpr size_t kDefaultPages = 4096;
  // The capacity of caches made from now on (tests make it small, so that
  // pages leave the cache often).
  static size_t& defaultCapacity();

  struct Page {
    uint8_t raw[kPageSize];
    bool dirty = false;
    uint32_t offset = 0;  // the page's place in the file
  };

  explicit NtxPageCache(size_t capacity = defaultCapacity());

  size_t capacity() const { return capacity_; }
  size_t size() const { return used_; }
  bool full() const { return used_ == capacity_; }

  // The cached page at this offset, made the most recently used; nullptr
  // when it is not cached.
  Page* find(uint32_t offset);
  // The page that leaves next (the least recently used); nullptr when empty.
  Page* victim();
  // A page for an offset that is not cached: a free frame, or the victim's
  // when the cache is full (the caller writes a dirty victim back first).
  // Its bytes are left as they were; dirty is cleared.
  Page* insert(uint32_t offset);
  void clear();
  // Every cached page, in no particular order.
  template <class Fn>
  void forEach(Fn fn) {
    for (size_t i = 0; i < used_; ++i) fn(*frames_[i]);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  size_t slotOf(uint32_t offset) const { return ((offset / kPageSize) * 0x9E3779B1u) >> shift_ & mask_; }
  uint32_t lookup(uint32_t offset) const;
  void indexAdd(uint32_t offset, uint32_t frame);
  void indexRemove(uint32_t offset);
  void unlink(uint32_t f);
  void pushFront(uint32_t f);

  size_t capacity_;
  size_t used_ = 0;
  std::vector<std::unique_ptr<Page>> frames_;
  // The order of use, as links between frame numbers, kept apart from the
  // pages so that a move to the front touches little memory.
  std::vector<uint32_t> prev_;  // towards the most recently used
  std::vector<uint32_t> next_;  // towards the least recently used
  // Open addressing, linear probing: frame number + 1 (0: empty slot).
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> slotOffsets_;
  size_t mask_ = 0;
  int shift_ = 0;
  uint32_t head_ = kNone;  // most recently used
  uint32_t tail_ = kNone;  // least recently used
  uint32_t lastFrame_ = kNone;  // the page found last: walks ask for it again
};

}  // namespace xb::rdd
