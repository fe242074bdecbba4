// RUSDECLAR: makes the analyser's built-in tables and the public variables it
// shares with its callers.
#include "lang/declension_lists.h"
#include "lang/irregular_table.h"
#include "lang/lang.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

Item fnRusdeclar(Args&) {
  IrregularTable::instance();
  prepareDeclensionLists();
  // REFL tells that the current verb form is reflexive; the analyser calls
  // RUSDECLAR while REFL does not exist. R_STR is kept for scripts.
  xb::memvar::declarePublic("REFL");
  xb::memvar::declarePublic("R_STR");
  xb::memvar::declarePublic("REFLEX")->value = xb::lgc(false);
  xb::memvar::declarePublic("DICT")->value = xb::lgc(false);
  return Item();
}

constexpr xb::FuncDef kFunctions[] = {
    {"RUSDECLAR", fnRusdeclar},
};

}  // namespace

void registerParadigmTableFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
