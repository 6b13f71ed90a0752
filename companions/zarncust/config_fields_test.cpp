/*
 * Checks the field table against the layout of ConfigBlock, then the storing, reading and
 * normalising of texts through it. A wrong offset or length in the table shows as a byte with no
 * owner or with several.
 */
#include "companions/zarncust/config_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Every text field of the block is listed once, and nothing else: the
// fields' bytes together with the parts the user does not edit (notice,
// marker, blockOffset, reserved) cover the block exactly once.
TEST(ConfigFields, TheFieldsCoverEveryEditableByteOfTheBlockOnce) {
  std::vector<int> owners(sizeof(ConfigBlock), 0);
  auto cover = [&](size_t offset, size_t bytes) {
    for (size_t b = offset; b < offset + bytes; ++b)
      ++owners[b];
  };
  cover(offsetof(ConfigBlock, configNotice), sizeof(ConfigBlock::configNotice));
  cover(offsetof(ConfigBlock, configMarker), sizeof(ConfigBlock::configMarker));
  cover(offsetof(ConfigBlock, blockOffset), 8);
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = configField(i);
    // The 1 is the length byte in front of the characters.
    cover(f.offset, 1u + f.maxLength);
    EXPECT_FALSE(f.purpose.empty()) << f.name.view();
  }
  // 0 is a gap and 2 an overlap; ASSERT stops at the first such byte instead of reporting each
  // one.
  for (size_t b = 0; b < owners.size(); ++b)
    ASSERT_EQ(owners[b], 1) << "byte " << b;
  EXPECT_EQ(configField(5).name, "Letter F");
  EXPECT_EQ(configField(kConfigFieldCount - 1).name, "Install dir");
}

TEST(ConfigFields, TextsAreCutToTheFieldAndTheBytesBehindAreZeroed) {
  ConfigBlock block{};
  const ConfigField& label = configField(26 + 3 + 32 + 1);  // F1 label
  ASSERT_EQ(label.name, "F1 label");
  setFieldText(block, label, "abcdef");
  EXPECT_EQ(fieldText(block, label), "abc");
  EXPECT_EQ(block.functionKeyLabels[0].length, 3);
  EXPECT_EQ(block.functionKeyLabels[1].length, 0) << "the next field is untouched";
  // chars[1] held the b of "abc", so a 0 there shows that storing a shorter text clears the rest.
  setFieldText(block, label, "x");
  EXPECT_EQ(block.functionKeyLabels[0].chars[1], 0);
  block.functionKeyLabels[0].length = 200;
  EXPECT_EQ(fieldText(block, label).length(), 3) << "a damaged length reads as the field";
}

TEST(ConfigFields, ExtensionsAreKeptInUpperCaseAndDirectoriesEndInABackslash) {
  struct Case {
    int field;
    const char* typed;
    bool kept;
    const char* result;
  };
  // 29 is the first extension, behind 26 letters and 3 help lines; the letter field shows that a
  // command keeps its case.
  const int extension = 29, directory = kConfigFieldCount - 1, letter = 0;
  // The cases keep pointers into this string, so it has to outlive them.
  const std::string full(65, 'D');
  const Case cases[] = {
      {extension, "txt", true, "TXT"},
      {directory, "D:\\TOOLS", true, "D:\\TOOLS\\"},
      {directory, "D:\\TOOLS\\", true, "D:\\TOOLS\\"},
      {directory, "", true, ""},
      {directory, full.c_str(), false, full.c_str()},
      {letter, "dir c:\\x", true, "dir c:\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Text<78> text(c.typed);
    EXPECT_EQ(normaliseFieldText(configField(c.field), text), c.kept);
    EXPECT_EQ(text, c.result);
  }
}

}  // namespace
