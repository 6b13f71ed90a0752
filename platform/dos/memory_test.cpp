/*
 * Drives the DOS memory calls against a fresh session for each test and checks segments and sizes
 * to the exact paragraph. A block takes one paragraph more than its size, for its control block,
 * which is where the extra ones in the sums come from. Largest is the probe of the arena's state:
 * it goes through a refused allocation, so it also merges free blocks and frees those whose owner
 * has gone.
 */
#include "platform/dos/memory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos/session.h"

namespace {

// 0xA000 - 0x0060 is 40864 paragraphs; less the one control block, 40863 can be allocated.
constexpr uint16_t kWholeArena = 0xA000 - 0x0060 - 1;

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot({}); }
  void TearDown() override { DosSessionShutdown(); }
  static void Boot(const DosSessionOptions& options) {
    // SetUp has already started a session when a test boots one with its own options, so that one
    // is ended first.
    DosSessionShutdown();
    DosSessionStart(options);
  }
  static uint16_t Largest() {
    uint16_t segment = 0, largest = 0;
    // 0xFFFF paragraphs are more than the whole arena holds, so the call must fail and report the
    // largest free block.
    EXPECT_EQ(DosAllocateMemory(0xFFFF, &segment, &largest), kDosNotEnoughMemory);
    return largest;
  }
  static uint16_t Alloc(uint16_t paragraphs) {
    uint16_t segment = 0;
    EXPECT_EQ(DosAllocateMemory(paragraphs, &segment, nullptr), kDosOk);
    return segment;
  }
};

TEST_F(MemoryTest, ArenaFillsConventionalMemoryUpToA000) {
  EXPECT_EQ(Largest(), kWholeArena);
  uint16_t all = Alloc(kWholeArena);
  EXPECT_EQ(all, 0x0061);
  // The end is reached from the last paragraph, 0x9FFF, because A000 itself has no address.
  EXPECT_EQ(DosSegmentAddress(all) + uint32_t{kWholeArena} * 16, DosSegmentAddress(0x9FFF) + 16);
  EXPECT_EQ(DosSegmentAddress(0xA000), nullptr);
  EXPECT_EQ(Largest(), 0);
}

TEST_F(MemoryTest, FirstFitReusesFreedBlocksAndMergesNeighbours) {
  uint16_t a = Alloc(100), b = Alloc(200), c = Alloc(300);
  EXPECT_EQ(b, a + 101);
  EXPECT_EQ(c, b + 201);
  ASSERT_EQ(DosFreeMemory(b), kDosOk);
  EXPECT_EQ(Alloc(50), b) << "the first hole that fits";
  ASSERT_EQ(DosFreeMemory(b), kDosOk);
  ASSERT_EQ(DosFreeMemory(a), kDosOk);
  EXPECT_EQ(Alloc(100 + 1 + 200), a) << "the two freed neighbours form one block";
  ASSERT_EQ(DosFreeMemory(a), kDosOk);
  ASSERT_EQ(DosFreeMemory(c), kDosOk);
  EXPECT_EQ(Largest(), kWholeArena);
}

TEST_F(MemoryTest, ResizeGrowsIntoTheFreeNeighbourOnly) {
  uint16_t a = Alloc(100), b = Alloc(100), c = Alloc(100);
  ASSERT_EQ(DosFreeMemory(b), kDosOk);
  uint16_t largest = 0;
  // The 100 of a, the 100 of b and b's control block make 201, so 202 is one too many.
  EXPECT_EQ(DosResizeMemory(a, 202, &largest), kDosNotEnoughMemory);
  EXPECT_EQ(largest, 201);
  EXPECT_EQ(DosResizeMemory(a, 201, &largest), kDosOk);
  EXPECT_EQ(DosResizeMemory(a, 20, &largest), kDosOk);
  // Cutting 201 to 20 leaves 201 - 20 - 1 = 180, with the new control block at a + 20.
  EXPECT_EQ(Alloc(180), a + 21) << "shrinking gave the rest back";
  // c starts 202 paragraphs after a, past two blocks of 100 and two control blocks, so that much
  // of the arena is out of its reach.
  EXPECT_EQ(DosResizeMemory(c, kWholeArena - 202, &largest), kDosOk) << "c grows to A000";
  EXPECT_EQ(Largest(), 0);
}

TEST_F(MemoryTest, OnlyAllocatedBlocksCanBeFreedOrResized) {
  uint16_t a = Alloc(10);
  EXPECT_EQ(DosFreeMemory(a + 1), kDosInvalidBlock);
  EXPECT_EQ(DosResizeMemory(0x1234, 5, nullptr), kDosInvalidBlock);
  EXPECT_EQ(DosFreeMemory(a), kDosOk);
  // The chain still has a block at this segment, so it is the check for a free owner that refuses
  // the second call.
  EXPECT_EQ(DosFreeMemory(a), kDosInvalidBlock) << "freed twice";
}

TEST_F(MemoryTest, ABrokenChainIsReportedNotFollowed) {
  uint16_t a = Alloc(10);
  // The control block lies at a - 1; a type byte of zero is neither 'M' nor 'Z', so the walk stops
  // there.
  memset(DosSegmentAddress(a - 1), 0, 16);
  uint16_t segment = 0;
  EXPECT_EQ(DosAllocateMemory(1, &segment, nullptr), kDosArenaTrashed);
}

TEST_F(MemoryTest, TheProgramImageIsLoadedIntoItsOwnBlock) {
  const char data[] = "<<<INST>>>";
  DosSessionOptions options;
  options.imageParagraphs = 4;
  options.imageData = data;
  // sizeof counts the terminating null, which EXPECT_STREQ needs in the loaded copy.
  options.imageDataBytes = sizeof data;
  Boot(options);
  uint16_t image = DosProgramSegment();
  ASSERT_NE(image, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(DosSegmentAddress(image)), data);
  EXPECT_EQ(Largest(), kWholeArena - 5);
  DosFreeOwnerBlocks(DosCurrentOwner());
  EXPECT_EQ(Largest(), kWholeArena);
}

// A child's blocks stay while it lives; once it has gone, the blocks it left
// (killed before it could free them) are free again at the next refused
// allocation, so the arena never shrinks for good.
TEST_F(MemoryTest, AChildsBlocksAreSeenByTheParentUntilItHasGone) {
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child drops its own copy of the write end; otherwise its read below would not end when
    // the parent closes the other.
    close(toChild[1]);
    uint16_t segment = 0;
    if (DosAllocateMemory(1000, &segment, nullptr) == kDosOk) {
      DosSegmentAddress(segment)[0] = 0x5A;
      (void)!write(toParent[1], &segment, sizeof segment);
    }
    char done = 0;
    (void)!read(toChild[0], &done, 1);
    _exit(0);
  }
  close(toParent[1]);
  close(toChild[0]);
  uint16_t segment = 0;
  ASSERT_EQ(read(toParent[0], &segment, sizeof segment), ssize_t{sizeof segment});
  close(toParent[0]);
  EXPECT_EQ(DosSegmentAddress(segment)[0], 0x5A);
  EXPECT_EQ(Largest(), kWholeArena - 1001);
  DosFreeOwnerBlocks(DosCurrentOwner());
  EXPECT_EQ(Largest(), kWholeArena - 1001) << "the parent's release leaves the child's block";
  // Closing the last write end gives the child's read end of file, and the child exits with its
  // block still allocated.
  close(toChild[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(Largest(), kWholeArena) << "the block of a process that has gone is free";
}

TEST_F(MemoryTest, TheBlockHoldingAParagraphIsFoundOnlyInsideAllocatedBlocks) {
  uint16_t a = Alloc(100), b = Alloc(50), c = Alloc(10);
  ASSERT_EQ(DosFreeMemory(b), kDosOk);
  struct Case {
    uint16_t segment;
    DosError error;
    uint16_t block;
  };
  const Case cases[] = {
      {a, kDosOk, a},
      {static_cast<uint16_t>(a + 99), kDosOk, a},
      {static_cast<uint16_t>(a - 1), kDosInvalidBlock, 0},  // its control block
      {static_cast<uint16_t>(b + 5), kDosInvalidBlock, 0},  // free memory
      {static_cast<uint16_t>(c + 9), kDosOk, c},
      {0x0010, kDosInvalidBlock, 0},  // below the arena
      {0xB800, kDosInvalidBlock, 0},  // above it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.segment);
    uint16_t block = 0, paragraphs = 0;
    EXPECT_EQ(DosFindBlockHolding(k.segment, &block, &paragraphs), k.error);
    // The out parameters are written only when a block is found, so on failure block keeps the 0
    // set above.
    EXPECT_EQ(block, k.block);
    if (k.error == kDosOk) {
      EXPECT_EQ(paragraphs, k.block == a ? 100 : 10);
    }
  }
}

}  // namespace
