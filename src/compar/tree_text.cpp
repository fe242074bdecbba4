/*
 * Draws a genealogy tree array as text lines. splits_of reads each entry's value and member names.
 * tree_leaf_line fixes the leaf order by following members into newer splits. tree_to_buf rounds
 * each split's value to a row, writes the members under their leaf-line columns and joins them
 * with box characters. TREE_TO_BUF returns the lines as an array of strings.
 */
#include "compar/tree_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "runtime/core/registry.h"

namespace lexmere::compar {

namespace {

using xb::Item;

constexpr char kHorizontal = static_cast<char>(0xCD);
constexpr char kVertical = static_cast<char>(0xBA);

struct Split {
  double value;
  std::vector<std::string> members;  // empty for a leaf entry
};

// An entry without elements gets value 0. An entry whose second element is not an array gets no
// members, so it drops out of every member loop.
std::vector<Split> splits_of(const Item& tree) {
  std::vector<Split> out;
  for (const Item& e : tree.elements()) {
    std::span<Item> s = e.elements();
    Split split{s.empty() ? 0 : s[0].asDouble(), {}};
    if (s.size() >= 2 && s[1].isArray()) {
      for (const Item& m : s[1].elements()) split.members.push_back(m.asString());
    }
    out.push_back(std::move(split));
  }
  return out;
}

// The drawing has two lines per century between the oldest and the newest
// split; a damaged file's value (1e95, NaN) is held to this many centuries
// either way, so that it neither overflows nor asks for millions of lines.
constexpr double kFarthestCentury = 1000;

// Multiplies by 10 and rounds half away from zero: 0.34 gives 3, -0.25 gives -3, NaN gives 0, and
// 1e95 is held to 1000.
long round_century(double value) {
  double v = value * 10;
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -kFarthestCentury, kFarthestCentury);
  return static_cast<long>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The nearest more recent split that a name represents (its first member).
const Split* next_split(const std::vector<Split>& splits, const std::string& name, double after) {
  // Only a split strictly newer than `after` counts, so a split never leads back to itself or to
  // an older one.
  const Split* found = nullptr;
  for (const Split& s : splits) {
    if (s.members.empty() || s.members.front() != name || s.value <= after) continue;
    if (!found || s.value < found->value) found = &s;
  }
  return found;
}

// Depth first: a member that a newer split stands for is replaced by that split's members, and any
// other member is written with a trailing blank. Splits {1,[A,C]}, {2,[A,B]} and {3,[C,D]} give "A
// B C D ".
void write_members(const std::vector<Split>& splits, const Split& split, std::string& line, int depth) {
  for (const std::string& name : split.members) {
    const Split* inner = depth < 10000 ? next_split(splits, name, split.value) : nullptr;
    if (inner) {
      write_members(splits, *inner, line, depth + 1);
    } else {
      line += name + " ";
    }
  }
}

}  // namespace

std::string tree_leaf_line(const Item& tree) {
  std::vector<Split> splits = splits_of(tree);
  std::string line = "-99 ";
  for (const Split& s : splits) {
    // Only the first split with members is expanded; with none, the line stays "-99 ".
    if (s.members.empty()) continue;
    write_members(splits, s, line, 0);
    break;
  }
  return line;
}

std::vector<std::string> tree_to_buf(const Item& tree) {
  std::vector<Split> splits = splits_of(tree);
  std::string leaves = tree_leaf_line(tree);
  long first = 100, last = -100;
  for (const Split& s : splits) {
    first = std::min(first, round_century(s.value));
    last = std::max(last, round_century(s.value));
  }
  if (splits.empty()) return {};
  size_t count = static_cast<size_t>((last - first + 2) * 2);
  std::vector<std::string> lines(count, std::string(leaves.size(), ' '));
  // Writing past the end of a line makes it longer ("Protolanguage" over a
  // short leaf line).
  auto put = [&](size_t line, size_t column, std::string_view text) {
    std::string& l = lines[line - 1];
    if (l.size() < column + text.size()) l.resize(column + text.size(), ' ');
    l.replace(column, text.size(), text);
  };
  put(1, 4, "Protolanguage");
  std::vector<bool> taken(splits.size(), false);
  for (long c = first; c <= last; ++c) {
    size_t r = static_cast<size_t>(c - first + 2);
    char number[16];
    std::snprintf(number, sizeof number, "%3ld", c);
    put(2 * r - 1, 0, number);
    for (size_t e = 0; e < splits.size(); ++e) {
      if (taken[e] || round_century(splits[e].value) != c) continue;
      taken[e] = true;
      std::optional<size_t> previous;
      for (size_t m = 0; m < splits[e].members.size(); ++m) {
        const std::string& name = splits[e].members[m];
        // The blanks on both sides keep a name from matching inside a longer one, and "-99 " gives
        // the first leaf its leading blank. A member missing from the leaf line is neither linked
        // nor written.
        size_t at = leaves.find(" " + name + " ");
        if (at == std::string::npos) continue;
        size_t x = at + 1;
        if (r != 1) put(2 * r - 2, x, "#");
        if (previous) {
          for (size_t col = *previous + 1; col < x; ++col) put(2 * r - 2, col, std::string(1, kHorizontal));
        } else {
          for (size_t line = 2 * r - 3; line >= 1 && x < lines[line - 1].size() && lines[line - 1][x] == ' '; --line) {
            lines[line - 1][x] = kVertical;
          }
        }
        put(2 * r - 1, x, name);
        previous = x;
      }
    }
  }
  return lines;
}

void registerTreeTextFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"TREE_TO_BUF",
       [](xb::Args& a) {
         std::vector<Item> out;
         for (std::string& line : tree_to_buf(a[0])) out.push_back(Item::string(std::move(line)));
         return Item::array(std::move(out));
       }},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
