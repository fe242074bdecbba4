// Pages of the editor's documents: the page setup's margins, the page of a
// position, where numbers go, and splitting lines into pages.
#include <gtest/gtest.h>

#include "text/text_pages.h"

namespace lexmere::text {
namespace {

TEST(TextPagesTest, PageSetupMarginsAreTruncatedWithTheirFloors) {
  struct Case {
    double inches[4];
    int twips[4];
  };
  const Case cases[] = {
      {{1, 0.2, 1, 0.5}, {1440, 720, 1440, 1440}},
      {{0, 0, 0, 0}, {0, 720, 0, 1440}},
      {{0.3333, 1.25, 2.0001, 1.5}, {479, 1800, 2880, 2160}},
  };
  for (const Case& c : cases) {
    int m[4];
    page_setup_margins(c.inches, m);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], c.twips[i]) << i << " of " << c.inches[0];
  }
}

TEST(TextPagesTest, PageOfAPositionAndPageNumbers) {
  text_pages none;
  EXPECT_EQ(text_page_of_pos(none, 500), 1);
  text_pages p;
  p.starts = {100, 200, 250};  // three pages, the last entry past the text
  p.count = 3;
  for (auto [pos, page] : {std::pair{0L, 1L}, {99, 1}, {100, 2}, {199, 2}, {200, 3}, {249, 3}, {250, 3}, {9999, 3}})
    EXPECT_EQ(text_page_of_pos(p, pos), page) << pos;
  EXPECT_EQ(page_number_place_for(5, true), page_number_place::right);
  EXPECT_EQ(page_number_place_for(6, true), page_number_place::left);
  EXPECT_EQ(page_number_place_for(5, false), page_number_place::centre);
}

TEST(TextPagesTest, LinesSplitIntoPages) {
  // Lines of 10 on pages of 25: two lines a page.
  std::vector<page_line> lines;
  for (long i = 0; i < 5; ++i) lines.push_back({i * 4, double(i * 10), 10});
  EXPECT_EQ(paginate_lines(lines, 25, 20), (std::vector<long>{8, 16, 20}));
  // A page that holds exactly two lines.
  EXPECT_EQ(paginate_lines(lines, 20, 20), (std::vector<long>{8, 16, 20}));
  // A line taller than the page still makes progress, on a page of its own.
  std::vector<page_line> tall = {{0, 0, 10}, {5, 10, 100}, {9, 110, 10}};
  EXPECT_EQ(paginate_lines(tall, 25, 12), (std::vector<long>{5, 9, 12}));
  // An empty document is one page.
  EXPECT_EQ(paginate_lines({{0, 0, 10}}, 25, 0), (std::vector<long>{0}));
  EXPECT_EQ(paginate_lines({}, 25, 0), (std::vector<long>{0}));
}

}  // namespace
}  // namespace lexmere::text
