// The script-level functions of the sentence parser's tree strings and its
// trace output: DELNODE, ADDOUT and ADDOOUT.
#include "lang/lang.h"
#include "lang/syntax_tree.h"
#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

Item fnDelnode(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return xb::errorSubst(xb::EG_ARG, 1099, "DELNODE", a.all());
  return Item::string(deleteNode(a.strAt(0), a.strAt(1)));
}

// Appends separator + text to the parse's output SYNTOUT, when the text is
// a string and a parse is under way.
Item appendOut(Args& a, std::string_view separator) {
  if (!a.isString(0)) return Item();
  xb::MemvarObj* out = xb::memvar::find("SYNTOUT");
  if (!out) return Item();
  std::string text = out->value.isString() ? out->value.asString() : std::string();
  text += separator;
  text += a.strAt(0);
  out->value = Item::string(std::move(text));
  return Item();
}

Item fnAddout(Args& a) { return appendOut(a, "\r\n"); }
Item fnAddoout(Args& a) { return appendOut(a, " "); }

constexpr xb::FuncDef kFunctions[] = {
    {"DELNODE", fnDelnode},
    {"ADDOUT", fnAddout},
    {"ADDOOUT", fnAddoout},
};

}  // namespace

void registerParserFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
