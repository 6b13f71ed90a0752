#include "navigator/config_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "navigator/navigator_test_fixture.h"

namespace {

std::string readProgramFile() {
  const char* dist = std::getenv("ZARN_DIST");
  EXPECT_NE(dist, nullptr) << "ZARN_DIST names the distribution folder";
  std::ifstream in(std::string(dist ? dist : ".") + "/ZARN.EXE", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ZARN.EXE holds the record this test links, byte for byte, except the
// block's own file offset, which the build stamps into the program file.
TEST(ShippedProgramFile, HoldsTheShippedRecordOnceWithItsOffsetStamped) {
  std::string file = readProgramFile();
  const std::string marker = "\x0A<<<INST>>>";
  size_t found = file.find(marker);
  ASSERT_NE(found, std::string::npos);
  EXPECT_EQ(file.find(marker, found + 1), std::string::npos) << "the marker occurs twice";
  ASSERT_GE(found, offsetof(ConfigBlock, configMarker));
  const size_t block = found - offsetof(ConfigBlock, configMarker);
  ASSERT_LE(block + sizeof(ConfigBlock), file.size());

  const std::string_view inFile(file.data() + block, sizeof(ConfigBlock));
  const std::string_view shipped(reinterpret_cast<const char*>(&shippedConfig),
                                 sizeof(ConfigBlock));
  constexpr size_t kStamp = offsetof(ConfigBlock, blockOffset);
  constexpr size_t kAfterStamp = kStamp + sizeof(int32_t);
  EXPECT_EQ(inFile.substr(0, kStamp), shipped.substr(0, kStamp));
  EXPECT_EQ(inFile.substr(kAfterStamp), shipped.substr(kAfterStamp));
  EXPECT_EQ(static_cast<uint8_t>(file[block + offsetof(ConfigBlock, configNotice)]), 49)
      << "configNotice fills its field";
  int32_t blockOffset;
  std::memcpy(&blockOffset, file.data() + block + kStamp, 4);
  EXPECT_EQ(blockOffset, static_cast<int32_t>(found + 11));
}

class ExtensionLookupTest : public NavigatorTest {};
using LiveBlockTest = NavigatorTest;

// The customizer edits the block through the address it is handed, so that
// segment:offset must name the marker's length byte in the live copy.
TEST_F(LiveBlockTest, MarkerAddressNamesTheLiveCopy) {
  FarPointer marker = configMarkerAddress();
  const std::string bytes = std::string("\x0A") + "<<<" + "INST" + ">>>";
  ASSERT_NE(FarAddress(marker), nullptr);
  EXPECT_EQ(FarAddress(marker), reinterpret_cast<uint8_t*>(&config().configMarker));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FarAddress(marker)), bytes.size()), bytes);
  EXPECT_EQ(marker.offset, 0x5A);  // the block starts the image's first paragraph
}

TEST_F(ExtensionLookupTest, FirstUsableEntryForTheUpperCasedExtensionElseFallback) {
  struct Case {
    const char* name;
    void (*change)(ConfigBlock&);
    std::string command;
  };
  const Case cases[] = {
      {"PROG.EXE", nullptr, "^B"},
      {"NOTES.TXT", nullptr, "ogle ^B"},
      {"a.bas", nullptr, "basica ^B"},
      {"README", nullptr, "ogle ^B"},
      {"ARCHIVE.TAR", nullptr, "ogle ^B"},
      {"README", [](ConfigBlock& b) { b.extensionCommands[4].set("type ^B"); }, "type ^B"},
      {"x.bat", [](ConfigBlock& b) { b.extensions[1].set("bat"); }, "ogle ^B"},
      {"x.bat",
       [](ConfigBlock& b) {
         b.extensionCommands[1].set("");
         b.extensions[7].set("BAT");
         b.extensionCommands[7].set("call ^B");
       },
       "call ^B"},
      // A length byte beyond the field reads as the whole field, never past it.
      {"NOTES.TXT", [](ConfigBlock& b) { b.fallbackCommand.length = 200; },
       "ogle ^B" + std::string(71, '\0')},
  };
  for (const Case& c : cases) {
    config() = shippedConfig;
    if (c.change)
      c.change(config());
    EXPECT_EQ(commandForExtension(c.name).str(), c.command) << c.name;
  }
}

}  // namespace
