/*
 * Keeps up to capacity_ pages in frames. Frames are found by offset through an open-addressing
 * hash table and ordered by a doubly linked list, from the most recently found (head_) to the
 * least (tail_). find() moves a hit to the front. insert() takes an unused frame or the tail's
 * frame, removing the old offset from the table first. lastFrame_ lets repeated finds of one page
 * skip both the table and the list.
 */
#include "runtime/rdd/ntx_page_cache.h"

#include <algorithm>

namespace xb::rdd {

size_t& NtxPageCache::defaultCapacity() {
  static size_t pages = kDefaultPages;
  return pages;
}

// The slot table is a power of two at least twice the capacity, so it is at most half full and
// every probe reaches an empty slot. A capacity of 100 gives 256 slots and 8 bits.
NtxPageCache::NtxPageCache(size_t capacity) : capacity_(capacity < 8 ? 8 : capacity) {
  size_t slots = 16;
  int bits = 4;
  while (slots < 2 * capacity_) {
    slots *= 2;
    ++bits;
  }
  slots_.assign(slots, 0);
  prev_.assign(capacity_, kNone);
  next_.assign(capacity_, kNone);
  slotOffsets_.assign(slots, 0);
  mask_ = slots - 1;
  shift_ = 32 - bits;
}

uint32_t NtxPageCache::lookup(uint32_t offset) const {
  for (size_t i = slotOf(offset);; i = (i + 1) & mask_) {
    if (!slots_[i]) return kNone;
    if (slotOffsets_[i] == offset) return slots_[i] - 1;
  }
}

void NtxPageCache::indexAdd(uint32_t offset, uint32_t frame) {
  size_t i = slotOf(offset);
  while (slots_[i]) i = (i + 1) & mask_;
  // A slot holds frame + 1, so 0 marks an empty slot.
  slots_[i] = frame + 1;
  slotOffsets_[i] = offset;
}

void NtxPageCache::indexRemove(uint32_t offset) {
  size_t i = slotOf(offset);
  while (slots_[i] && slotOffsets_[i] != offset) i = (i + 1) & mask_;
  if (!slots_[i]) return;
  slots_[i] = 0;
  // Entries after the hole that would no longer be reached from their home
  // slot move back into it.
  for (size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
    size_t home = slotOf(slotOffsets_[j]);
    // An entry stays when its home lies after the hole and up to the entry, counting round the end
    // of the table. With a hole at 14 and an entry at 1 whose home is 13, the entry moves into 14.
    bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    slotOffsets_[i] = slotOffsets_[j];
    slots_[j] = 0;
    i = j;
  }
}

void NtxPageCache::unlink(uint32_t f) {
  if (prev_[f] != kNone) next_[prev_[f]] = next_[f];
  else head_ = next_[f];
  if (next_[f] != kNone) prev_[next_[f]] = prev_[f];
  else tail_ = prev_[f];
  prev_[f] = next_[f] = kNone;
}

void NtxPageCache::pushFront(uint32_t f) {
  prev_[f] = kNone;
  next_[f] = head_;
  if (head_ != kNone) prev_[head_] = f;
  head_ = f;
  if (tail_ == kNone) tail_ = f;
}

NtxPageCache::Page* NtxPageCache::find(uint32_t offset) {
  if (lastFrame_ != kNone && frames_[lastFrame_]->offset == offset) return frames_[lastFrame_].get();
  uint32_t f = lookup(offset);
  if (f == kNone) return nullptr;
  if (head_ != f) {
    unlink(f);
    pushFront(f);
  }
  lastFrame_ = f;
  return frames_[f].get();
}

NtxPageCache::Page* NtxPageCache::victim() { return tail_ == kNone ? nullptr : frames_[tail_].get(); }

NtxPageCache::Page* NtxPageCache::insert(uint32_t offset) {
  uint32_t f;
  if (used_ < capacity_) {
    f = static_cast<uint32_t>(used_++);
    if (frames_.size() < used_) frames_.push_back(std::make_unique<Page>());
  } else {
    f = tail_;
    indexRemove(frames_[f]->offset);
    unlink(f);
  }
  Page& p = *frames_[f];
  // Only the offset and dirty are reset; the page's other bytes stay until the caller fills them.
  p.offset = offset;
  p.dirty = false;
  indexAdd(offset, f);
  pushFront(f);
  lastFrame_ = f;
  return &p;
}

void NtxPageCache::clear() {
  // The frames stay allocated for the pages read next.
  used_ = 0;
  // Zeroing the slots empties the table; pushFront() sets prev_ and next_ again as each frame is
  // reused.
  std::fill(slots_.begin(), slots_.end(), 0);
  head_ = tail_ = lastFrame_ = kNone;
}

}  // namespace xb::rdd
