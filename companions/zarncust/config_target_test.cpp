/*
 * Checks both ways of finding the block against a DOS session booted on C. Each test builds a
 * block with a valid marker, places it in session memory or in a host file, and runs a table of
 * good and bad cases. A recognisable first letter command, "a:", shows that the block returned
 * starts at the right byte and not merely near the marker.
 */
#include "companions/zarncust/config_target.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/memory.h"

namespace {

// Gives the 8 digits that parseMarkerAddress expects; the buffer's ninth byte is for the
// terminating null.
std::string hex(uint16_t segment, uint16_t offset) {
  char text[9];
  std::snprintf(text, sizeof text, "%04X%04X", segment, offset);
  return text;
}

ConfigBlock blockWithMarker() {
  ConfigBlock b{};
  b.configMarker.set(kConfigMarkerText);
  b.letterCommands[0].set("a:");
  return b;
}

class ConfigTarget : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    BootOnC();
  }
};

TEST_F(ConfigTarget, TheLiveBlockIsTakenOnlyWhereTheMarkerStandsInsideAProgramsMemory) {
  constexpr uint16_t kParagraphs = 300;
  uint16_t segment = 0, freed = 0;
  ASSERT_EQ(DosAllocateMemory(kParagraphs, &segment, nullptr), kDosOk);
  // Allocated and freed again to obtain a segment that lies in conventional memory but belongs to
  // no allocated block.
  ASSERT_EQ(DosAllocateMemory(400, &freed, nullptr), kDosOk);
  ASSERT_EQ(DosFreeMemory(freed), kDosOk);
  ConfigBlock block = blockWithMarker();
  std::memcpy(DosSegmentAddress(segment) + 32, &block, sizeof block);
  // The same block at the very end of the allocated block: it would run out.
  uint32_t tail = kParagraphs * 16 - sizeof block + 8;
  // The copy stops 8 bytes short, so the marker is really there while the setup itself writes
  // nothing past the 4800 bytes allocated. The refusal must therefore come from the size check.
  std::memcpy(DosSegmentAddress(segment) + tail, &block, sizeof block - 8);

  struct Case {
    const char* name;
    std::string argument;
    bool found;
  };
  // The block sits 32 bytes into the segment, so its marker is at offset 122. Two paragraphs
  // further on, offset 90 names the same linear byte and must be accepted too.
  const Case cases[] = {
      {"the marker's address", hex(segment, 32 + 90), true},
      {"the same byte by another segment", hex(segment + 2, 90), true},
      {"one byte off", hex(segment, 32 + 91), false},
      {"free memory", hex(freed, 90), false},
      {"the block does not fit", hex(segment, static_cast<uint16_t>(tail + 90)), false},
      {"below the marker's distance from the start", "00000010", false},
      {"beyond conventional memory", "FFFFFFFF", false},
      {"not hexadecimal", "1234567G", false},
      {"seven digits", "1234567", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveBlock live = findLiveBlock(c.argument);
    EXPECT_EQ(live.block != nullptr, c.found) << live.refusal.view();
    if (c.found) {
      EXPECT_EQ(live.block->letterCommands[0].text(), "a:");
      EXPECT_TRUE(live.refusal.empty());
    } else {
      EXPECT_TRUE(live.refusal.view().ends_with("nothing was changed.")) << live.refusal.view();
    }
  }
  std::string lower = hex(segment, 32 + 90);
  for (char& ch : lower)
    ch = static_cast<char>(std::tolower(ch));
  EXPECT_NE(findLiveBlock(lower).block, nullptr) << "digits in either case";
}

TEST_F(ConfigTarget, AProgramFileIsReadOnlyWithExactlyOneWholeBlock) {
  ConfigBlock block = blockWithMarker();
  std::string bytes(reinterpret_cast<const char*>(&block), sizeof block);
  std::string head(3000, 'h'), tail(500, 't');
  struct Case {
    const char* name;
    std::string file;
    bool found;
  };
  // In the fourth case 40 bytes precede the marker where 90 are needed, so the block would start
  // before the file does. In the last, the marker is found but the read comes up short.
  const Case cases[] = {
      {"one block", head + bytes + tail, true},
      {"no marker", head + tail, false},
      {"two blocks", head + bytes + tail + bytes, false},
      {"the labels cut off by the file's start", bytes.substr(50), false},
      {"the block cut off by the file's end", head + bytes.substr(0, 2000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Host("c/zarn.exe"), std::ios::binary) << c.file;
    // Without write permission the file can be opened just for reading, which readDiskBlock must
    // manage with.
    std::filesystem::permissions(Host("c/zarn.exe"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    DiskBlock disk = readDiskBlock("C:\\ZARN.EXE");
    EXPECT_EQ(disk.found, c.found) << disk.refusal.view();
    if (c.found) {
      // The position is counted behind the marker: 90 bytes of block before it and 11 of marker
      // make 101 past the filler.
      EXPECT_EQ(disk.blockOffset, static_cast<int32_t>(head.size() + 101));
      EXPECT_EQ(disk.block.letterCommands[0].text(), "a:");
    }
    // The write-protected file has to go before the next case creates its own; after the last case
    // its absence serves the missing-file check.
    std::filesystem::remove(Host("c/zarn.exe"));
  }
  DiskBlock missing = readDiskBlock("C:\\ZARN.EXE");
  EXPECT_FALSE(missing.found);
  EXPECT_NE(missing.refusal.view().find("DOS error 2"), std::string_view::npos);
}

}  // namespace
