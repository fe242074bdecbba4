// Record searches of the condition language: bisection over the physical
// order of a table sorted by a field (QSEARCH, and QQSEARCH on normalised
// headwords, PREPROSS), and the seek through the active index (SEEK_IT).
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::db {

// QSEARCH: records 1..RECCOUNT() sorted by the field; the first record whose
// field is not below the value (RECCOUNT() + 1 when every one is below).
// Text is compared through CURCASE, the value also stripped of ":", ".",
// ";" and ",". Leaves the area on the last record it looked at.
uint32_t quick_search(xb::rdd::WorkArea& area, const xb::Item& value, int field);

// PREPROSS: a headword normalised for comparison: without its homonym
// number (unless keep), lower case, without the ignorable marks, points,
// brackets, apostrophes, hyphens, commas and blanks. Texts that are empty or
// begin with a byte 0x00-0x07 stay as they are.
std::string prepross(std::string_view text, bool keepHomonym);

// QQSEARCH: bisection on PREPROSS forms, then a look at the 100 records on
// either side for an equal one; the result is current.
uint32_t normalised_search(xb::rdd::WorkArea& area, const xb::Item& value, int field);

// Registers QSEARCH, QQSEARCH, PREPROSS and SEEK_IT.
void register_record_search_functions();

}  // namespace lexmere::db
