#include "library/support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every way a text gets its characters cuts at the declared maximum.
TEST(Text, AssignmentAndJoiningCutAtTheMaximum) {
  const std::string long80(80, 'x');
  const std::string_view chars80 = long80;
  Text<12> name = chars80;
  Text<65> path = chars80;
  Text<78> line = chars80;
  EXPECT_EQ(name.length(), 12);
  EXPECT_EQ(path.length(), 65);
  EXPECT_EQ(line.length(), 78);

  Text<12> pattern = "*.*";
  pattern += "abcdefghijkl";  // 3 + 12 characters into 12
  EXPECT_EQ(pattern, "*.*abcdefghi");

  // A join is a 255-character text; assigning it cuts again.
  Text<78> joined = path + line;
  EXPECT_EQ(joined.length(), 78);
  EXPECT_EQ((path + line + line + line).length(), 255);

  Text<12> narrowed = Text<65>("C:\\A_LONGER_PATH\\");
  EXPECT_EQ(narrowed, "C:\\A_LONGER_");
}

TEST(Text, PositionsAreOneBased) {
  Text<12> t = "abc";
  EXPECT_EQ(t.at(1), 'a');
  t.setAt(3, 'z');
  EXPECT_EQ(t, "abz");
  EXPECT_EQ(TextPos("bz", t.view()), 2);
  EXPECT_EQ(TextPos("", ""), 1);
  EXPECT_EQ(TextCopy("abcdef", 5, 10), "ef");
  EXPECT_EQ(TextCopy("abc", 4, 1), "");
}

TEST(PackedText, SetZeroFillsAndReadingClampsTheLengthByte) {
  PackedText<3> field;
  std::memset(&field, 0xFF, sizeof field);
  field.set("f1234");
  EXPECT_EQ(field.length, 3);
  EXPECT_EQ(std::string(field.chars, 3), "f12");

  field.set("a");
  EXPECT_EQ(field.length, 1);
  EXPECT_EQ(field.chars[1], 0);
  EXPECT_EQ(field.chars[2], 0);

  // A length byte above the field's maximum reads as the whole field.
  field.length = 200;
  EXPECT_EQ(field.text().length(), 3);
}

}  // namespace
