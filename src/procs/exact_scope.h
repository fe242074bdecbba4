// SET EXACT on for a C++ scope, as it was afterwards, also when the scope
// ends in an error or a BREAK.
#pragma once

#include "runtime/core/sets.h"

namespace lexmere::procs {

class ExactScope {
 public:
  ExactScope() : previous_(xb::sets().exact) { xb::sets().exact = true; }
  ~ExactScope() { xb::sets().exact = previous_; }
  ExactScope(const ExactScope&) = delete;
  ExactScope& operator=(const ExactScope&) = delete;

 private:
  bool previous_;
};

}  // namespace lexmere::procs
