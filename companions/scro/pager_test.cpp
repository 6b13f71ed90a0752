/*
 * Checks PagerFeed without a console: how many bytes it takes, what it shows, and that a Pager
 * given new rows goes on at the next byte.
 */
#include "companions/scro/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PagerFeed, StopsWhereTheRowsAllowedRunOut) {
  struct Case {
    std::string text;
    int columns, rows;
    size_t used;
    std::string shown;
  };
  // In the third case the break after abcd uses up the only row, so "ef" is left for later. In the
  // fifth the tab and two letters fill the 10 columns, and after the break the second tab counts
  // from column 0.
  const std::vector<Case> cases = {
      {"a\r\nb\r\nc\r\n", 80, 2, 6, "a\r\nb\r\n"},   // the prompt takes the row of c
      {"a\r\nb", 80, 5, 4, "a\r\nb"},                // all fits
      {"abcdef\r\nx", 4, 1, 4, "abcd\r\n"},          // a long row breaks
      {"abcd\r\nx", 4, 2, 7, "abcd\r\nx"},           // exactly full: CR LF ends it
      {"\tab\tc\r\n", 10, 2, 7, "\tab\r\n\tc\r\n"},  // the second tab starts a row
      {"ab\bc\r\n", 3, 1, 6, "ab\bc\r\n"},
  };
  for (const Case& c : cases) {
    Pager pager;
    pager.columns = c.columns;
    pager.rowsLeft = c.rows;
    std::string shown;
    EXPECT_EQ(PagerFeed(pager, c.text, &shown), c.used) << c.text;
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

TEST(PagerFeed, AnotherLineOrPageGoesOnWhereTheLastStopped) {
  Pager pager;
  pager.rowsLeft = 24;
  std::string text;
  for (int i = 1; i <= 30; ++i)
    text += "file" + std::to_string(i) + "\r\n";
  std::string shown;
  size_t used = PagerFeed(pager, text, &shown);
  EXPECT_EQ(shown.substr(shown.size() - 8), "file24\r\n");
  pager.rowsLeft = 1;
  std::string line;
  used += PagerFeed(pager, std::string_view(text).substr(used), &line);
  EXPECT_EQ(line, "file25\r\n");
  pager.rowsLeft = 24;
  std::string rest;
  PagerFeed(pager, std::string_view(text).substr(used), &rest);
  EXPECT_EQ(rest.substr(0, 8), "file26\r\n");
  // 24 lines and 1 line are out; the last 5 take 5 of the new 24 rows, which leaves 19.
  EXPECT_EQ(pager.rowsLeft, 19);
}

}  // namespace
