// The script-level functions of the sentence parser: SYNTAX and PARSER, the
// tree strings' DELNODE, and ADDOUT and ADDOOUT for its output.
#include "lang/lang.h"
#include "lang/sentence_syntax.h"
#include "lang/syntax_tree.h"
#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

// SYNTAX(text, variant, quiet, seconds, readings)
Item fnSyntax(Args& a) {
  if (!a.isString(0)) return xb::errorSubst(xb::EG_ARG, 1099, "SYNTAX", a.all());
  SyntaxCall call;
  if (a.size() < 2) call.variant.reset();
  else call.variant = static_cast<long>(a.intAt(1));
  call.quiet = a.logAt(2);
  call.seconds = a.numAt(3, 1);
  call.readings = static_cast<long>(a.intAt(4, 4));
  return Item::string(syntax(a.strAt(0), call));
}

// PARSER(text, mode): every variant of every clause, one a line.
Item fnParser(Args& a) {
  if (!a.isString(0)) return xb::errorSubst(xb::EG_ARG, 1099, "PARSER", a.all());
  return Item::string(parseClauses(a.strAt(0), static_cast<long>(a.intAt(1)), [](const std::string& clause, long n) {
    SyntaxCall call;
    call.variant = n;
    call.quiet = false;
    return syntax(clause, call);
  }));
}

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
    {"SYNTAX", fnSyntax},
    {"PARSER", fnParser},
    {"DELNODE", fnDelnode},
    {"ADDOUT", fnAddout},
    {"ADDOOUT", fnAddoout},
};

}  // namespace

void registerParserFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
