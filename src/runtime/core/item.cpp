/*
 * Implements the out-of-line parts of the run-time value: the kind constructors that wrap new heap
 * objects into items, the number helpers, and the insertion-ordered hash. Array and hash
 * destructors share one thread-local work list, so freeing deeply nested containers runs as a loop
 * instead of deep recursion. A hash keeps its pairs in a vector in insertion order, plus a map
 * from a normalised key to each pair's position. Every change must update both together.
 */
#include "runtime/core/item.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace xb {

namespace {
// Returned by asString() for items that are not strings, so it can hand back a reference without
// allocating.
const std::string kEmpty;
}  // namespace

// Default for blocks without reference parameters: the refs span is ignored, so nothing is written
// back to the caller's variables.
Item BlockObj::callWithRefs(std::span<const Item> args, std::span<Item* const>) { return call(args); }

ArrayObj::ArrayObj(std::vector<Item> v) : items(std::move(v)) {}

namespace {

// Releasing an array nested many thousands of levels deep would recurse
// once per level on the machine stack. The arrays and hashes held by a
// container being destroyed go to one work list instead, which the
// outermost destructor drains.
thread_local std::vector<Item>* releasing = nullptr;

// The first destructor on a thread finds releasing null, installs its local list and drains it.
// Every destructor that runs during the drain finds the list set and only appends its containers,
// so stack depth stays constant however deep the nesting.
template <class Take>
void releaseNested(Take take) {
  if (releasing) {
    take(*releasing);
    return;
  }
  std::vector<Item> work;
  releasing = &work;
  take(work);
  while (!work.empty()) {
    // Moving the item out before pop_back makes `last` the final owner. When it is destroyed at
    // the end of the iteration, its object's destructor appends that object's own containers to
    // work, and the loop runs until none are left.
    Item last = std::move(work.back());
    work.pop_back();
    // `last` goes here; what it held last adds its own containers to work.
  }
  // Cleared only once the list is empty, so the next top-level destructor starts a fresh list.
  releasing = nullptr;
}

// Only arrays and hashes can nest without bound, so other items stay in place. The move leaves NIL
// behind, so the owning vector's later destruction releases nothing for that slot.
void takeContainer(std::vector<Item>& work, Item& i) {
  if (i.isArray() || i.isHash()) work.push_back(std::move(i));
}

}  // namespace

// Refuses above kMaxLength and leaves the array unchanged; growing fills new slots with NIL,
// shrinking releases the dropped elements.
bool ArrayObj::resize(size_t n) {
  if (n > kMaxLength) return false;
  items.resize(n);
  return true;
}

bool ArrayObj::push(const Item& v) {
  if (items.size() >= kMaxLength) return false;
  items.push_back(v);
  return true;
}

ArrayObj::~ArrayObj() {
  releaseNested([this](std::vector<Item>& work) {
    for (Item& i : items) takeContainer(work, i);
  });
}

Item Item::integer(int64_t v, int width) { return Item(head(Type::Numeric, true, width, 0), U{.i = v}); }

// v is 1,000,000,000 or more, so it has at least 10 digits.
int Item::wideIntegerWidth(int64_t v) {
  static constexpr int64_t kPowers[] = {10000000000LL,        100000000000LL,        1000000000000LL,
                                        10000000000000LL,     100000000000000LL,     1000000000000000LL,
                                        10000000000000000LL,  100000000000000000LL,  1000000000000000000LL};
  // Starts at 10 digits and adds one for each power of ten reached from 1e10 up; the width is one
  // more than the digit count. Example: 12,345,678,901 reaches only 1e10, giving 11 digits and
  // width 12.
  int digits = 10;
  for (int64_t p : kPowers)
    if (v >= p) ++digits;
  return digits + 1;
}

Item Item::string(std::string s) { return fromHeap(Type::String, new StringObj(std::move(s))); }
Item Item::array(std::vector<Item> v) { return fromHeap(Type::Array, new ArrayObj(std::move(v))); }
Item Item::array(size_t n) { return fromHeap(Type::Array, new ArrayObj(std::vector<Item>(n))); }
Item Item::hash() { return fromHeap(Type::Hash, new HashObj()); }
// A null block gives NIL rather than a heap item; object() below does the same.
Item Item::block(Ref<BlockObj> b) { return b ? fromHeap(Type::Block, b.get()) : Item(); }
Item Item::symbol(std::string upperName) { return fromHeap(Type::Symbol, new SymbolObj(std::move(upperName))); }
Item Item::object(Ref<ObjectObj> o) { return o ? fromHeap(Type::Object, o.get()) : Item(); }
Item Item::pointer(PointerValue v) { return fromHeap(Type::Pointer, new PointerObj(std::move(v))); }

char Item::typeLetter() const {
  switch (type()) {
    case Type::Nil: return 'U';
    case Type::Logical: return 'L';
    case Type::Numeric: return 'N';
    case Type::String: return 'C';
    case Type::Date: return 'D';
    case Type::Array: return 'A';
    case Type::Hash: return 'H';
    case Type::Block: return 'B';
    case Type::Pointer: return 'P';
    case Type::Symbol: return 'S';
    case Type::Object: return 'O';
  }
  // Reached only when the type byte holds a value outside the enumeration.
  return 'U';
}

int64_t Item::doubleAsInt() const {
  if (!isNumeric()) return 0;
  double d = u_.d;
  if (std::isnan(d)) return 0;
  // Bounds are checked before the cast because converting a double outside the int64 range is
  // undefined: 9.3e18 gives the int64 maximum, NaN gives 0.
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);  // truncation toward zero
}

const std::string& Item::emptyString() { return kEmpty; }

std::span<Item> Item::elements() const {
  ArrayObj* a = asArray();
  if (!a) return {};
  // The span views the array's vector storage directly, so it is valid only until that vector
  // reallocates or the array is freed.
  return std::span<Item>(a->items);
}

Item makeArray(std::initializer_list<Item> items) { return Item::array(std::vector<Item>(items)); }

// ---- hashes ----

namespace {
// A hash key reduced to something std::unordered_map can hold. Numbers are
// keyed by value (1 and 1.0 are one key), strings by their bytes (or folded
// bytes when the hash ignores case).
struct HashKey {
  // Keeps keys of different types apart even when s and n agree, so the number 1 and .T. (both n =
  // 1) are distinct keys.
  char kind;  // 'C' 'N' 'D' 'L' 'P'
  std::string s;
  double n = 0;
  bool operator==(const HashKey& o) const { return kind == o.kind && s == o.s && n == o.n; }
};
struct HashKeyHasher {
  size_t operator()(const HashKey& k) const {
    return std::hash<std::string>()(k.s) ^ (std::hash<double>()(k.n) * 31) ^ static_cast<size_t>(k.kind);
  }
};
}  // namespace

struct HashObj::Impl {
  // entries holds the pairs in insertion order; index maps each key to its position in entries and
  // must be renumbered whenever entries shift.
  std::vector<std::pair<Item, Item>> entries;
  std::unordered_map<HashKey, size_t, HashKeyHasher> index;
};

HashObj::HashObj() : impl_(std::make_unique<Impl>()) {}
HashObj::~HashObj() {
  releaseNested([this](std::vector<Item>& work) {
    // Keys need no handling here: makeKey rejects arrays and hashes, so they never become keys.
    for (auto& entry : impl_->entries) takeContainer(work, entry.second);
    if (defaultValue) takeContainer(work, *defaultValue);
  });
}

namespace {
// Returns false for NIL, arrays, hashes, blocks, symbols and objects, which cannot be keys.
// Without caseMatch, ASCII lowercase letters are folded to upper case, so "abc" and "ABC" land on
// one key; other bytes are kept.
bool makeKey(const Item& k, bool caseMatch, HashKey& out) {
  switch (k.type()) {
    case Type::String: {
      out.kind = 'C';
      out.s = k.asString();
      if (!caseMatch)
        for (char& c : out.s)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      return true;
    }
    case Type::Numeric: out.kind = 'N'; out.n = k.asDouble(); return true;
    case Type::Date: out.kind = 'D'; out.n = static_cast<double>(k.asDate()); return true;
    case Type::Logical: out.kind = 'L'; out.n = k.asLogical() ? 1 : 0; return true;
    case Type::Pointer:
      out.kind = 'P';
      // Pointers are keyed by the address they hold, so two pointer items sharing one object find
      // the same entry.
      out.n = static_cast<double>(reinterpret_cast<uintptr_t>(k.asPointer()->value.ptr.get()));
      return true;
    default: return false;
  }
}
}  // namespace

size_t HashObj::size() const { return impl_->entries.size(); }

Item* HashObj::find(const Item& key) {
  HashKey k;
  if (!makeKey(key, caseMatch, k)) return nullptr;
  auto it = impl_->index.find(k);
  return it == impl_->index.end() ? nullptr : &impl_->entries[it->second].second;
}

// The non-const find changes nothing, so the cast only reuses its lookup.
const Item* HashObj::find(const Item& key) const { return const_cast<HashObj*>(this)->find(key); }

Item& HashObj::at(const Item& key) {
  HashKey k;
  if (!makeKey(key, caseMatch, k)) {
    // Keys of other kinds cannot be indexed; callers check the kind first.
    static Item scratch;
    // The shared slot is reset to NIL on every such call, so a value written to it by one caller
    // is not seen by the next.
    scratch = Item();
    return scratch;
  }
  auto it = impl_->index.find(k);
  if (it != impl_->index.end()) return impl_->entries[it->second].second;
  // The position recorded is the size before the append, which is exactly where the new pair
  // lands.
  impl_->index.emplace(std::move(k), impl_->entries.size());
  impl_->entries.emplace_back(key, Item());
  return impl_->entries.back().second;
}

bool HashObj::erase(const Item& key) {
  HashKey k;
  if (!makeKey(key, caseMatch, k)) return false;
  auto it = impl_->index.find(k);
  if (it == impl_->index.end()) return false;
  size_t pos = it->second;
  impl_->index.erase(it);
  impl_->entries.erase(impl_->entries.begin() + static_cast<long>(pos));
  // Removing from the vector shifts every later pair down one, so each stored position past pos
  // drops by one. With pairs at 0, 1, 2, erasing 1 moves the pair at 2 to 1, which makes erase
  // linear in the hash size.
  for (auto& [kk, p] : impl_->index)
    if (p > pos) --p;
  return true;
}

void HashObj::clear() {
  impl_->entries.clear();
  impl_->index.clear();
}

// Both accessors use vector::at, which throws std::out_of_range for an index past the end.
const Item& HashObj::keyAt(size_t i) const { return impl_->entries.at(i).first; }
Item& HashObj::valueAt(size_t i) { return impl_->entries.at(i).second; }

}  // namespace xb
