// The macro compiler: turns the expression text users type (conditions,
// filters, index keys, field expressions, "&" macros, code blocks written as
// text) into compiled code blocks, cached by text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace xb::macro {

enum CompileFlags : unsigned {
  kDefault = 0,
  // The text was read from a data file (a filter, an index key): the block
  // evaluates it restricted, so that no function marked kSideEffect runs
  // however it is reached (stored_evaluation.h).
  kNoSideEffects = 1,
};

// Compiles an expression into a block of no parameters whose call evaluates
// it. Text of the form "{|a,b| ... }" compiles to that block itself (so
// evaluating the result gives a block). A syntax error raises the dialect's
// syntax error (EG_SYNTAX) with the text in the description.
Ref<BlockObj> compile(std::string_view text, unsigned flags = kDefault);

// Evaluates expression text once (the "&" operator): compile() then call.
Item eval(std::string_view text, unsigned flags = kDefault);

// TYPE(text): the type letter of what the text evaluates to, "U" when it
// names nothing (an undefined variable, alias or function), "UE" on a
// syntax error (a list of expressions is one) or when evaluation fails,
// "UI" when it would call a function of a module or one marked kSideEffect
// (such calls are not run, however deep). The user's error block is not
// called. An assignment runs, as in the user's own expression, except in a
// text read from a data file (flags kNoSideEffects), where it answers "UI".
std::string type(std::string_view text, unsigned flags = kDefault);

}  // namespace xb::macro

namespace xb {
// Calls a block item with the given parameters; NIL when it is not a block.
Item evalBlock(const Item& block, std::span<const Item> args = {});
}  // namespace xb
