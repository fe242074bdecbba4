/*
 * Wraps the memvar runtime for the analysers. A flag reads as true only for an existing logical
 * .T. variable. An assignment creates a public variable when the name is not found. PrivateScope
 * releases its privates by rewinding to the private count it took when it was built.
 */
#include "lang/script_variables.h"

#include "runtime/core/memvar.h"

namespace lang {

bool variableFlag(std::string_view name) {
  xb::MemvarObj* v = xb::memvar::find(name);
  return v && v->value.isLogical() && v->value.asLogical();
}

void setVariable(std::string_view name, xb::Item value) {
  xb::MemvarObj* v = xb::memvar::find(name);
  if (!v) v = xb::memvar::declarePublic(name);
  v->value = std::move(value);
}

PrivateScope::PrivateScope() : mark_(xb::memvar::privateCount()) {}

PrivateScope::~PrivateScope() { xb::memvar::releasePrivatesTo(mark_); }

void PrivateScope::declare(std::string_view name, xb::Item value) {
  xb::memvar::declarePrivate(name)->value = std::move(value);
}

}  // namespace lang
