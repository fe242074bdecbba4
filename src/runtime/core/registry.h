// The function registry: every function that expressions, scripts and
// plug-ins may call, under its upper-case name.
//
// A native function takes its arguments as an Args and returns one item.
// Names are matched without regard to case. A function marked kSideEffect
// changes files, runs programs, touches the user's environment or changes
// what the session keeps (a variable, an array or hash handed to it, a
// setting, the clipboard): while an
// expression stored inside a data file is evaluated (a filter or index key of
// a received table), every call of one is refused, however it is reached
// (stored_evaluation.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace xb {

class Args;
using NativeFn = Item (*)(Args&);

enum FuncFlags : unsigned {
  kPure = 0,
  kSideEffect = 1,  // writes files, runs programs, changes the environment or session state
};

struct FuncDef {
  const char* name;
  NativeFn fn;
  unsigned flags = kPure;
};

// One registered function: native, or a code block standing for a function
// of a loaded module.
struct Function {
  std::string name;  // upper case
  NativeFn fn = nullptr;
  Ref<BlockObj> block;
  unsigned flags = kPure;
};

// The arguments of one call. Indexes are 0-based; reading past the end gives
// NIL, as an omitted argument does. A parameter passed by reference (@name)
// can be written back with setRef().
class Args {
 public:
  Args(const Function* fn, std::span<const Item> values, std::span<Item* const> refs = {})
      : fn_(fn), values_(values), refs_(refs) {}

  size_t size() const { return values_.size(); }
  const Item& operator[](size_t i) const { return i < values_.size() ? values_[i] : nilItem(); }
  std::span<const Item> all() const { return values_; }
  const Function* function() const { return fn_; }
  std::string_view name() const { return fn_ ? std::string_view(fn_->name) : std::string_view(); }

  bool isRef(size_t i) const { return i < refs_.size() && refs_[i] != nullptr; }
  // Stores v into the variable passed by reference at i; does nothing when
  // that argument was passed by value.
  void setRef(size_t i, Item v) const {
    if (isRef(i)) *refs_[i] = std::move(v);
  }

  // Typed readers with defaults for an omitted or wrongly typed argument.
  bool isString(size_t i) const { return (*this)[i].isString(); }
  bool isNumeric(size_t i) const { return (*this)[i].isNumeric(); }
  bool isLogical(size_t i) const { return (*this)[i].isLogical(); }
  bool isNil(size_t i) const { return (*this)[i].isNil(); }
  std::string_view strAt(size_t i) const { return (*this)[i].str(); }
  double numAt(size_t i, double def = 0) const { return isNumeric(i) ? (*this)[i].asDouble() : def; }
  int64_t intAt(size_t i, int64_t def = 0) const { return isNumeric(i) ? (*this)[i].asInt() : def; }
  bool logAt(size_t i, bool def = false) const { return isLogical(i) ? (*this)[i].asLogical() : def; }

  static const Item& nilItem();

 private:
  const Function* fn_;
  std::span<const Item> values_;
  std::span<Item* const> refs_;
};

class Registry {
 public:
  static Registry& global();

  // Registers (or replaces) a function. The name is stored upper-cased.
  void add(std::string_view name, NativeFn fn, unsigned flags = kPure);
  void add(std::span<const FuncDef> defs);
  void addBlock(std::string_view name, Ref<BlockObj> block, unsigned flags = kPure);
  // nullptr when no function has that name (any case).
  const Function* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  Registry();
  struct Impl;
  Impl* impl_;
};

// Calls a registered function by its entry. Pushes a call frame so that
// PROCNAME() and the error handler's call stack see it.
Item callFunction(const Function& f, std::span<const Item> args, std::span<Item* const> refs = {});
// Calls by name; raises the dialect's "Undefined function" error (code 12)
// when no function has that name.
Item callByName(std::string_view name, std::span<const Item> args);

// Upper-cases ASCII letters only (names of the dialect are ASCII).
std::string upperAscii(std::string_view s);

}  // namespace xb
