// Joining the calc matrices of several related families, and the pair
// matrices between them, into one matrix (command "Combining matrix
// files").
#pragma once

#include <string>
#include <vector>

namespace lexmere::compar {

// COMBINE(stems, language count, target): the families' calc matrices one
// after another, the cells between families from the pair matrices
// "<a>-<b>.dbf". False after a message (a missing pair matrix).
bool combine(const std::vector<std::string>& stems, const std::string& target);

// The command: asks for the families and the name of the result.
void combine_matrix_files();

// Registers COMBINE.
void registerCombiningFunctions();

}  // namespace lexmere::compar
