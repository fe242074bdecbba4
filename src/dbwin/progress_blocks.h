// The progress and code-block texts that the table-access object hands to
// the database layer's long operations, exactly as the run time compiles
// them, and the block items made of them.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// APPEND FROM: every thousandth record shown from work area 1.
extern const char kAppendFromProgress[];
// Delimited append: every record.
extern const char kAppendDelimitedProgress[];
// DELETE and RECALL FOR: every thousandth record.
extern const char kMarkProgress[];
// AVERAGE, COUNT, SUM, REPLACE, UPDATE, SORT: start and step of the percent
// display (two spellings of the start, as the callers have them).
extern const char kPercentStart[];
extern const char kPercentStep[];
extern const char kPercentStartSort[];
extern const char kPercentStepSort[];
// LOCATE: the condition in place of %s.
extern const char kLocateBlock[];

// The compiled block of one of the texts above. While the progress
// functions they call (UNSAFESTRING, PERCENTINIT, PERCENTSTRING) are not
// registered, a block of the same text that reports through the host.
xb::Item progress_block(const char* text);

// The locate block of a condition.
std::string locate_block_text(const std::string& condition);

}  // namespace lexmere::dbwin
