// The conditions of the similarity searches and of the comparison of two
// databases, built from the previous table's current record (LXPREVIOUS),
// and the record comparison they run (RECORDEQUAL).
#pragma once

#include <string>

namespace lexmere::dbwin {

// Work areas of the second table.
constexpr int kPreviousArea = 11;
constexpr int kCompareArea = 15;

// LXPREVIOUS: kind 0 similar form, 1 similar meaning, 2 both, 3 the
// comparison of whole records; "" without a previous table. Values and
// names are written as double-quoted literals without any quote, so table
// data never closes a literal.
std::string lx_previous(int kind);

// RECORDEQUAL: whether the current table's record equals the record of the
// same number in another table, field by field (type and value); the first
// differing field is remembered for GETLASTFNO.
bool record_equal(long record, const std::string& table);
// The first field from `first` on that differs from the other table's
// same record; 0 when none.
int first_differing_field(const std::string& table, int first);

void register_record_compare_functions();

}  // namespace lexmere::dbwin
