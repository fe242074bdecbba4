/*
 * Sets and answers the current work area's filter for LXFILTER and tests a record's deletion byte
 * for ISNOTE. lx_filter trims and rewrites the user's text and stores the user's form under
 * "filter". It then compiles the rewritten text into a block that the work area keeps beside that
 * text. A text matching what the metadata held is compiled restricted and bound to the
 * description's path.
 */
#include "dbwin/table_filter.h"

#include <algorithm>
#include <cctype>

#include "db/condition.h"
#include "db/inf_file.h"
#include "db/table_metadata.h"
#include "db/table_use.h"
#include "dbwin/script_calls.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::dbwin {

namespace {

// True for empty text or ".T." with the T in either case, e.g. ".t.": both mean no filter.
bool isNoFilter(std::string_view text) {
  return text.empty() || (text.size() == 3 && std::toupper(static_cast<unsigned char>(text[1])) == 'T' &&
                          text[0] == '.' && text[2] == '.');
}

}  // namespace

std::string lx_filter(const std::string* condition) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return {};
  if (condition && !call("CACHEING").asLogical()) {
    std::string user(trim_blanks(*condition));
    // Only a real condition is rewritten, and the result is tested again, since the rewrite itself
    // may give an empty or ".T." text.
    std::string rewritten = isNoFilter(user) ? std::string() : std::string(trim_blanks(db::any_proc(user)));
    if (isNoFilter(rewritten)) rewritten.clear();
    // When the rewritten text equals the active filter, the area, its block and the stored entry
    // are all left as they are.
    if (rewritten != w->filterText()) {
      std::string stored(trim_blanks(text_of(db::inf_read("", xb::str("filter")))));
      // No filter leaves no entry: the table opens unfiltered.
      db::inf_write("", "filter", xb::str(rewritten.empty() ? std::string() : user));
      if (rewritten.empty()) {
        w->clearFilter();
      } else {
        // The filter the table's description holds is stored content, also
        // when it comes back rewritten (a view re-applying its filter).
        bool fromFile = stored == user || (!stored.empty() && trim_blanks(db::any_proc(stored)) == rewritten);
        xb::Item block = trapped_eval("{|| " + rewritten + " }", fromFile ? xb::macro::kNoSideEffects : xb::macro::kDefault);
        if (block.isBlock() && fromFile)
          block = xb::Item::block(xb::storedBlock(block.asBlock(), db::inf_path_for(db::current_table_name())));
        // A text that does not compile to a block keeps the area's previous filter, though the
        // entry written above stays.
        if (block.isBlock()) w->setFilter(block, rewritten);
      }
    }
  }
  return w->filterText();
}

namespace {

xb::Item fnLxFilter(xb::Args& a) {
  // With no argument, or NIL, the active filter is only read.
  if (a.size() == 0 || a.isNil(0)) return xb::str(lx_filter(nullptr));
  std::string condition(a.strAt(0));
  return xb::str(lx_filter(&condition));
}

// A note record: a deletion byte that is neither blank nor "*".
xb::Item fnIsNote(xb::Args&) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  std::string raw;
  if (!w || w->eof() || !w->getRec(raw) || raw.empty()) return xb::lgc(false);
  return xb::lgc(raw[0] != ' ' && raw[0] != '*');
}

}  // namespace

void register_table_filter_functions() {
  static const xb::FuncDef defs[] = {
      {"LXFILTER", fnLxFilter, xb::kSideEffect},
      {"ISNOTE", fnIsNote},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
