/*
 * Implements LOC_IT: finding the next record from the current one for which an xBase condition
 * holds. loc_it chooses between three ways. Conditions using any() go record by record through
 * db::find_field. Conditions with a literal (given or quoted in the condition) use the full-text
 * search_it to jump to candidate records before testing the compiled block. All others are passed
 * as a block to the script __DBLOCATE. The search engine's suppress flag, shared with the link
 * resolver, controls whether progress is shown and whether the end of the table is reported.
 */
#include "dbwin/locate.h"

#include <algorithm>

#include "db/condition.h"
#include "db/operation_errors.h"
#include "dbwin/full_text_search.h"
#include "dbwin/script_calls.h"
#include "dbwin/search_state.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::dbwin {

namespace {

using xb::rdd::WorkArea;

WorkArea* current() { return xb::rdd::AreaTable::global().currentArea(); }

// When messages are allowed the table moves to its last record before the message; when suppressed
// it stays where the search left it. Either way the current record number is the result.
long endOfSearch(WorkArea& w) {
  if (!search_engine().suppress) {
    w.goTo(w.recCount());
    show_message("End of search.", "Locate");
  }
  return static_cast<long>(w.recNo());
}

// Records from the current one on until one has a field for which the
// any() condition holds.
long anyField(WorkArea& w, const std::string& condition, const xb::Item& step) {
  while (!w.eof()) {
    // A positive result of find_field means some field satisfies the any() condition on this
    // record.
    if (db::find_field(condition, "any()", 1) > 0) return static_cast<long>(w.recNo());
    // A progress block that returns false stops the scan, and the caller treats this like reaching
    // the end.
    if (step.isBlock() && !xb::evalBlock(step).asLogical()) break;
    w.skip(1);
  }
  return 0;
}

// A break or error while evaluating counts as false, so one bad record does not end the search.
bool holds(const xb::Item& block) {
  try {
    return xb::evalBlock(block).asLogical();
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return false;
}

// Full-text steps to the records holding the literal (or record by record
// without one), testing the condition on each.
long preSearch(WorkArea& w, const xb::Item& block, const std::string& literal, bool wildcards) {
  const long start = static_cast<long>(w.recNo());
  SearchPosition& p = search_engine().position;
  // The literal becomes the engine's search text, which search_it looks for.
  p.text = literal;
  while (true) {
    // Without a literal every following record is tested in turn.
    if (literal.empty())
      w.skip(1);
    else
      search_it(static_cast<long>(w.recNo()), wildcards);
    if (w.eof()) break;
    // Hits in heap order may lie before the start: they are passed over.
    if (static_cast<long>(w.recNo()) >= start && holds(block)) return static_cast<long>(w.recNo());
  }
  // On failure the table goes to the record before the start (at least 1): start 40 gives 39,
  // start 1 gives 1.
  w.goTo(static_cast<uint32_t>(std::max(1L, start - 1)));
  return 0;
}

xb::Item fnLocIt(xb::Args& a) {
  std::optional<std::string> literal;
  // Only a non-empty string counts as an explicit literal; the remaining arguments are wildcards
  // and the progress start and step blocks.
  if (a.isString(1) && !a.strAt(1).empty()) literal = std::string(a.strAt(1));
  return xb::num(loc_it(std::string(a.strAt(0)), literal, a.logAt(2), a[3], a[4]));
}

}  // namespace

std::optional<std::string> quoted_literal_of(const std::string& condition) {
  // "'ab' $ WORD" gives "ab"; "!'ab' $ WORD" (a "!" before the quote) and "WORD = 'it''s'" (four
  // quotes) give nothing. An absent "!" is npos and never lies before the quote.
  if (std::count(condition.begin(), condition.end(), '\'') != 2) return std::nullopt;
  size_t open = condition.find('\'');
  if (condition.find('!') < open) return std::nullopt;
  size_t close = condition.find('\'', open + 1);
  return condition.substr(open + 1, close - open - 1);
}

long loc_it(const std::string& given, const std::optional<std::string>& literal, bool wildcards,
            const xb::Item& progress_start, const xb::Item& progress_step) {
  WorkArea* w = current();
  if (!w) return 0;
  db::SuppressErrors keep(db::errors_suppressed());  // restored afterwards
  // When suppressed, the progress step is dropped from each search so no progress is shown.
  bool quiet = search_engine().suppress;
  // The progress start block receives the table's record count.
  if (progress_start.isBlock()) xb::evalBlock(progress_start, std::vector<xb::Item>{xb::num(w->recCount())});
  std::string condition = given;
  if (condition.find("any()") != std::string::npos) {
    long found = anyField(*w, condition, quiet ? xb::Item() : progress_step);
    return found ? found : endOfSearch(*w);
  }
  if (condition.find(";;") != std::string::npos) condition = db::colon_proc(condition, false);
  std::string processed = db::process_condition(condition, false);
  // Type "U" means the processed condition cannot be evaluated; the record stays and its number is
  // returned.
  if (xb::macro::type(processed) == "U") {
    show_message("Undefined expression: " + given, "Locate");
    return static_cast<long>(w->recNo());
  }
  // A condition that does not compile into a block returns the current record without a message.
  xb::Item block = trapped_eval("{|| " + processed + " }");
  if (!block.isBlock()) return static_cast<long>(w->recNo());
  // An explicit literal wins over one quoted in the condition; the condition here is the one after
  // COLONPROC.
  std::optional<std::string> pre = literal ? literal : quoted_literal_of(condition);
  if (pre) {
    long found = preSearch(*w, block, *pre, wildcards);
    // A failed pre-search that is not at eof reports the record preSearch went back to.
    if (found || !w->eof()) return static_cast<long>(w->recNo());
    return endOfSearch(*w);
  }
  call("__DBLOCATE", {block, quiet ? xb::Item() : progress_step, xb::Item(), xb::Item(), xb::lgc(true)});
  if (w->eof()) return endOfSearch(*w);
  return static_cast<long>(w->recNo());
}

void register_locate_functions() {
  static const xb::FuncDef defs[] = {{"LOC_IT", fnLocIt}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
