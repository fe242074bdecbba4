/*
 * Keeps every memory variable in one process-wide table keyed by upper-case name, each entry
 * holding an optional public cell and a stack of private cells, of which the innermost is visible.
 * Each private creation is also appended to a log, so releasePrivatesTo can undo declarations
 * newest first back to a mark taken from privateCount. Each creation or removal of a cell bumps
 * the generation counter.
 */
#include "runtime/core/memvar.h"

#include <unordered_map>

#include "runtime/core/callstack.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"

namespace xb::memvar {

namespace detail {
// Starts at 1 and is only ever incremented here, so a cached lookup stays good while the value it
// saw is unchanged.
uint64_t g_generation = 1;
}

namespace {

struct Entry {
  Ref<MemvarObj> publicVar;
  // Privates, innermost last, each with the call depth that made it.
  std::vector<std::pair<size_t, Ref<MemvarObj>>> privates;
  MemvarObj* visible() const {
    if (!privates.empty()) return privates.back().second.get();
    return publicVar.get();
  }
};

struct Table {
  std::unordered_map<std::string, Entry> byName;
  // Holds pointers into byName; they stay valid because unordered_map never moves its elements on
  // rehash and nothing here erases an entry.
  std::vector<Entry*> privateLog;  // in order of declaration
};

Table& table() {
  static Table t;
  return t;
}

Entry* lookup(std::string_view name) {
  auto& m = table().byName;
  auto it = m.find(upperAscii(name));
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

MemvarObj* find(std::string_view name) {
  Entry* e = lookup(name);
  return e ? e->visible() : nullptr;
}

MemvarObj* declarePublic(std::string_view name) {
  Entry& e = table().byName[upperAscii(name)];
  if (!e.publicVar) {
    e.publicVar = make<MemvarObj>();
    e.publicVar->value = Item::logical(false);
    ++detail::g_generation;
  }
  return e.visible();
}

MemvarObj* declarePrivate(std::string_view name) {
  Entry& e = table().byName[upperAscii(name)];
  // Functions written in C++ own no privates: a private declared while one
  // runs belongs to the function that called it (so __MVPRIVATE works).
  size_t depth = callStack().ownerDepth();
  // A second PRIVATE of the same name in the same frame reuses that frame's cell and resets it to
  // NIL instead of stacking another, so the log gets no new record.
  if (!e.privates.empty() && e.privates.back().first == depth) {
    e.privates.back().second->value = Item();
    return e.privates.back().second.get();
  }
  e.privates.emplace_back(depth, make<MemvarObj>());
  table().privateLog.push_back(&e);
  ++detail::g_generation;
  return e.privates.back().second.get();
}

Item get(std::string_view name) {
  // One error object across retries, so the handler sees its tries count.
  Ref<ErrorObj> e;
  // Each pass looks the name up again, so a handler that created the variable and answered Retry
  // is seen; any other answer returns the handler's substitute.
  for (;;) {
    if (MemvarObj* v = find(name)) return v->value;
    if (!e) {
      e = makeError(EG_NOVAR, 1003, upperAscii(name));
      e->canRetry = true;
      e->canSubstitute = true;
    }
    Item sub;
    if (launchError(e, &sub) != ErrorAnswer::Retry) return sub;
  }
}

void put(std::string_view name, Item value) {
  MemvarObj* v = find(name);
  if (!v) v = declarePrivate(name);
  v->value = std::move(value);
}

void release(std::string_view name) {
  Entry* e = lookup(name);
  if (!e) return;
  if (MemvarObj* v = e->visible()) v->value = Item();
}

bool exists(std::string_view name) { return find(name) != nullptr; }

bool isPublic(std::string_view name) {
  Entry* e = lookup(name);
  // A public hidden by any private counts as not public here.
  return e && e->privates.empty() && e->publicVar;
}

void releasePrivatesTo(size_t mark) {
  auto& log = table().privateLog;
  if (log.size() > mark) ++detail::g_generation;
  // Pops log records newest first; each record was made when its private was the innermost of its
  // entry, so removing that entry's last private undoes it.
  while (log.size() > mark) {
    Entry* e = log.back();
    log.pop_back();
    if (!e->privates.empty()) e->privates.pop_back();
  }
}


size_t privateCount() { return table().privateLog.size(); }

std::vector<std::string> visibleNames() {
  std::vector<std::string> r;
  for (auto& [k, e] : table().byName)
    if (e.visible()) r.push_back(k);
  return r;
}

}  // namespace xb::memvar
