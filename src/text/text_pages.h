// Pages of the text editor's documents: the margins the page setup stores,
// where the page numbers go, and the pagination table (the first character
// of every page after the first) with the page of a text position.
#pragma once

#include <string>
#include <vector>

namespace lexmere::text {

struct text_pages {
  int first_number = 0;     // the number printed on the first page printed; 0: no numbers
  bool odd_even = false;    // odd numbers right, even numbers left
  std::vector<long> starts; // entry i: the first character of page i + 2; the last one is past the text
  long count = 0;           // pages of the last pagination (0 after printing)
};

// Margins in twips (left, right, top, bottom) from inches; the right margin
// is at least 720 and the bottom one at least 1440 (the page number's room).
// Each margin is one that page_margin_refusal lets through.
void page_setup_margins(const double inches[4], int margins[4]);
// Why a margin typed in the page setup cannot be stored: negative, or
// larger than the paper along it (its width for the left and right
// margins, its height for the others); "" when it can.
std::string page_margin_refusal(double inches, double paper_inches);

// The page (1-based) of a position: 1 without a pagination or before the
// second page's start.
long text_page_of_pos(const text_pages& pages, long position);

enum class page_number_place { left, centre, right };
page_number_place page_number_place_for(long number, bool odd_even);

// One laid-out line: its first character and its vertical extent.
struct page_line {
  long start;
  double top, height;
};
// Splits lines (in order, `end` one past the last character) into pages of
// a height: a line goes on the next page when it does not fit, and every
// page takes at least one line. The starts of the pages after the first,
// with `end` last: as many entries as pages.
std::vector<long> paginate_lines(const std::vector<page_line>& lines, double page_height, long end);

}  // namespace lexmere::text
