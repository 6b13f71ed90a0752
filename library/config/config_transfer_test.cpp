/*
 * Exercises the configuration block transfer against program files composed byte by byte from
 * marker, block and filler. Each test writes such a file through the host path of drive C:, calls
 * the code under test with the DOS name ZARN.EXE, and compares the error code, the offset and the
 * bytes left on disk. The generated blocks and filler contain no marker of their own, so the
 * markers in a file are those a test puts there. Offsets point behind the 11 stored marker bytes.
 */
#include "library/config/config_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/config/config_block_layout.h"
#include "platform/dos/dos_test_fixture.h"

namespace {

const std::string kMarkerText = "<<<INST>>>";
const std::string kStoredMarker = "\x0A" + kMarkerText;

// Byte i is seed + 7i modulo 256. Neighbouring bytes differ by 7, so the run "<<<" cannot arise
// inside a block, and a block read from a shifted position does not compare equal.
std::string blockBytes(char seed) {
  std::string b(kConfigTransferBytes, '\0');
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<char>(seed + i * 7);
  return b;
}

// Repeats a to z; with neither byte 10 nor "<" in it, filler cannot add or complete a marker.
std::string filler(size_t n) {
  std::string f(n, '\0');
  for (size_t i = 0; i < n; ++i)
    f[i] = static_cast<char>('a' + i % 26);
  return f;
}

class ConfigTransfer : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    BootOnC();
  }

  void writeProgram(const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the file is opened again. Opening truncates, so a shorter case leaves nothing of a longer
    // one behind.
    std::ofstream(Host("c/zarn.exe"), std::ios::binary) << bytes;
  }
  std::string programBytes() {
    std::ifstream in(Host("c/zarn.exe"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Reads into a buffer that starts as 'U' bytes, so an untouched block shows.
  DosError read(std::string* block, int32_t* offset) {
    // A completed search sets the offset to 0 or to at least 11, so a remaining -1 means the read
    // failed before reporting a position.
    block->assign(kConfigTransferBytes, 'U');
    *offset = -1;
    return readConfigBlock("ZARN.EXE", kMarkerText, block->data(), kConfigTransferBytes, *offset);
  }
};

TEST_F(ConfigTransfer, ReadFindsTheLastMarkerWhereverItLies) {
  struct Case {
    const char* name;
    std::string file;
    int32_t offset;  // -1: stays untouched by a failed read
    std::string block;
  };
  const std::string a = blockBytes('A'), b = blockBytes('B');
  // The backward search reads 4 KB windows from the end: this marker starts
  // 5 bytes before the edge of the last window, so neither holds it whole.
  const std::string straddling =
      filler(3000) + kStoredMarker + a + filler(4096 + 5 - 11 - a.size());
  // The straddling file has 3000 + 11 + 3724 + 366 = 7101 bytes. Its last window starts at 3005,
  // behind the marker's start at 3000; the next one ends at 3005 + 10 = 3015 and holds the marker
  // whole, giving offset 3011. The file with a distant marker ends in the marker's text without
  // its length byte, which must not count as a match.
  const Case cases[] = {
      {"marker twice: the later wins",
       filler(5000) + kStoredMarker + a + filler(6000) + kStoredMarker + b + filler(100),
       static_cast<int32_t>(5000 + 11 + a.size() + 6000 + 11), b},
      {"marker at the very start", kStoredMarker + a, 11, a},
      {"marker across a window edge", straddling, 3011, a},
      {"marker far from the end",
       filler(50) + kStoredMarker + a + filler(100000) + kStoredMarker.substr(1), 61, a},
      {"preceded by another byte than 10", filler(10) + "\x09" + kMarkerText + a, 0,
       std::string(kConfigTransferBytes, 'U')},
      {"letter case counts", filler(10) + "\x0A<<<inst>>>" + a, 0,
       std::string(kConfigTransferBytes, 'U')},
      {"shorter than the marker", "\x0A<<<IN", 0, std::string(kConfigTransferBytes, 'U')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeProgram(c.file);
    std::string block;
    int32_t offset = 0;
    EXPECT_EQ(read(&block, &offset), kDosOk);
    EXPECT_EQ(offset, c.offset);
    EXPECT_TRUE(block == c.block);
    EXPECT_EQ(programBytes(), c.file) << "reading changes nothing";
  }
}

TEST_F(ConfigTransfer, ReadFailuresLeaveTheFileUnchanged) {
  std::string block;
  int32_t offset = 0;
  EXPECT_EQ(read(&block, &offset), kDosFileNotFound);

  // Only 100 bytes follow the marker where 3,724 are asked for. The marker is found, yet the short
  // transfer is an error and the offset is not set.
  const std::string shortBlock = filler(20) + kStoredMarker + filler(100);
  writeProgram(shortBlock);
  EXPECT_EQ(read(&block, &offset), kReadError);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(programBytes(), shortBlock);

  writeProgram(kStoredMarker + blockBytes('A'));
  std::filesystem::permissions(Host("c/zarn.exe"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(read(&block, &offset), kDosAccessDenied) << "opened for writing as well";
}

TEST_F(ConfigTransfer, WriteBackCarriesTheRealPositionAndKeepsTheRest) {
  // The block's first four bytes are its own blockOffset field. They start out as 12345, while the
  // block really lies at 7000 + 11 = 7011, so the test shows that the position comes from the
  // search and not from the stored number.
  std::string stale = blockBytes('Z');
  const int32_t wrong = 12345;
  std::memcpy(stale.data(), &wrong, 4);
  const std::string head = filler(7000) + kStoredMarker, after = filler(3000);
  writeProgram(head + stale + after);

  std::string block;
  int32_t offset = 0;
  ASSERT_EQ(read(&block, &offset), kDosOk);
  ASSERT_EQ(offset, static_cast<int32_t>(head.size()));
  std::memcpy(block.data(), &offset, 4);
  block[4 + 4] = 3;  // installDirectory: "C:\"
  // Transfer bytes count from blockOffset: installDirectory is at 109 - 101 = 8, with its length
  // byte there and its text from 9.
  std::memcpy(block.data() + 9, "C:\\", 3);
  ASSERT_EQ(writeConfigBlock("ZARN.EXE", kMarkerText, block.data(), kConfigTransferBytes, offset),
            kDosOk);

  // Built from the original block rather than from the one read, so comparing the whole file also
  // checks the bytes the read delivered and the unchanged length.
  std::string expected = stale;
  std::memcpy(expected.data(), &offset, 4);
  expected[8] = 3;
  std::memcpy(expected.data() + 9, "C:\\", 3);
  EXPECT_TRUE(programBytes() == head + expected + after);
}

TEST_F(ConfigTransfer, FindingCountsTheMarkersAndReadsAProgramThatCannotBeWritten) {
  struct Case {
    const char* name;
    std::string file;
    int count;
    int32_t lastOffset;
  };
  const std::string a = blockBytes('A');
  // With three adjacent markers the backward search meets the one at 22 first and reports 22 + 11
  // = 33; the second, at 11, brings the count to 2 and ends the search before the one at 0.
  const Case cases[] = {
      {"none", filler(9000), 0, 0},
      {"one", filler(5000) + kStoredMarker + a, 1, 5011},
      {"two: the last one's position",
       filler(100) + kStoredMarker + a + filler(8000) + kStoredMarker + a, 2,
       static_cast<int32_t>(100 + 11 + a.size() + 8000 + 11)},
      {"three count as two", kStoredMarker + kStoredMarker + kStoredMarker, 2, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeProgram(c.file);
    std::filesystem::permissions(Host("c/zarn.exe"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    int count = -1;
    int32_t lastOffset = -1;
    EXPECT_EQ(findConfigMarkers("ZARN.EXE", kMarkerText, &count, &lastOffset), kDosOk);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(lastOffset, c.lastOffset);
    // A write-protected file left in place would keep the next case from writing its own, and the
    // check after the loop needs the file gone.
    std::filesystem::remove(Host("c/zarn.exe"));
  }
  int count = -1;
  int32_t lastOffset = -1;
  EXPECT_EQ(findConfigMarkers("ZARN.EXE", kMarkerText, &count, &lastOffset), kDosFileNotFound);
}

}  // namespace
