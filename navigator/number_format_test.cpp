/*
 * Table-driven checks of both formatters, each row pairing an input with its exact text.
 */
#include "navigator/number_format.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
  double x;
  const char* text;
};

TEST(FormatNumber, GroupsDigitsByThree) {
  // -999 shows that the sign takes no part in the grouping, and 0.00123 that fraction groups start
  // at the point.
  const NumberCase cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {100000, "100,000"},
      {655360, "655,360"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {-999, "-999"},
      {0.5, "0.5"},
      {0.00123, "0.001,23"},
      {1234.5678, "1,234.567,8"},
      {12345678901.0, "12,345,678,901"},           // 11 digits: every one shown
      {123456789012345.0, "123,456,789,010,000"},  // beyond 11: zeros
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(formatNumber(c.x).view(), c.text) << c.x;
}

struct HexCase {
  uint32_t v;
  int16_t m;
  const char* text;
};

TEST(FormatHex, DropsLeadingZerosDownToTheMinimum) {
  // m is a minimum, not a width: 0x100 with m = 1 keeps three digits, while 0 with m = 3 gives
  // 000.
  const HexCase cases[] = {
      {0x1A2B005A, 8, "1A2B005A"},
      {0x5A, 8, "0000005A"},
      {0x5A, 2, "5A"},
      {0x5A, 0, "5A"},
      {0, 0, "0"},
      {0, 3, "000"},
      {0xFFFFFFFF, 0, "FFFFFFFF"},
      {0x100, 1, "100"},
  };
  for (const HexCase& c : cases)
    EXPECT_EQ(formatHex(c.v, c.m).view(), c.text) << c.v;
}

}  // namespace
