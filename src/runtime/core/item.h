// The value of the run time: one item of the xBase dialect.
//
// An item is a small tagged value. Scalars (NIL, logical, numeric, date,
// pointer) live inline; strings, arrays, hashes, code blocks, symbols and
// objects live in reference-counted heap objects. Strings are immutable and
// shared on copy; arrays and hashes are shared by reference as the dialect
// wants ("a := b" makes both names see one array).
//
// Numbers keep what STR() and the DBF N fields need: an integer flag and a
// display width and number of decimals, as the dialect tracks them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xb {

enum class Type : uint8_t {
  Nil,
  Logical,  // L
  Numeric,  // N
  String,   // C (memo values are strings too; FIELDTYPE tells them apart)
  Date,     // D: Julian day number, 0 is the empty date
  Array,    // A
  Hash,     // H
  Block,    // B
  Pointer,  // P
  Symbol,   // S
  Object,   // O
};

class Item;

// Base of every heap object an item can point to. Single-threaded: the
// reference count is a plain integer.
class HeapObj {
 public:
  virtual ~HeapObj() = default;
  void retain() noexcept { ++refs_; }
  // The compiler may follow a path on which it cannot tell that an item
  // holds no heap object, and then take a number's value for a tiny pointer
  // released here: its out-of-bounds warning on such a path is false.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  void release() noexcept {
    if (--refs_ == 0) delete this;
  }
#pragma GCC diagnostic pop
  long refs() const noexcept { return refs_; }

 private:
  long refs_ = 0;
};

// Intrusive pointer to a HeapObj subclass.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) {  // NOLINT: implicit on purpose
    if (p_) p_->retain();
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->retain();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  ~Ref() {
    if (p_) p_->release();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool operator==(const Ref& o) const noexcept { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> make(A&&... a) {
  return Ref<T>(new T(std::forward<A>(a)...));
}

class StringObj final : public HeapObj {
 public:
  explicit StringObj(std::string s) : str(std::move(s)) {}
  // Never changed once shared: only the item that alone holds the object may
  // grow it (Item::appendIfUnshared).
  std::string str;
};

class ArrayObj final : public HeapObj {
 public:
  ArrayObj() = default;
  explicit ArrayObj(std::vector<Item> v);
  // Releases nested arrays and hashes without recursing once per level.
  ~ArrayObj() override;
  // The most elements an array may hold. Every growth that scripts or data
  // ask for goes through resize() or push(), which refuse to pass it (the
  // callers raise the dialect's bound error).
  static constexpr size_t kMaxLength = size_t{1} << 27;
  bool resize(size_t n);
  bool push(const Item& v);
  std::vector<Item> items;
};

// Hash of the dialect: keys are strings, numbers, dates, logicals or
// pointers; iteration keeps insertion order. Implemented in item.cpp.
class HashObj final : public HeapObj {
 public:
  HashObj();
  ~HashObj() override;
  size_t size() const;
  // nullptr when the key is absent.
  Item* find(const Item& key);
  const Item* find(const Item& key) const;
  // Inserts NIL under a new key; returns the value slot.
  Item& at(const Item& key);
  bool erase(const Item& key);
  void clear();
  const Item& keyAt(size_t i) const;    // 0-based, insertion order
  Item& valueAt(size_t i);
  bool caseMatch = true;   // hb_HCaseMatch
  bool autoAdd = true;        // HB_HAUTOADD: assignment to a new key adds it
  bool addOnAccess = false;   // HB_HAUTOADD: a read of a new key adds it with
                              // the default value (when there is one)
  std::unique_ptr<Item> defaultValue;  // HB_HDEFAULT

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A code block. The macro and module compilers derive their compiled blocks
// from this; C++ code may make native blocks (see nativeBlock()).
class BlockObj : public HeapObj {
 public:
  // Runs the block with the given parameters. May throw xb::Break or
  // xb::ErrorThrow like any evaluation.
  virtual Item call(std::span<const Item> args) = 0;
  // The same with some parameters passed by reference (refs[i] non-null):
  // what the block leaves in such a parameter is stored back there. Blocks
  // that take no references simply call().
  virtual Item callWithRefs(std::span<const Item> args, std::span<Item* const> refs);
  // The source text when the block came from the macro compiler, else "".
  virtual std::string text() const { return {}; }
  // True when a call evaluates stored content, restricted (an expression
  // read from a file: stored_evaluation.h).
  virtual bool stored() const { return false; }
};

// A function symbol (@NAME() or a name handed to a function by reference).
class SymbolObj final : public HeapObj {
 public:
  explicit SymbolObj(std::string n) : name(std::move(n)) {}
  const std::string name;  // upper case
};

// An object of a class whose methods are registered from C++. Subclasses
// carry the data; methods are looked up by the class (see ClassDef).
struct ClassDef;
class ObjectObj : public HeapObj {
 public:
  explicit ObjectObj(const ClassDef* cls) : cls_(cls) {}
  const ClassDef* classDef() const { return cls_; }

 private:
  const ClassDef* cls_;
};

// A pointer item: an opaque C++ object owned through shared ownership (or
// not owned at all when the deleter is empty), with a tag to check its kind.
struct PointerValue {
  std::shared_ptr<void> ptr;
  const char* tag = "";  // e.g. "pcre2", "sqlite3"
};
class PointerObj final : public HeapObj {
 public:
  explicit PointerObj(PointerValue v) : value(std::move(v)) {}
  PointerValue value;
};

class Item {
 public:
  Item() noexcept : head_(kNilHead) { u_.i = 0; }
  // Every copy, move and constructor reads and writes an item as its two
  // 8-byte words (the head and the value), never field by field: an item
  // just stored (a call's result, a variable just assigned) is then read
  // back straight from the store instead of stalling the load.
  Item(const Item& o) noexcept : head_(o.head_) {
    u_.i = o.u_.i;
    if (isHeap()) u_.obj->retain();
  }
  Item(Item&& o) noexcept : head_(o.head_) {
    u_.i = o.u_.i;
    o.head_ = kNilHead;
  }
  Item& operator=(const Item& o) noexcept {
    uint64_t h = o.head_;
    int64_t bits = o.u_.i;
    if (heapHead(h)) o.u_.obj->retain();
    replace(h, bits);
    return *this;
  }
  // Safe for a move to itself: the value taken is put back.
  Item& operator=(Item&& o) noexcept {
    // o may live inside the object this item lets go of: take its value
    // first.
    uint64_t h = o.head_;
    int64_t bits = o.u_.i;
    o.head_ = kNilHead;
    replace(h, bits);
    return *this;
  }
  ~Item() {
    if (isHeap()) u_.obj->release();
  }
  void swap(Item& o) noexcept {
    std::swap(head_, o.head_);
    std::swap(u_.i, o.u_.i);
  }

  // ---- constructors by kind ----
  static Item nil() { return Item(); }
  static Item logical(bool b) { return Item(head(Type::Logical), U{.i = b ? 1 : 0}); }
  // An integer with the width the dialect gives it (see integerWidth()).
  static Item integer(int64_t v) { return Item(head(Type::Numeric, true, integerWidth(v), 0), U{.i = v}); }
  static Item integer(int64_t v, int width);
  // A double with the given decimals and the width the dialect gives a
  // computed double (see doubleWidth()).
  static Item number(double v, int decimals) { return number(v, doubleWidth(v, decimals), decimals); }
  // A double with an explicit width and decimals (DBF N fields, STR()).
  // The width counts every column: sign, digits, point and decimals.
  static Item number(double v, int width, int decimals) {
    return Item(head(Type::Numeric, false, width < 0 ? 0 : width, decimals < 0 ? 0 : decimals), U{.d = v});
  }
  static Item string(std::string s);
  static Item string(std::string_view s) { return string(std::string(s)); }
  static Item string(const char* s) { return string(std::string(s)); }
  static Item date(long julian) { return Item(head(Type::Date), U{.i = julian}); }
  static Item array(std::vector<Item> v = {});
  static Item array(size_t n);  // n NIL elements
  static Item hash();
  static Item block(Ref<BlockObj> b);
  static Item symbol(std::string upperName);
  static Item object(Ref<ObjectObj> o);
  static Item pointer(PointerValue v);

  // ---- tests ----
  Type type() const { return static_cast<Type>(head_ & 0xFF); }
  bool isNil() const { return type() == Type::Nil; }
  bool isLogical() const { return type() == Type::Logical; }
  bool isNumeric() const { return type() == Type::Numeric; }
  // The type and the integer flag tested at once.
  bool isInteger() const { return (head_ & (0xFF | kIntegerFlag)) == (head(Type::Numeric) | kIntegerFlag); }
  bool isString() const { return type() == Type::String; }
  bool isDate() const { return type() == Type::Date; }
  bool isArray() const { return type() == Type::Array; }
  bool isHash() const { return type() == Type::Hash; }
  bool isBlock() const { return type() == Type::Block; }
  bool isPointer() const { return type() == Type::Pointer; }
  bool isSymbol() const { return type() == Type::Symbol; }
  bool isObject() const { return type() == Type::Object; }
  // The dialect's type letter: U L N C D A H B P S O.
  char typeLetter() const;

  // ---- access (each asserts nothing: a wrong kind reads as empty) ----
  bool asLogical() const { return isLogical() && u_.i != 0; }
  double asDouble() const {
    if (!isNumeric()) return 0.0;
    return isInteger() ? static_cast<double>(u_.i) : u_.d;
  }
  // Truncates toward zero, as the dialect converts numbers to integers.
  int64_t asInt() const {
    if (isInteger()) return u_.i;
    return doubleAsInt();
  }
  long asDate() const { return isDate() ? static_cast<long>(u_.i) : 0; }
  // Empty for items that are not strings.
  const std::string& asString() const {
    return isString() ? static_cast<StringObj*>(u_.obj)->str : emptyString();
  }
  std::string_view str() const { return asString(); }
  // Appends to a string no other item holds, in place (the text grows with
  // the amortised growth of std::string): building a text piece by piece
  // then costs its length, not its square. False, and nothing changed, when
  // this is not a string, is shared, or the tail lies inside it.
  bool appendIfUnshared(std::string_view tail) {
    if (!isString() || u_.obj->refs() != 1) return false;
    std::string& text = static_cast<StringObj*>(u_.obj)->str;
    if (tail.data() >= text.data() && tail.data() < text.data() + text.capacity()) return false;
    text.append(tail);
    return true;
  }
  size_t strLen() const { return asString().size(); }
  ArrayObj* asArray() const { return isArray() ? static_cast<ArrayObj*>(u_.obj) : nullptr; }
  HashObj* asHash() const { return isHash() ? static_cast<HashObj*>(u_.obj) : nullptr; }
  BlockObj* asBlock() const { return isBlock() ? static_cast<BlockObj*>(u_.obj) : nullptr; }
  SymbolObj* asSymbol() const { return isSymbol() ? static_cast<SymbolObj*>(u_.obj) : nullptr; }
  ObjectObj* asObject() const { return isObject() ? static_cast<ObjectObj*>(u_.obj) : nullptr; }
  PointerObj* asPointer() const { return isPointer() ? static_cast<PointerObj*>(u_.obj) : nullptr; }
  // Elements of an array item; an empty span for other items.
  std::span<Item> elements() const;
  size_t arrayLen() const { return asArray() ? asArray()->items.size() : 0; }

  // Numeric display attributes.
  int width() const { return static_cast<int>((head_ >> 16) & 0xFFFF); }
  int decimals() const { return static_cast<int>((head_ >> 32) & 0xFFFF); }
  void setWidth(int w, int d) { head_ = (head_ & kKindBits) | head(Type::Nil, false, w, d); }

  // The widths the dialect gives numbers that carry none of their own; every
  // number the run time makes (literals, results of operators and
  // functions) takes its width from these two.
  //   An integer of up to nine digits is 10 columns. From 1,000,000,000 up
  //   a positive one is one column wider than its digits; a negative one
  //   below -999,999,999 is 20 columns.
  static int integerWidth(int64_t v) {
    if (v >= -999999999 && v <= 999999999) return 10;
    return v < 0 ? 20 : wideIntegerWidth(v);
  }
  //   A double has 10 columns for its integer part (20 from 1e10 up and from
  //   -1e9 down, and for infinities), then the point and its decimals.
  static int doubleWidth(double v, int decimals) {
    int whole = (v >= 1e10 || v <= -1e9) ? 20 : 10;
    return decimals > 0 ? whole + 1 + decimals : whole;
  }

  // Same heap object (arrays, hashes, blocks, objects compared by identity).
  bool sameObject(const Item& o) const { return isHeap() && o.isHeap() && u_.obj == o.u_.obj; }

 private:
  union U {
    int64_t i;  // integers, logicals (0 or 1), dates
    double d;
    HeapObj* obj;
  };
  // The head word: the type in bits 0-7, the integer flag in bit 8, the
  // flag of the items that hold a heap object (strings, arrays, hashes,
  // blocks, symbols, objects, pointers) in bit 9, the width in bits 16-31
  // and the decimals in bits 32-47.
  static constexpr uint64_t kNilHead = 0;
  static constexpr uint64_t kIntegerFlag = uint64_t{1} << 8;
  static constexpr uint64_t kHeapFlag = uint64_t{1} << 9;
  static constexpr uint64_t kKindBits = 0xFFFF;  // the type and the flags
  static constexpr uint64_t head(Type t, bool isInt = false, int width = 0, int decimals = 0) {
    return static_cast<uint64_t>(t) | (isInt ? kIntegerFlag : 0) |
           static_cast<uint64_t>(static_cast<uint16_t>(width)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(decimals)) << 32;
  }
  static bool heapHead(uint64_t h) { return (h & kHeapFlag) != 0; }
  Item(uint64_t h, U u) noexcept : head_(h) { u_.i = u.i; }
  static Item fromHeap(Type t, HeapObj* o) {
    o->retain();
    return Item(head(t) | kHeapFlag, U{.obj = o});
  }
  // Takes the value (h, bits), already retained, and lets go of the old
  // one only once this item holds the new one. The value word is copied
  // as an integer whatever it holds.
  void replace(uint64_t h, int64_t bits) noexcept {
    uint64_t oldHead = head_;
    HeapObj* old = u_.obj;
    head_ = h;
    u_.i = bits;
    if (heapHead(oldHead)) old->release();
  }
  int64_t doubleAsInt() const;
  static int wideIntegerWidth(int64_t v);
  static const std::string& emptyString();
  bool isHeap() const { return heapHead(head_); }

  uint64_t head_;
  U u_;
};

// Convenience for native code building arrays: {a, b, c}.
Item makeArray(std::initializer_list<Item> items);

// Helpers used across the run time.
inline Item str(std::string s) { return Item::string(std::move(s)); }
inline Item num(int64_t v) { return Item::integer(v); }
inline Item lgc(bool b) { return Item::logical(b); }

}  // namespace xb
