// The memory variables through which the analysers and their callers share
// state (CONTMRPH, SUCCESS, BUILD_STAGE ...), as script code sees them.
#pragma once

#include <string_view>

#include "runtime/core/item.h"

namespace lang {

// The visible variable is a logical .T.
bool variableFlag(std::string_view name);
// Assigns the visible variable, or makes a public one.
void setVariable(std::string_view name, xb::Item value);

// Private variables declared by a native function live until it returns:
// declared through this object, they are released with it.
class PrivateScope {
 public:
  PrivateScope();
  ~PrivateScope();
  PrivateScope(const PrivateScope&) = delete;
  PrivateScope& operator=(const PrivateScope&) = delete;

  void declare(std::string_view name, xb::Item value = {});

 private:
  size_t mark_;
};

}  // namespace lang
