// Code that files carry: conditions and index keys (stored in .inf files
// and index headers) rewritten, compiled with side-effect-free functions
// only and run; saved modules (plug-ins) loaded; compressed data unpacked.
//
// Input members: 0 a condition, 1 a saved module, 2 compressed bytes.
#include "db/condition.h"
#include "fuzz_target.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/module.h"

LEXMERE_FUZZ_TARGET(code) {
  using namespace lexmere;
  const fuzz::Members m = fuzz::splitMembers(input, 3);
  for (bool keyMode : {false, true}) {
    fuzz::refusedOrDone([&] {
      const std::string text = db::process_condition(m.at(0), keyMode);
      xb::Ref<xb::BlockObj> block = xb::macro::compile(text, xb::macro::kNoSideEffects);
      xb::evalBlock(xb::Item::block(block));
    });
  }
  if (m.has(1)) {
    try {
      xb::Module::fromSaved(m.at(1));
    } catch (const xb::ModuleError&) {
    }
  }
  if (m.has(2)) {
    fuzz::refusedOrDone([&] {
      xb::memvar::declarePublic("FUZZ_DATA")->value = xb::str(std::string(m.at(2)));
      xb::macro::eval("HB_ZUNCOMPRESS(FUZZ_DATA)");
    });
  }
}
