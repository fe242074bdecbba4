// Building a dated genealogy from a family matrix: the matrix is read into
// working rows (one per language), the two closest groups are joined round
// by round, nearly simultaneous splits are merged, and the result is the
// genealogy tree array of the script level:
//   inner entry {value, {member names}, label [, bootstrap percentage]}
//   leaf entry  {leaf value, language name, alias}
// inner entries first, oldest split first, then the leaves in the order in
// which they were first joined. Values are thousands of years A.D.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::compar {

// One language or group while the tree is built.
struct WorkingRow {
  std::string name;
  std::vector<double> upper;  // the share with each column
  double leafValue = 0;       // date of the list
  std::string alias;
  std::vector<double> lower;  // the rate-and-index cell with each column
};

struct TreeEntry {
  double value = 0;
  std::vector<std::string> members;
  std::string label;
};

// The date of the split of row p and column q, from base b; NaN where the
// logarithm fails.
double calculate_dating(const std::vector<WorkingRow>& rows, size_t p, size_t q, double base);

// The best partner of row p (the most recent dating; ties to the lowest
// column) and that dating. A dating that is not finite is never best.
std::pair<size_t, double> find_max(const std::vector<WorkingRow>& rows, size_t p, double base);

// UNIF: the joined share and lower value of two cells under the border.
std::pair<double, double> unif(double s, double u, double m, double w, double border);

// The representative name of a joined group.
std::string get_older_name(const std::vector<TreeEntry>& entries, const std::string& a, const std::string& b,
                           double value);

// Merges entries whose values lie within epsilon when one's first member
// belongs to the other.
void collapse_tree(std::vector<TreeEntry>& entries, double epsilon);

// CALC2ARRAY: the working rows of a family matrix as the script-level
// array {name, uppers, leaf value, alias, lowers}; NIL (after a message)
// when a language has no date of fixation or a table does not open.
xb::Item calc2array(const std::string& wordlist, const std::string& matrix);

// PERC2TREE: the genealogy tree array of the rows.
xb::Item perc2tree(std::vector<WorkingRow> rows, double base = 1.95);

// The rows of a script-level array {name, uppers, leaf value, alias,
// lowers}, nullopt when it has not that shape.
std::optional<std::vector<WorkingRow>> rows_from_item(const xb::Item& rows);
xb::Item rows_to_item(const std::vector<WorkingRow>& rows);

// Registers CALC2ARRAY and PERC2TREE.
void registerGenealogyFunctions();

}  // namespace lexmere::compar
