/*
 * Converts page-setup margins to twips, checks typed margins, places page numbers, and builds and
 * queries the pagination table. That table is a sorted list of page starts in which entry i begins
 * page i + 2.
 */
#include "text/text_pages.h"

#include <algorithm>
#include <cstdio>

namespace lexmere::text {

void page_setup_margins(const double inches[4], int margins[4]) {
  // 1440 twips to the inch, truncated toward zero, so 0.5 in gives 720.
  const int twips[4] = {int(inches[0] * 1440), int(inches[1] * 1440), int(inches[2] * 1440), int(inches[3] * 1440)};
  margins[0] = twips[0];
  margins[1] = std::max(720, twips[1]);
  margins[2] = twips[2];
  margins[3] = std::max(1440, twips[3]);
}

std::string page_margin_refusal(double inches, double paper_inches) {
  char paper[32];
  std::snprintf(paper, sizeof paper, "%.2f", paper_inches);
  // Written as !(inches >= 0) so that a NaN is refused along with negative values.
  if (!(inches >= 0)) return "cannot be negative";
  if (inches > paper_inches) return "cannot be larger than the paper (" + std::string(paper) + " in)";
  return {};
}

long text_page_of_pos(const text_pages& pages, long position) {
  if (pages.starts.empty() || position < pages.starts.front()) return 1;
  auto after = std::upper_bound(pages.starts.begin(), pages.starts.end(), position);
  long index = long(after - pages.starts.begin()) - 1;
  // upper_bound finds the first start past position: with starts {100, 250}, position 100 gives
  // index 0 and page 2, and position 300 gives page 3, capped at count when count is set.
  long page = 2 + index;
  return pages.count > 0 ? std::min(page, pages.count) : page;
}

page_number_place page_number_place_for(long number, bool odd_even) {
  if (!odd_even) return page_number_place::centre;
  return number % 2 != 0 ? page_number_place::right : page_number_place::left;
}

std::vector<long> paginate_lines(const std::vector<page_line>& lines, double page_height, long end) {
  std::vector<long> starts;
  double page_top = lines.empty() ? 0 : lines.front().top;
  bool first_on_page = true;
  for (const page_line& line : lines) {
    // The very first line never opens a new page, even when it is taller than page_height.
    if (!first_on_page && line.top + line.height - page_top > page_height) {
      starts.push_back(line.start);
      page_top = line.top;
    }
    first_on_page = false;
  }
  starts.push_back(end);
  return starts;
}

}  // namespace lexmere::text
