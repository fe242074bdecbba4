// Expressions read from files (index keys and conditions, the filters and
// expressions of a table's description, lookups and links, print templates
// and layouts) come with tables and documents the user only received: they
// may be shown, sorted and filtered by, but must never change anything.
//
// While one is evaluated the evaluator is restricted, for the whole
// evaluation and however a call is reached (directly, through a function
// that compiles its text argument, a code block, "&"): every call of a
// function marked kSideEffect is refused with an error naming the file and
// the expression, and runs nothing. A text compiled meanwhile is compiled
// as stored itself, so a code block it leaves behind (in a variable, as the
// error block) is restricted again whenever it is called later.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace xb {

class StoredEvaluation;

// The innermost stored evaluation under way and the innermost one of file
// content, nullptr when none (kept by StoredEvaluation). Read inline: every
// cached compile and every assignment asks.
namespace stored_state {
extern const StoredEvaluation* current;
extern const StoredEvaluation* fromFile;
}  // namespace stored_state

// True while an expression read from a file is being evaluated.
inline bool inStoredEvaluation() { return stored_state::current != nullptr; }

// True while an expression read from a file is being evaluated, TYPE()'s
// check of the user's own text aside: TYPE("x := 1") assigns, but not on
// an expression read from a file.
inline bool evaluatingFileContent() { return stored_state::fromFile != nullptr; }

// Marks the evaluation of an expression read from file for its lifetime.
// The texts must outlive it. A nested one names the innermost expression.
// A quiet one (TYPE(), which never runs what changes anything) ends at a
// refused call without an error: TYPE() then answers "UI". One not of file
// content (TYPE() of the user's own text) lets assignments run.
class StoredEvaluation {
 public:
  StoredEvaluation(std::string_view file, std::string_view expression, bool quiet = false,
                   bool fileContent = true);
  ~StoredEvaluation();
  StoredEvaluation(const StoredEvaluation&) = delete;
  StoredEvaluation& operator=(const StoredEvaluation&) = delete;

  // Lifts the restriction, for its lifetime, for what is not the stored
  // expression's doing: the error block the user set, the program's own
  // work on its tables with its own arguments. Stored code called meanwhile
  // restricts itself again.
  class Suspend {
   public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

   private:
    const StoredEvaluation* saved_;
    const StoredEvaluation* savedFromFile_;
  };

 private:
  friend Item refuseInStoredEvaluation(std::string_view, std::span<const Item>);
  friend Ref<BlockObj> handedOnFromStored(Ref<BlockObj>);
  const StoredEvaluation* outer_;
  const StoredEvaluation* outerFromFile_;
  std::string_view file_;
  std::string_view expression_;
  bool quiet_;
};

// True when block is a code block that evaluates stored content.
bool evaluatesStored(const Item& block);

// A block that evaluates block as an expression read from file.
Ref<BlockObj> storedBlock(Ref<BlockObj> block, std::string file);

// block as the stored expression under way hands it on (the error block it
// sets): restricted as that expression whenever it is called later, also
// where the restriction is lifted for the user's own code. Outside a stored
// evaluation, and for a block that restricts itself, block itself.
Ref<BlockObj> handedOnFromStored(Ref<BlockObj> block);

// Raises the error of a refused call of operation (a function with side
// effects) inside a stored expression; its answer is what the handler
// substitutes. In a quiet evaluation it throws code::Indeterminate.
Item refuseInStoredEvaluation(std::string_view operation, std::span<const Item> args);

}  // namespace xb
