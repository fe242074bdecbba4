/*
 * Builds a genealogical tree from a matrix of shared fractions between languages. calc2array reads
 * the matrix and the languages' dates into rows; each row holds a name, an upper vector of shared
 * fractions, a lower vector whose integer and fractional parts feed the dating formulas, a leaf
 * value and an alias, and rows_to_item and rows_from_item convert rows to and from script arrays.
 * perc2tree repeatedly joins the mutual best pair with the latest dating, records it as a tree
 * entry and merges the two rows with unify_perc and unif; collapse_tree then merges entries of
 * close value. The global method, rate, border and minimal distance steer these steps.
 */
#include "compar/genealogy_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compar/compar_messages.h"
#include "compar/file_kinds.h"
#include "compar/glotto_settings.h"
#include "compar/table_access.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "shell/log.h"

namespace lexmere::compar {

namespace {

using xb::Item;

// The dialect's ROUND: halves away from zero.
double round0(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Entries by value; of equal values, one whose two first members are both
// smaller comes first. That order is not a strict weak ordering, so an
// insertion sort (always bounded) puts it in place rather than std::sort.
void sort_entries(std::vector<TreeEntry>& entries) {
  auto before = [](const TreeEntry& a, const TreeEntry& b) {
    if (a.value != b.value) return a.value < b.value;
    if (a.members.size() < 2 || b.members.size() < 2) return false;
    return a.members[0] < b.members[0] && a.members[1] < b.members[1];
  };
  for (size_t i = 1; i < entries.size(); ++i) {
    for (size_t j = i; j > 0 && before(entries[j], entries[j - 1]); --j) std::swap(entries[j], entries[j - 1]);
  }
}

std::vector<double> numbers(const Item& array) {
  std::vector<double> out;
  for (const Item& v : array.elements()) out.push_back(v.asDouble());
  return out;
}

Item number_array(const std::vector<double>& values) {
  std::vector<Item> items;
  for (double v : values) items.push_back(Item::number(v, 2));
  return Item::array(std::move(items));
}

// The rows without row q; row p's cells with every other row joined.
std::vector<WorkingRow> unify_perc(const std::vector<WorkingRow>& rows, size_t p, size_t q,
                                   const std::vector<TreeEntry>& entries) {
  double border = glotto().border;
  std::vector<WorkingRow> joined = rows;
  for (size_t k = 0; k < rows.size(); ++k) {
    if (k == p || k == q) continue;
    // For every other row k, unif combines k's values toward p and q into one, which is written
    // symmetrically into row and column p.
    auto [share, lower] = unif(rows[k].upper[p], rows[k].upper[q], rows[k].lower[p], rows[k].lower[q], border);
    joined[k].upper[p] = joined[p].upper[k] = share;
    joined[k].lower[p] = joined[p].lower[k] = lower;
  }
  joined[p].upper[p] = joined[p].lower[p] = 0;
  // The joined row takes the name get_older_name picks, judged against the entry just added for
  // this pair.
  joined[p].name = get_older_name(entries, rows[p].name, rows[q].name, entries.back().value);
  // perc2tree passes p < q, so erasing row and column q never shifts p.
  joined.erase(joined.begin() + static_cast<long>(q));
  for (auto& row : joined) {
    row.upper.erase(row.upper.begin() + static_cast<long>(q));
    row.lower.erase(row.lower.begin() + static_cast<long>(q));
  }
  return joined;
}

Item fnPerc2tree(xb::Args& a) {
  auto rows = rows_from_item(a[0]);
  if (!rows) return Item::array();
  // 1.95 is the leaf value calc2array gives a language dated 20: (20 - 0.5) / 10.
  return perc2tree(std::move(*rows), a.numAt(1, 1.95));
}

Item fnCalc2array(xb::Args& a) {
  std::string wordlist(a.strAt(0));
  // Without a second string argument the matrix is "<wordlist>calc.dbf".
  return calc2array(wordlist, a.isString(1) ? std::string(a.strAt(1)) : stripExtension(wordlist) + "calc.dbf");
}

}  // namespace

xb::Item calc2array(const std::string& wordlist, const std::string& matrix) {
  KeepSelectedArea keep;
  int matrixArea = openTable(tableFileName(matrix), "", true, true);
  if (!matrixArea) return Item();
  int listArea = openTable(tableFileName(wordlist), "", true, true);
  if (!listArea) {
    closeArea(matrixArea);
    return Item();
  }
  bool root = glotto().method == Method::Root;
  xb::rdd::WorkArea& m = *areaAt(matrixArea);
  std::vector<std::string> languages;
  std::vector<std::vector<double>> cells;
  int columns = static_cast<int>(m.fields().size()) - 1;
  for (m.goTop(); !m.eof(); m.skip(1)) {
    languages.push_back(fieldText(m, 1));
    std::vector<double> row;
    for (int j = 0; j < columns; ++j) row.push_back(fieldNumber(m, j + 2));
    cells.push_back(std::move(row));
  }
  auto trim = [](std::string s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
  };
  // getTime reads the current area, so the wordlist must be selected before the first date is
  // asked for.
  selectArea(listArea);
  // Under the Root method every language is dated 20.
  auto date = [&](const std::string& lang) { return root ? 20.0 : getTime(lang); };
  std::vector<WorkingRow> rows(languages.size());
  size_t n = std::min(languages.size(), static_cast<size_t>(std::max(columns, 0)));
  for (size_t i = 0; i < rows.size(); ++i) {
    WorkingRow& row = rows[i];
    row.name = trim(languages[i]);
    row.upper.assign(n, 0);
    row.lower.assign(n, 0);
    for (size_t j = 0; j < n; ++j) {
      // Cells below the diagonal are copied from earlier rows, so upper and lower stay symmetric.
      if (j < i) {
        row.upper[j] = rows[j].upper[i];
        row.lower[j] = rows[j].lower[i];
        continue;
      }
      // At or above the diagonal, upper comes from the cell (i, j) and lower from the mirrored
      // cell (j, i), so one matrix stores two values per pair.
      row.upper[j] = cells[i][j];
      std::string column = trim(languages[j]);
      for (const std::string& lang : {column, row.name}) {
        // A date of 0 (not entered) for either language aborts the whole conversion, with both
        // areas closed and an empty item returned.
        if (date(lang) == 0) {
          closeArea(listArea);
          closeArea(matrixArea);
          shell::prg_log_printf("ERROR: Date for %s not entered", lang.c_str());
          showMessage("Date for " + lang + " not entered.", "Error", xb::Buttons::Ok, xb::Icon::Error);
          return Item();
        }
      }
      row.lower[j] = j < cells.size() ? cells[j][i] : 0;
    }
    // Dates are in centuries and leaf values in thousands of years: a date of 20 gives 1.95, and
    // -3 gives -0.35.
    row.leafValue = (date(row.name) - 0.5) / 10;
    row.alias = displayAlias(*areaAt(listArea), row.name);
  }
  closeArea(listArea);
  closeArea(matrixArea);
  return rows_to_item(rows);
}

double calculate_dating(const std::vector<WorkingRow>& rows, size_t p, size_t q, double base) {
  // v is the shared fraction; lower's integer part n enters the rate, and its fractional part
  // weights the default formula.
  double v = rows[p].upper[q];
  double lower = rows[p].lower[q];
  double n = std::trunc(lower);
  switch (glotto().method) {
    case Method::Swadesh:
      // Example: v = 0.8, n = 100 and base 1.95 give 1.95 - (-0.2231 / -0.2) = 0.834.
      return base - std::log(v) / (-2 * n / 1000);
    case Method::Root:
      // The rate of a Root matrix is not stored in it: the current one.
      n = round0(currentRate() * 1000);
      return base - std::sqrt(std::log(v) / (-2 * n / 1000 * std::sqrt(v)));
    default: {
      double x = lower - n;
      if (x == 0) {  // a normalised value of exactly 1 went into the integer part
        x = 1;
        n -= 1;
      }
      // A v of 0 gives an infinite result and a v above 1 gives NaN; callers skip both.
      return base - std::sqrt(std::log(v) / (-2 * n / 1000 * std::sqrt(x)));
    }
  }
}

std::pair<size_t, double> find_max(const std::vector<WorkingRow>& rows, size_t p, double base) {
  size_t best = 0;
  // Without any finite dating, the pair (0, -1000) comes back.
  double dating = -1000;
  for (size_t q = 0; q < rows.size(); ++q) {
    if (q == p) continue;
    double d = calculate_dating(rows, p, q, base);
    // The partner with the largest, that is the most recent, dating wins; NaN and infinite results
    // are skipped.
    if (std::isfinite(d) && d > dating) {
      dating = d;
      best = q;
    }
  }
  return {best, dating};
}

std::pair<double, double> unif(double s, double u, double m, double w, double border) {
  double i = std::trunc(m), j = std::trunc(w);
  double f = m - i, g = w - j;
  // Example with border 0.3: shares 0.2 and 0.5 average to 0.35, and lower values 100.4 and 102.6
  // give round(101) + 0.5 = 101.5. A negative share never counts as below the border.
  if ((s >= 0 && s < border) || (u >= 0 && u < border)) return {(s + u) / 2, round0((i + j) / 2) + (f + g) / 2};
  // Otherwise both parts are minimised separately: 100.4 and 102.2 give 100 + 0.2 = 100.2, and the
  // share is min(0.6, 0.5) = 0.5.
  return {std::min(s, u), std::min(i, j) + std::min(f, g)};
}

std::string get_older_name(const std::vector<TreeEntry>& entries, const std::string& a, const std::string& b,
                           double value) {
  const TreeEntry* newest = nullptr;
  for (const TreeEntry& e : entries) {
    // Among entries with a smaller value that involve a or b, the one with the largest value
    // decides: a is kept if it holds a, else b; with no such entry a is kept.
    if (e.value >= value) continue;
    if (!contains(e.members, a) && !contains(e.members, b)) continue;
    if (!newest || e.value > newest->value) newest = &e;
  }
  if (!newest) return a;
  return contains(newest->members, a) ? a : b;
}

void collapse_tree(std::vector<TreeEntry>& entries, double epsilon) {
  sort_entries(entries);
  // A minimal distance of 0 merges only exactly equal values.
  auto close = [&](double x, double y) { return epsilon == 0 ? x == y : std::fabs(x - y) <= epsilon; };
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < entries.size() && !merged; ++i) {
      TreeEntry& e = entries[i];
      std::vector<size_t> order;
      for (size_t k = 0; k < i; ++k) order.push_back(k);
      for (size_t k = i + 1; k < entries.size(); ++k) order.push_back(k);
      for (size_t k : order) {
        const TreeEntry& g = entries[k];
        // g is absorbed when its first member is already in e and the values are close: e(0.80,
        // [A, B, C]) and g(0.85, [A, D]) with distance 0.1 become (0.825, [A, B, C, D]).
        if (g.members.empty() || !contains(e.members, g.members[0]) || !close(e.value, g.value)) continue;
        e.value = (e.value + g.value) / 2;
        for (size_t m = 1; m < g.members.size(); ++m) {
          if (!contains(e.members, g.members[m])) e.members.push_back(g.members[m]);
        }
        entries.erase(entries.begin() + static_cast<long>(k));
        // After a merge the entries are re-sorted and the scan restarts, so the loop ends only
        // after a pass with no merge.
        sort_entries(entries);
        merged = true;
        break;
      }
    }
  }
}

xb::Item perc2tree(std::vector<WorkingRow> rows, double base) {
  // Changes the global decimals setting to 3; it is not restored afterwards.
  xb::sets().decimals = 3;
  std::vector<TreeEntry> entries;
  std::vector<Item> leaves;
  std::vector<std::string> leafNames;
  auto addLeaf = [&](const WorkingRow& r) {
    if (contains(leafNames, r.name)) return;
    leafNames.push_back(r.name);
    leaves.push_back(Item::array({Item::number(r.leafValue, 3), Item::string(r.name), Item::string(r.alias)}));
  };
  while (rows.size() >= 2) {
    std::vector<std::pair<size_t, double>> best;
    for (size_t p = 0; p < rows.size(); ++p) best.push_back(find_max(rows, p, base));
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Rows are tried in order of their best dating, latest first; stable_sort keeps the row order
    // among ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return best[x].second > best[y].second; });
    bool joined = false;
    for (size_t p : order) {
      size_t q = best[p].first;
      // Only a mutual pair is joined, taken once from its lower index p, and only if its dating is
      // finite.
      if (q == p || best[q].first != p || p > q || !std::isfinite(calculate_dating(rows, q, p, base))) continue;
      double value = calculate_dating(rows, q, p, base);
      double shared = rows[q].upper[p];
      for (size_t k = 0; k < rows.size(); ++k) {
        // Rows that share exactly the same fraction with q get that fraction with p too, before
        // the two are merged.
        if (k == p || k == q || rows[k].upper[q] != shared) continue;
        rows[k].upper[p] = rows[p].upper[k] = shared;
      }
      entries.push_back({value, {rows[p].name, rows[q].name}, rows[p].alias + "+" + rows[q].alias});
      addLeaf(rows[p]);
      addLeaf(rows[q]);
      rows = unify_perc(rows, p, q, entries);
      joined = true;
      break;
    }
    if (!joined) {
      // Only datings that are not numbers are left: no pair can be joined.
      std::string names;
      for (const auto& r : rows) names += (names.empty() ? "" : ", ") + r.name;
      shell::log_text("WARNING: Genealogy: no pair of these could be joined: " + names);
      break;
    }
  }
  collapse_tree(entries, glotto().minimalDistance);
  std::vector<Item> tree;
  for (const TreeEntry& e : entries) {
    std::vector<Item> members;
    for (const auto& m : e.members) members.push_back(Item::string(m));
    tree.push_back(Item::array({Item::number(e.value, 3), Item::array(std::move(members)), Item::string(e.label)}));
  }
  // The result lists the join entries [value, members, label] first and the leaves [leaf value,
  // name, alias] after them.
  for (Item& leaf : leaves) tree.push_back(std::move(leaf));
  return Item::array(std::move(tree));
}

std::optional<std::vector<WorkingRow>> rows_from_item(const xb::Item& rows) {
  if (!rows.isArray()) return std::nullopt;
  std::vector<WorkingRow> out;
  // n is the number of rows; each row's two vectors must hold at least n numbers and are cut to n.
  size_t n = rows.arrayLen();
  for (const Item& r : rows.elements()) {
    std::span<Item> s = r.elements();
    // Any row with fewer than five elements, or with a vector that is not an array, makes the
    // whole conversion fail.
    if (s.size() < 5 || !s[1].isArray() || !s[4].isArray() || s[1].arrayLen() < n || s[4].arrayLen() < n)
      return std::nullopt;
    WorkingRow row{s[0].asString(), numbers(s[1]), s[2].asDouble(), s[3].asString(), numbers(s[4])};
    row.upper.resize(n);
    row.lower.resize(n);
    out.push_back(std::move(row));
  }
  return out;
}

xb::Item rows_to_item(const std::vector<WorkingRow>& rows) {
  std::vector<Item> out;
  for (const WorkingRow& r : rows) {
    // Element order is name, upper, leaf value, alias, lower, the order rows_from_item expects.
    out.push_back(Item::array({Item::string(r.name), number_array(r.upper), Item::number(r.leafValue, 3),
                               Item::string(r.alias), number_array(r.lower)}));
  }
  return Item::array(std::move(out));
}

void registerGenealogyFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"CALC2ARRAY", fnCalc2array},
      {"PERC2TREE", fnPerc2tree},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
