// What a compiled module is made of; shared by the module compiler
// (modulecompiler.cpp) and the module API (module.cpp).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/module.h"
#include "runtime/core/preprocessor.h"
#include "runtime/core/registry.h"
#include "runtime/core/statements.h"

namespace xb {

namespace code {

// The compiled code of one module function.
struct FunctionCode {
  StmtP body;
  int nslots = 0;
  int ncells = 0;
  std::vector<int> paramSlot;  // per parameter, as in BlockCode
  std::vector<int> paramCell;
};

// A module function as a block: calling it runs its statements in a new
// frame and answers the value of RETURN.
class FunctionBlock final : public BlockObj {
 public:
  Item call(std::span<const Item> args) override { return run(args, {}); }
  Item callWithRefs(std::span<const Item> args, std::span<Item* const> refs) override { return run(args, refs); }

  std::unique_ptr<FunctionCode> code;  // set once the module is compiled

 private:
  Item run(std::span<const Item> args, std::span<Item* const> refs);
};

// Compiles preprocessed source text into the module's parts; errors name
// the origin of their line. Throws ModuleError.
void compileModule(std::string_view source, const std::vector<LineOrigin>& origins, Module::Impl& out);

}  // namespace code

struct Module::Impl {
  std::string name;    // upper case
  std::string source;
  std::vector<std::string> warnings;  // the preprocessor's
  std::vector<FunctionInfo> infos;
  // Registry entries of the functions, parallel to infos. A deque keeps
  // their addresses, to which compiled calls are bound, stable.
  std::deque<Function> entries;
  // Statics and the code of their initial values, in source order.
  struct StaticInit {
    Ref<MemvarObj> cell;
    std::shared_ptr<code::BlockCode> init;  // null: starts as NIL
  };
  std::vector<StaticInit> statics;
  bool staticsDone = false;
  bool activated = false;
  bool exited = false;
  int mainIndex = -1;  // the implicit main procedure, else -1
};

}  // namespace xb
