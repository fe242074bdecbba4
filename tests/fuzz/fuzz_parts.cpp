// The files of a table read alone, as the drivers reach them: an .ntx
// index walked both ways, searched with its own keys and changed; a .dbt
// and an .fpt memo file read block by block and written to; a .var heap
// read at the references a table would hold and written to; the heap check
// of a table against its heap; and a packed substring-index bitmap
// unpacked.
//
// Input members: 0 the .ntx, 1 the .dbt, 2 the .fpt, 3 the .var, 4 a .dbf
// for the heap check, 5 a packed bitmap.
#include <vector>

#include "db/bitmap_pack.h"
#include "db/heap_check.h"
#include "db/var_heap.h"
#include "fuzz_target.h"
#include "runtime/rdd/dbt_memo.h"
#include "runtime/rdd/fpt_memo.h"
#include "runtime/rdd/ntx_index.h"

namespace {

using namespace xb::rdd;

// A damaged file may claim any number of keys or blocks; the reads stop
// where a user's paging would.
constexpr int kMaxSteps = 200;

void index(const std::string& path) {
  int osError = 0;
  std::string problem;
  auto ntx = NtxIndex::open(path, false, false, &osError, &problem);
  if (!ntx) return;
  std::vector<std::pair<std::string, uint32_t>> seen;
  const size_t keySize = static_cast<size_t>(ntx->header().keySize);
  NtxIndex::Cursor c;
  if (ntx->first(c))
    for (int n = 0; n < kMaxSteps && c.valid(); ++n) {
      if (const char* k = ntx->keyAt(c)) seen.emplace_back(std::string(k, keySize), ntx->recAt(c));
      if (!ntx->next(c)) break;
    }
  if (ntx->last(c))
    for (int n = 0; n < kMaxSteps && c.valid(); ++n)
      if (!ntx->prev(c)) break;
  uint64_t count = 0;
  ntx->keyCount(count);
  for (const auto& [key, rec] : seen) {
    bool exact = false;
    ntx->find(c, key.data(), rec, &exact);
    ntx->lowerBound(c, key.data(), key.size());
    ntx->upperBound(c, key.data(), key.size());
  }
  const std::string fresh(keySize, 'k');
  ntx->insert(fresh.data(), 1);
  if (!seen.empty()) ntx->remove(seen.front().first.data(), seen.front().second);
  ntx->remove(fresh.data(), 1);
  ntx->flush();
}

void memo(MemoFile& m) {
  for (uint32_t block = 0; block < 40; ++block) {
    const std::string v = m.read(block);
    if (block == 1 && !m.readFailed()) {
      uint32_t placed = 0;
      if (m.write(block, v + "more", 1, placed)) m.read(placed);
    }
  }
  uint32_t placed = 0;
  m.write(0, std::string(700, 'v'), 2, placed);
}

void heap(const std::string& path) {
  int osError = 0;
  auto h = lexmere::db::VarHeap::open(path, false, false, &osError);
  if (!h) return;
  std::string out;
  for (uint32_t offset : {0u, 1u, 4u, 6u, 16u, 64u, 256u, 1024u, 0xFFFFFFF0u})
    for (uint16_t length : {uint16_t{0}, uint16_t{1}, uint16_t{10}, uint16_t{0xFFFF}})
      h->read(lexmere::db::VarRef::at(offset, length), out, 1);
  auto put = h->put(lexmere::db::VarRef::at(16, 10), "a new value", 1);
  if (put.status == lexmere::db::VarHeap::PutStatus::Stored) h->read(put.ref, out, 1);
  if (put.slotToFree) h->markFree(put.slotToFree);
}

}  // namespace

LEXMERE_FUZZ_TARGET(parts) {
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 6);
  lexmere::fuzz::ScratchDir dir;
  if (m.has(0)) lexmere::fuzz::refusedOrDone([&] { index(dir.write("t.ntx", m.at(0))); });
  if (m.has(1))
    lexmere::fuzz::refusedOrDone([&] {
      int osError = 0;
      if (auto dbt = DbtMemo::open(dir.write("t.dbt", m.at(1)), false, false, &osError)) memo(*dbt);
    });
  if (m.has(2))
    lexmere::fuzz::refusedOrDone([&] {
      int osError = 0;
      std::string bad;
      if (auto fpt = FptMemo::open(dir.write("t.fpt", m.at(2)), false, false, &osError, &bad)) memo(*fpt);
    });
  if (m.has(3)) {
    const std::string var = dir.write("h.var", m.at(3));
    lexmere::fuzz::refusedOrDone([&] { heap(var); });
    if (m.has(4))
      lexmere::fuzz::refusedOrDone(
          [&] { lexmere::db::lxmrdd_find_var_overlaps(dir.write("h.dbf", m.at(4)), dir.write("h.var", m.at(3))); });
  }
  if (m.has(5)) lexmere::db::zero_unpack(m.at(5), 1 << 20);
}
