#include "runtime/rtl/deep_clone.h"

#include <unordered_map>
#include <vector>

namespace xb::rtl {

namespace {

// Copies the containers breadth-first with an explicit work list, so that
// deeply nested data cannot exhaust the C++ stack.
class Cloner {
 public:
  Item cloneRoot(const Item& v) {
    Item root = copyOf(v);
    while (!pending_.empty()) {
      auto [from, to] = pending_.back();
      pending_.pop_back();
      fill(from, to);
    }
    return root;
  }

 private:
  // The copy of a container (made empty and queued for filling the first
  // time it is met); other values as they are.
  Item copyOf(const Item& v) {
    if (!v.isArray() && !v.isHash()) return v;
    const void* key = v.isArray() ? static_cast<const void*>(v.asArray()) : static_cast<const void*>(v.asHash());
    auto it = done_.find(key);
    if (it != done_.end()) return it->second;
    Item copy;
    if (v.isArray()) {
      copy = Item::array(v.arrayLen());
    } else {
      copy = Item::hash();
      HashObj* src = v.asHash();
      HashObj* dst = copy.asHash();
      dst->caseMatch = src->caseMatch;
      dst->autoAdd = src->autoAdd;
      dst->addOnAccess = src->addOnAccess;
      if (src->defaultValue) dst->defaultValue = std::make_unique<Item>(*src->defaultValue);
    }
    done_.emplace(key, copy);
    pending_.emplace_back(v, copy);
    return copy;
  }

  void fill(const Item& from, const Item& to) {
    if (from.isArray()) {
      std::span<Item> src = from.elements();
      std::span<Item> dst = to.elements();
      for (size_t i = 0; i < src.size() && i < dst.size(); ++i) dst[i] = copyOf(src[i]);
    } else {
      HashObj* src = from.asHash();
      HashObj* dst = to.asHash();
      for (size_t i = 0; i < src->size(); ++i) dst->at(src->keyAt(i)) = copyOf(src->valueAt(i));
    }
  }

  std::unordered_map<const void*, Item> done_;
  std::vector<std::pair<Item, Item>> pending_;
};

}  // namespace

Item deepClone(const Item& value) { return Cloner().cloneRoot(value); }

}  // namespace xb::rtl
