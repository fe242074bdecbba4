/*
 * Keeps the two stored_state pointers as a stack threaded through live StoredEvaluation objects:
 * each constructor pushes itself and keeps the outer values, and its destructor puts them back.
 * Suspend clears both for its scope. StoredBlock wraps a block so that every call opens its own
 * StoredEvaluation, and refuseInStoredEvaluation reads the innermost one to word its error, or to
 * end a quiet evaluation.
 */
#include "runtime/core/stored_evaluation.h"

#include "runtime/core/codegen.h"
#include "runtime/core/error.h"

namespace xb {

namespace stored_state {
const StoredEvaluation* current = nullptr;
const StoredEvaluation* fromFile = nullptr;
}  // namespace stored_state

namespace {

using stored_state::current;
using stored_state::fromFile;

// Evaluates its block as an expression read from a file.
class StoredBlock final : public BlockObj {
 public:
  // Members initialise in declaration order, so block_ already holds the moved block when its text
  // is copied; file_ and expression_ are owned here, so the string_views each StoredEvaluation
  // keeps outlive the call.
  StoredBlock(Ref<BlockObj> block, std::string file)
      : block_(std::move(block)), file_(std::move(file)), expression_(block_->text()) {}
  Item call(std::span<const Item> args) override {
    // The guard lasts until the inner call returns or throws, so the restriction covers everything
    // the block reaches.
    StoredEvaluation restricted(file_, expression_);
    return block_->call(args);
  }
  Item callWithRefs(std::span<const Item> args, std::span<Item* const> refs) override {
    StoredEvaluation restricted(file_, expression_);
    return block_->callWithRefs(args, refs);
  }
  std::string text() const override { return expression_; }
  bool stored() const override { return true; }

 private:
  Ref<BlockObj> block_;
  std::string file_;
  std::string expression_;
};

}  // namespace

StoredEvaluation::StoredEvaluation(std::string_view file, std::string_view expression, bool quiet,
                                   bool fileContent)
    : outer_(current), outerFromFile_(fromFile), file_(file), expression_(expression), quiet_(quiet) {
  // fromFile moves only for file content, so a TYPE() check nested in a file evaluation still
  // answers evaluatingFileContent() true.
  current = this;
  if (fileContent) fromFile = this;
}

StoredEvaluation::~StoredEvaluation() {
  current = outer_;
  fromFile = outerFromFile_;
}

StoredEvaluation::Suspend::Suspend() : saved_(current), savedFromFile_(fromFile) {
  current = nullptr;
  fromFile = nullptr;
}

StoredEvaluation::Suspend::~Suspend() {
  current = saved_;
  fromFile = savedFromFile_;
}

bool evaluatesStored(const Item& block) { return block.isBlock() && block.asBlock()->stored(); }

Ref<BlockObj> storedBlock(Ref<BlockObj> block, std::string file) {
  return Ref<BlockObj>(new StoredBlock(std::move(block), std::move(file)));
}

Ref<BlockObj> handedOnFromStored(Ref<BlockObj> block) {
  // The block comes back unchanged when it is null, when no evaluation is under way, or when it
  // already restricts itself, so wrappers never stack.
  if (!current || !block || block->stored()) return block;
  return storedBlock(std::move(block), std::string(current->file_));
}

Item refuseInStoredEvaluation(std::string_view operation, std::span<const Item> args) {
  if (current && current->quiet_) throw code::Indeterminate{};
  // The error box shows the description, the file and the operation: the
  // description names the expression, so the user sees what was refused.
  std::string description = "Not in a stored expression";
  if (current && !current->expression_.empty()) {
    constexpr size_t kShown = 200;
    std::string_view text = current->expression_;
    // Example: a 250-byte expression shows its first 200 bytes followed by "...".
    description += ": " + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "..." : "");
  }
  Ref<ErrorObj> e = makeError(EG_UNSUPPORTED, 1001, operation, args, description);
  if (current) e->filename = std::string(current->file_);
  e->canSubstitute = true;
  Item sub;
  launchError(e, &sub);
  return sub;
}

}  // namespace xb
