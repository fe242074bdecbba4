// The index page cache: it keeps the most recently used pages, finds each
// one it holds after any mix of finds and inserts (its own hash table
// moves entries when one leaves), and gives the least recently used one
// as the next to leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>

#include "runtime/rdd/ntx_page_cache.h"

namespace xb::rdd {
namespace {

TEST(NtxPageCache, AgreesWithAPlainLeastRecentlyUsedList) {
  for (size_t capacity : {8u, 37u}) {
    NtxPageCache cache(capacity);
    std::list<uint32_t> model;  // most recent first
    std::mt19937 rng(static_cast<unsigned>(capacity));
    for (int step = 0; step < 20000; ++step) {
      // Few distinct offsets, so that finds hit and colliding entries leave.
      uint32_t off = 1024 * (1 + rng() % (3 * capacity));
      auto it = std::find(model.begin(), model.end(), off);
      NtxPageCache::Page* p = cache.find(off);
      ASSERT_EQ(p != nullptr, it != model.end()) << "step " << step;
      if (p) {
        ASSERT_EQ(p->offset, off);
        ASSERT_EQ(p->raw[0], static_cast<uint8_t>(off >> 10));
        model.erase(it);
      } else {
        if (model.size() == capacity) {
          ASSERT_EQ(cache.victim()->offset, model.back());
          model.pop_back();
        }
        p = cache.insert(off);
        p->raw[0] = static_cast<uint8_t>(off >> 10);
      }
      model.push_front(off);
      ASSERT_EQ(cache.size(), model.size());
    }
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(model.front()), nullptr);
  }
}

}  // namespace
}  // namespace xb::rdd
