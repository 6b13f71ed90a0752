/*
 * These tests pin down the margins DosAlloc and DosMaxAvail keep, using an arena shaped to hold a
 * single free block of known size. The DOS session is started once for the suite, so each test
 * hands its filler blocks back in TearDown.
 */
#include "library/support/dos_memory.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/memory.h"
#include "platform/dos/session.h"

namespace {

// A request for 0xFFFF paragraphs is expected to fail, and the refusal reports the largest free
// block, in paragraphs.
uint16_t largestFreeParagraphs() {
  uint16_t segment = 0;
  uint16_t largest = 0;
  EXPECT_EQ(DosAllocateMemory(0xFFFF, &segment, &largest), kDosNotEnoughMemory);
  return largest;
}

// Leaves exactly one free block of `paragraphs` in the arena: the block is
// taken first, everything else is filled, then the block is released again.
class DosMemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DosSessionStart(DosSessionOptions{}); }

  void leaveOneFreeBlock(uint16_t paragraphs) {
    uint16_t hole = take(paragraphs);
    for (uint16_t p = largestFreeParagraphs(); p > 0; p = largestFreeParagraphs())
      take(p);
    ASSERT_EQ(DosFreeMemory(hole), kDosOk);
    // The hole was the first block taken and is now free, so it leaves the list or TearDown would
    // release it a second time.
    fillers_.erase(fillers_.begin());
    ASSERT_EQ(largestFreeParagraphs(), paragraphs);
  }

  void TearDown() override {
    for (uint16_t segment : fillers_)
      DosFreeMemory(segment);
  }

 private:
  uint16_t take(uint16_t paragraphs) {
    uint16_t segment = 0;
    uint16_t largest = 0;
    EXPECT_EQ(DosAllocateMemory(paragraphs, &segment, &largest), kDosOk);
    fillers_.push_back(segment);
    return segment;
  }

  std::vector<uint16_t> fillers_;
};

TEST_F(DosMemoryTest, MarginsAroundTheLargestBlock) {
  leaveOneFreeBlock(4096);
  // (4096 - 1) * 16 = 65520.
  EXPECT_EQ(DosMaxAvail(), 65520);

  struct Case {
    int32_t size;
    bool granted;
    uint16_t largestAfter;  // paragraphs; a granted block has its own control block
  };
  // 65504 + 16 just equals 65520 and is granted as 4094 paragraphs; with one more for the control
  // block, 1 of 4096 remains.
  const Case cases[] = {
      {65520, false, 4096},  // 65536 > 65520
      {65505, false, 4096},     {65504, true, 4096 - 4094 - 1}, {17, true, 4096 - 2 - 1},
      {16, true, 4096 - 1 - 1}, {1, true, 4096 - 1 - 1},
  };
  for (const Case& c : cases) {
    // A non-null start value shows that a refused request clears the variable.
    FarPointer block{0x1234, 0x5678};
    DosAlloc(block, c.size);
    EXPECT_EQ(!block.isNull(), c.granted) << c.size;
    EXPECT_EQ(largestFreeParagraphs(), c.largestAfter) << c.size;
    if (block.isNull())
      continue;
    EXPECT_EQ(block.offset, 0);
    uint8_t* p = FarAddress(block);
    ASSERT_NE(p, nullptr);
    p[0] = 0xAA;
    p[c.size - 1] = 0x55;
    FarPointer copy = block;
    DosFree(block);
    EXPECT_EQ(block.segment, copy.segment) << "the variable keeps its value";
    EXPECT_EQ(DosMaxAvail(), 65520) << "released and merged again";
  }
}

TEST_F(DosMemoryTest, NothingFreeAndNullBlocks) {
  leaveOneFreeBlock(1);
  EXPECT_EQ(DosMaxAvail(), 0);
  FarPointer block;
  DosAlloc(block, 1);
  EXPECT_TRUE(block.isNull());

  FarPointer null;
  DosFree(null);
  // This pointer is not null by isNull, yet DosFree skips it because it looks at the segment
  // alone.
  FarPointer segmentZero{0, 16};
  DosFree(segmentZero);
  EXPECT_EQ(largestFreeParagraphs(), 1);
  EXPECT_EQ(FarAddress(null), nullptr);
}

}  // namespace
