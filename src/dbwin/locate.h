// Locate (LOC_IT): the next record, from the current one on, for which an
// xBase condition holds. A condition over any() tries every field; one
// with ";;" compares form and meaning (COLONPROC); one that holds exactly
// one single-quoted literal is sped up by a full-text search for the
// literal, the condition then tested only on the records holding it.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// The literal of a condition that holds exactly two single quotes with no
// "!" before the first; nothing for any other condition.
std::optional<std::string> quoted_literal_of(const std::string& condition);

// LOC_IT: the record found (made current); at the end of the table, unless
// messages are suppressed, the last record with "End of search.".
long loc_it(const std::string& condition, const std::optional<std::string>& literal, bool wildcards,
            const xb::Item& progress_start, const xb::Item& progress_step);

void register_locate_functions();

}  // namespace lexmere::dbwin
