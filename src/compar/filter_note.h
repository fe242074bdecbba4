// The line a comparative result carries when the table it counted was read
// under a filter. A filter reaches a computation's table in two ways: the
// database view showing that table sets its stored filter again (the .inf
// key "filter") in the work area it shares whenever it refreshes, which it
// does after every form a command shows; and a script may set one. A count
// over the kept records alone cannot be told from a wrong one unless the
// result says so.
#pragma once

#include <string>

#include "runtime/rdd/workarea.h"

namespace lexmere::compar {

// "Filter applied: <condition> (<kept> of <all> records kept)" for the
// table of the area when a filter is set there, "" otherwise; the records
// kept are those the area shows (SET DELETED counts too). The area stays
// on its record.
std::string filterNote(xb::rdd::WorkArea& a);

// The note of the selected area ("" without a table).
std::string currentFilterNote();

}  // namespace lexmere::compar
