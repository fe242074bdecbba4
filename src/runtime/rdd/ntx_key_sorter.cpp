/*
 * Entries of key bytes plus a 4-byte record number are gathered in a batch. When the batch is
 * full, spill() sorts it through a table of 8-byte prefixes and writes it as one run, with all
 * runs back to back in one temporary file. finish() either sorts the lone batch in memory or
 * spills the rest and starts a heap merge that reads each run through its own buffer. next() then
 * gives the entries one by one, skipping repeated keys under unique.
 */
#include "runtime/rdd/ntx_key_sorter.h"

#include <algorithm>
#include <cstring>

namespace xb::rdd {

namespace {
constexpr size_t kNoRun = SIZE_MAX;
// Read-ahead of all runs together while merging, and the write buffer of a
// run being written.
constexpr size_t kMergeBuffers = size_t{4} << 20;
constexpr size_t kWriteChunk = size_t{1} << 20;

// memcpy reads the record number whatever the entry's alignment.
uint32_t recOf(const char* entry, size_t keySize) {
  uint32_t r;
  std::memcpy(&r, entry + keySize, 4);
  return r;
}
}  // namespace

NtxKeySorter::NtxKeySorter(size_t keySize, const std::string& besidePath, uint64_t expected, size_t budget)
    : keySize_(keySize), entrySize_(keySize + 4), besidePath_(besidePath) {
  // Each entry costs its own bytes plus one SortItem. With the 12 MiB default, a 10-byte key and a
  // 16-byte SortItem: 12582912 / 30 = 419430 entries. The limit is never below 1024.
  batchLimit_ = std::max<size_t>(1024, budget / (entrySize_ + sizeof(SortItem)));
  size_t first = static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(expected, 16), batchLimit_));
  batch_.resize(first * entrySize_);
}

NtxKeySorter::~NtxKeySorter() {
  if (runFile_) runFile_->discard();
}

bool NtxKeySorter::fail(const std::string& what) {
  // An error from the run file takes precedence; before that file exists, the error that
  // createTemp() left stays.
  osError_ = runFile_ ? runFile_->lastError() : osError_;
  problem_ = what;
  if (osError_) problem_ += std::string(": ") + std::strerror(osError_);
  return false;
}

bool NtxKeySorter::less(const char* a, const char* b) const {
  int c = std::memcmp(a, b, keySize_);
  if (c) return c < 0;
  return recOf(a, keySize_) < recOf(b, keySize_);
}

bool NtxKeySorter::add(const char* key, uint32_t rec) {
  if (batchCount_ == batchLimit_ && !spill()) return false;
  // Below the limit the batch doubles when it is full: at 16 entries, the 17th grows it to 32.
  if ((batchCount_ + 1) * entrySize_ > batch_.size())
    batch_.resize(std::min(batchLimit_, batchCount_ * 2) * entrySize_);
  char* e = batch_.data() + batchCount_ * entrySize_;
  std::memcpy(e, key, keySize_);
  std::memcpy(e + keySize_, &rec, 4);
  ++batchCount_;
  return true;
}

void NtxKeySorter::sortBatch() {
  const size_t ks = keySize_;
  items_.resize(batchCount_);
  for (size_t i = 0; i < batchCount_; ++i) {
    const char* k = entry(i);
    uint64_t p = 0;
    // The first eight bytes, high byte first and padded with zeros for shorter keys, make a number
    // that orders the same way memcmp orders those bytes.
    for (size_t b = 0; b < 8; ++b) p = (p << 8) | (b < ks ? static_cast<uint8_t>(k[b]) : 0);
    items_[i] = {p, static_cast<uint32_t>(i)};
  }
  // Entries came in record order, so their place in the batch orders
  // equal keys.
  std::sort(items_.begin(), items_.end(), [&](const SortItem& a, const SortItem& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // Only keys longer than eight bytes have bytes that the prefix leaves out.
    if (ks > 8) {
      int c = std::memcmp(entry(a.idx) + 8, entry(b.idx) + 8, ks - 8);
      if (c) return c < 0;
    }
    return a.idx < b.idx;
  });
}

bool NtxKeySorter::spill() {
  if (!runFile_) {
    // The temporary file is made only when a first batch overflows; a sort that fits in memory
    // never touches the disk.
    runFile_ = DbFile::createTemp(besidePath_, &osError_);
    if (!runFile_) return fail("cannot make a temporary file for sorting the keys");
  }
  sortBatch();
  Run run;
  run.begin = runEnd_;
  const size_t perChunk = std::max<size_t>(1, kWriteChunk / entrySize_);
  std::unique_ptr<char[]> out(new char[perChunk * entrySize_]);
  for (size_t i = 0; i < items_.size();) {
    size_t n = std::min(perChunk, items_.size() - i);
    for (size_t j = 0; j < n; ++j)
      std::memcpy(out.get() + j * entrySize_, entry(items_[i + j].idx), entrySize_);
    if (!runFile_->writeAt(runEnd_, out.get(), n * entrySize_))
      return fail("cannot write the keys being sorted");
    runEnd_ += n * entrySize_;
    i += n;
  }
  run.end = runEnd_;
  runs_.push_back(std::move(run));
  batchCount_ = 0;
  return true;
}

bool NtxKeySorter::refill(Run& r) {
  r.at = 0;
  // Reads a bufferful or whatever is left of the run; filled stays 0 once the run is spent.
  size_t n = static_cast<size_t>(std::min<uint64_t>(r.buf.size(), r.end - r.pos));
  r.filled = n;
  if (n && !runFile_->readAt(r.pos, r.buf.data(), n)) return fail("cannot read the keys being sorted");
  r.pos += n;
  return true;
}

bool NtxKeySorter::startMerge() {
  // 4 MiB is shared among the runs, at least 64 KiB each, cut down to whole entries. For example,
  // 8 runs of 14-byte entries get 524288 / 14 * 14 = 524286 bytes each.
  size_t per = std::max<size_t>(64 << 10, kMergeBuffers / runs_.size()) / entrySize_ * entrySize_;
  heap_.clear();
  pending_ = kNoRun;
  haveLast_ = false;
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& r = runs_[i];
    r.buf.resize(per);
    r.pos = r.begin;
    if (!refill(r)) return false;
    if (r.filled) heap_.push_back(i);
  }
  // The comparison is reversed, so the top of the heap holds the least entry.
  std::make_heap(heap_.begin(), heap_.end(), [&](size_t a, size_t b) { return headLess(b, a); });
  return true;
}

bool NtxKeySorter::headLess(size_t a, size_t b) const {
  return less(runs_[a].buf.data() + runs_[a].at, runs_[b].buf.data() + runs_[b].at);
}

void NtxKeySorter::siftDown() {
  const size_t n = heap_.size();
  const size_t top = heap_[0];
  size_t i = 0;
  for (;;) {
    size_t c = 2 * i + 1;
    if (c >= n) break;
    if (c + 1 < n && headLess(heap_[c + 1], heap_[c])) ++c;
    if (!headLess(heap_[c], top)) break;
    heap_[i] = heap_[c];
    i = c;
  }
  heap_[i] = top;
}

bool NtxKeySorter::nextEntry(const char** e) {
  if (runs_.empty()) {
    if (memAt_ >= items_.size()) return fail("the sorted keys ended early");
    *e = entry(items_[memAt_++].idx);
    return true;
  }
  if (pending_ != kNoRun) {
    // The entry given last is passed only now: its bytes had to stay put.
    // Its run is the top of the heap: it moves down to its new place, or
    // leaves the heap when it has no entries left.
    Run& r = runs_[pending_];
    pending_ = kNoRun;
    r.at += entrySize_;
    if (r.at >= r.filled && !refill(r)) return false;
    if (!r.filled) {
      // The last run in the heap takes the top's place before siftDown moves it down.
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    if (!heap_.empty()) siftDown();
  }
  if (heap_.empty()) return fail("the sorted keys ended early");
  pending_ = heap_.front();
  *e = runs_[pending_].buf.data() + runs_[pending_].at;
  return true;
}

bool NtxKeySorter::next(const char** key, uint32_t* rec) {
  const char* e = nullptr;
  for (;;) {
    if (!nextEntry(&e)) return false;
    // Under unique, an entry whose key equals the key given last is passed over.
    if (!(unique_ && haveLast_ && std::memcmp(e, last_.data(), keySize_) == 0)) break;
  }
  if (unique_) {
    // The key is copied because the returned pointer is good only until the next call.
    std::memcpy(last_.data(), e, keySize_);
    haveLast_ = true;
  }
  *key = e;
  *rec = recOf(e, keySize_);
  return true;
}

bool NtxKeySorter::rewind() {
  haveLast_ = false;
  memAt_ = 0;
  return runs_.empty() || startMerge();
}

bool NtxKeySorter::finish(bool unique) {
  unique_ = unique;
  last_.assign(keySize_, 0);
  if (runs_.empty()) {
    sortBatch();
    memAt_ = 0;
    count_ = items_.size();
    if (unique) {
      count_ = 0;
      // After sorting, equal keys sit next to each other, so each key that differs from the one
      // before it counts once.
      for (size_t i = 0; i < items_.size(); ++i)
        if (i == 0 || std::memcmp(entry(items_[i - 1].idx), entry(items_[i].idx), keySize_) != 0) ++count_;
    }
    return true;
  }
  // Whatever remains in the batch becomes the last run, so every key is in the file.
  if (batchCount_ && !spill()) return false;
  // The batch's memory is not needed while merging.
  decltype(batch_)().swap(batch_);
  decltype(items_)().swap(items_);
  count_ = runEnd_ / entrySize_;
  if (!startMerge()) return false;
  if (unique) {
    // One merge to count the distinct keys, then the one that gives them.
    uint64_t total = runEnd_ / entrySize_, distinct = 0;
    const char* e = nullptr;
    for (uint64_t i = 0; i < total; ++i) {
      if (!nextEntry(&e)) return false;
      if (!haveLast_ || std::memcmp(e, last_.data(), keySize_) != 0) {
        ++distinct;
        std::memcpy(last_.data(), e, keySize_);
        haveLast_ = true;
      }
    }
    count_ = distinct;
    // The counting merge ran every run to its end, so the merge starts again; startMerge() also
    // clears haveLast_.
    if (!startMerge()) return false;
  }
  return true;
}

}  // namespace xb::rdd
