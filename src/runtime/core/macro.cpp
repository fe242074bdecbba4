#include "runtime/core/macro.h"

#include <unordered_map>

#include "runtime/core/codegen.h"
#include "runtime/core/error.h"
#include "runtime/core/nodefactory.h"
#include "runtime/core/parser.h"
#include "runtime/core/stored_evaluation.h"

namespace xb::code {

namespace {

std::shared_ptr<BlockCode> compileText(std::string_view text, unsigned genFlags) {
  Parser p(tokenize(text), text);
  if (p.atEnd()) throw SyntaxError{"empty expression", 0};
  AstP ast = p.exprList();
  if (!p.atEnd()) {
    const Token& t = p.peek();
    p.fail(t.kind == Tok::Op ? "unexpected '" + t.text + "'" : "operator expected");
  }
  // TYPE() tells the type of one expression, not of a list.
  if ((genFlags & kGenTypeCheck) && ast->kind == Ak::List) throw SyntaxError{"one expression expected", 0};
  CodeGen gen(genFlags);
  FnScope top;
  gen.markCaptures(*ast, top);
  auto code = std::make_shared<BlockCode>();
  code->body.push_back(gen.expr(*ast, nullptr));
  code->text = std::string(text);
  code->stored = (genFlags & kGenNoSideEffects) != 0;
  return code;
}

// Compiled texts by compile flags and text. A cached block has no captured
// variables, so one block object serves every caller.
struct CacheEntry {
  std::shared_ptr<const BlockCode> code;
  Ref<BlockObj> block;
};

class MacroCache {
 public:
  const CacheEntry& get(std::string_view text, unsigned genFlags) {
    genFlags = withStoredRestriction(genFlags);
    key_.assign(1, static_cast<char>('0' + genFlags));
    key_.append(text);
    auto it = map_.find(key_);
    if (it != map_.end()) return it->second;
    std::shared_ptr<const BlockCode> code = compileText(text, genFlags);
    // Programs that build endless distinct texts must not grow the cache
    // without bound: past the limit it starts afresh.
    if (map_.size() >= kMaxEntries) map_.clear();
    CacheEntry e{code, Ref<BlockObj>(new CompiledBlock(code, {}))};
    return map_.emplace(key_, std::move(e)).first->second;
  }

 private:
  static constexpr size_t kMaxEntries = 20000;
  std::unordered_map<std::string, CacheEntry> map_;
  std::string key_;
};

MacroCache& cache() {
  static MacroCache c;
  return c;
}

unsigned genFlagsOf(unsigned flags) { return (flags & macro::kNoSideEffects) ? unsigned{kGenNoSideEffects} : 0u; }

}  // namespace

unsigned withStoredRestriction(unsigned genFlags) {
  return inStoredEvaluation() ? genFlags | kGenNoSideEffects : genFlags;
}

std::shared_ptr<const BlockCode> macroCode(std::string_view text, unsigned genFlags) {
  return cache().get(text, genFlags).code;
}

Item raiseSyntaxError(std::string_view text, const SyntaxError& e) {
  Item arg = Item::string(text);
  // A huge text is shown by its start only.
  constexpr size_t kShown = 200;
  std::string shown = text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
  std::string detail = shown + ": " + e.message;
  if (e.pos < text.size()) detail += " at column " + std::to_string(e.pos + 1);
  Ref<ErrorObj> err = makeDetailedError(EG_SYNTAX, 1449, "&", std::span<const Item>(&arg, 1), std::move(detail));
  err->canSubstitute = true;
  Item sub;
  launchError(err, &sub);
  return sub;
}

}  // namespace xb::code

namespace xb::macro {

using namespace xb::code;

Ref<BlockObj> compile(std::string_view text, unsigned flags) {
  try {
    return cache().get(text, genFlagsOf(flags)).block;
  } catch (const SyntaxError& e) {
    // The handler's substitute stands for the expression's value.
    Item sub = raiseSyntaxError(text, e);
    auto code = std::make_shared<BlockCode>();
    code->body.push_back(makeConst(std::move(sub)));
    code->text = std::string(text);
    return Ref<BlockObj>(new CompiledBlock(std::move(code), {}));
  }
}

Item eval(std::string_view text, unsigned flags) { return compile(text, flags)->call({}); }

std::string type(std::string_view text, unsigned flags) {
  Ref<BlockObj> block;
  try {
    block = cache().get(text, kGenTypeCheck).block;
  } catch (const SyntaxError&) {
    return "UE";
  }
  // Errors must not reach the user's handler: without one they escape as
  // ErrorThrow and tell the type.
  ErrorBlockScope noHandler{Item()};
  // Nothing the expression reaches may change anything, however deep.
  StoredEvaluation typeCheck({}, text, true, (flags & kNoSideEffects) != 0);
  try {
    Item v = block->call({});
    return std::string(1, v.typeLetter());
  } catch (const Indeterminate&) {
    return "UI";
  } catch (const ErrorThrow& e) {
    int code = e.error() ? e.error()->genCode : 0;
    if (code == EG_NOVAR || code == EG_NOALIAS || code == EG_NOFUNC) return "U";
    return "UE";
  } catch (const Break&) {
    return "UI";
  }
}

}  // namespace xb::macro

namespace xb {

Item evalBlock(const Item& block, std::span<const Item> args) {
  BlockObj* b = block.asBlock();
  return b ? b->call(args) : Item();
}

}  // namespace xb
