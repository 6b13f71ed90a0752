#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437Test, AppendUtf8EncodesEachLength) {
  const struct {
    char32_t c;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7f"},
      {0xE9, "\xc3\xa9"},
      {0x7FF, "\xdf\xbf"},
      {0x2554, "\xe2\x95\x94"},
      {0xFFFD, "\xef\xbf\xbd"},
      {0x1F600, "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, std::string("x") + c.utf8) << std::hex << uint32_t{c.c};
  }
}

}  // namespace
