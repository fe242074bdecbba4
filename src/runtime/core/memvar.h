// Memory variables of the dialect: PUBLIC and PRIVATE, with dynamic scope.
//
// Each name has at most one public variable and a stack of privates; the
// innermost private hides the rest. A private lives until the call frame
// that made it returns (see CallStack). Variables are heap cells so that a
// reference (@name) stays valid while the variable lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace xb {

class MemvarObj final : public HeapObj {
 public:
  Item value;
};

namespace memvar {

// The visible variable of that name, or nullptr. Names are matched without
// regard to case.
MemvarObj* find(std::string_view name);
// PUBLIC name: a new public starts as .F.; an existing one is kept.
MemvarObj* declarePublic(std::string_view name);
// PRIVATE name in the current call frame: starts as NIL; hides the outer
// variable of that name until the frame returns.
MemvarObj* declarePrivate(std::string_view name);
// Reads a variable; raises "Variable does not exist" (14, subcode 1003)
// when there is none. The error handler may retry (after creating the
// variable) or substitute the value.
Item get(std::string_view name);
// Assigns the visible variable, or creates a private in the current frame
// when none exists (what an assignment to an unknown name does).
void put(std::string_view name, Item value);
// RELEASE: the visible variable becomes NIL (a public) or is dropped (a
// private of the current frame).
void release(std::string_view name);
bool exists(std::string_view name);
bool isPublic(std::string_view name);
// A number that changes whenever a variable is made or dropped, so that
// compiled code may cache what a name found until it changes.
namespace detail {
extern uint64_t g_generation;
}
inline uint64_t generation() { return detail::g_generation; }
// Drops privates back to a mark (used by CallStack::pop).
void releasePrivatesTo(size_t mark);
size_t privateCount();
// Names of all visible variables (for diagnostics).
std::vector<std::string> visibleNames();

}  // namespace memvar
}  // namespace xb
