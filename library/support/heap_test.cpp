/*
 * The heap is checked here in two ways: a long random run is compared step by step with a simple
 * granule model, and short fixed scenarios cover merging, rounding, exhaustion and invalid
 * releases. Each test calls HeapInit first, since the heap is one global region and earlier
 * references become void.
 */
#include "library/support/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// First fit over a map of granules: what the heap must grant if its free list
// is in address order and every released block is merged with its neighbours.
struct GranuleModel {
  std::vector<bool> used;
  explicit GranuleModel(uint32_t bytes) : used(bytes / kHeapGranule, false) {}
  static uint32_t granules(uint32_t bytes) {
    return bytes == 0 ? 1 : (bytes + kHeapGranule - 1) / kHeapGranule;
  }
  // Offset relative to the first block, or -1.
  int64_t alloc(uint32_t bytes) {
    uint32_t n = granules(bytes);
    for (uint32_t start = 0; start + n <= used.size(); ++start) {
      uint32_t k = 0;
      while (k < n && !used[start + k])
        ++k;
      if (k == n) {
        std::fill_n(used.begin() + start, n, true);
        return int64_t{start} * kHeapGranule;
      }
      // Granule start + k is in use, so no run can begin at or before it; the loop's ++start then
      // steps past it.
      start += k;
    }
    return -1;
  }
  void release(uint32_t offset, uint32_t bytes) {
    std::fill_n(used.begin() + offset / kHeapGranule, granules(bytes), false);
  }
};

struct LiveBlock {
  HeapRef ref;
  uint32_t bytes;
  uint8_t seed;
};

void fill(const LiveBlock& b) {
  uint8_t* p = HeapAddress(b.ref);
  // The pattern wraps modulo 256, and the per-block seed helps tell one block's bytes from
  // another's.
  for (uint32_t i = 0; i < b.bytes; ++i)
    p[i] = static_cast<uint8_t>(b.seed + i * 7);
}

bool intact(const LiveBlock& b) {
  const uint8_t* p = HeapAddress(b.ref);
  for (uint32_t i = 0; i < b.bytes; ++i)
    if (p[i] != static_cast<uint8_t>(b.seed + i * 7))
      return false;
  return true;
}

TEST(Heap, RandomRunKeepsContentsFollowsFirstFitAndEndsWhole) {
  for (uint32_t heapBytes : {8176u, 1024u}) {
    HeapInit(heapBytes);
    GranuleModel model(heapBytes);
    // The seed is fixed for each heap size, so a failing step can be reproduced.
    std::mt19937 rng(1988 + heapBytes);
    std::vector<LiveBlock> live;
    // The first request meets an empty heap and lands at model offset 0, so its reference is the
    // base for converting between heap references and model offsets.
    HeapRef firstRef = kNullRef;
    for (int step = 0; step < 4000; ++step) {
      // Allocating slightly more often than releasing pushes the heap towards full, so refusals
      // get compared too.
      bool allocate = live.empty() || rng() % 100 < 55;
      if (allocate) {
        uint32_t bytes = rng() % 300;
        HeapRef ref = HeapAlloc(bytes);
        int64_t expected = model.alloc(bytes);
        if (expected < 0) {
          ASSERT_EQ(ref, kNullRef) << "step " << step;
          continue;
        }
        ASSERT_NE(ref, kNullRef) << "step " << step;
        if (firstRef == kNullRef)
          firstRef = ref;
        ASSERT_EQ(ref - firstRef, expected) << "step " << step;
        live.push_back({ref, bytes, static_cast<uint8_t>(rng())});
        fill(live.back());
      } else {
        size_t i = rng() % live.size();
        HeapFree(live[i].ref, live[i].bytes);
        model.release(live[i].ref - firstRef, live[i].bytes);
        live.erase(live.begin() + i);
      }
      // Checking all live blocks after each step catches list nodes or fills written into a
      // neighbour.
      for (const LiveBlock& b : live)
        ASSERT_TRUE(intact(b)) << "step " << step;
    }
    std::shuffle(live.begin(), live.end(), rng);
    for (const LiveBlock& b : live)
      HeapFree(b.ref, b.bytes);
    EXPECT_EQ(HeapMemAvail(), heapBytes);
    EXPECT_EQ(HeapMaxAvail(), heapBytes);
  }
}

TEST(Heap, ReleasedBlocksMergeWithBothNeighbours) {
  struct Case {
    const char* order;  // blocks a-d released in this order
    std::vector<uint32_t> maxAfterEach;
  };
  // Four requests of 13 bytes round to 16 and fill the 64. In "bdac", b and d stay apart at 16, a
  // joins b for 32, and c closes the gap for 64.
  const Case cases[] = {
      {"bc", {16, 32}},  // merges with the block before
      {"cb", {16, 32}},  // merges with the block after
      {"acb", {16, 16, 48}}, {"da", {16, 16}}, {"bdac", {16, 16, 32, 64}},
  };
  for (const Case& c : cases) {
    HeapInit(64);
    HeapRef blocks[4];
    for (HeapRef& b : blocks)
      b = HeapAlloc(13);
    ASSERT_EQ(HeapMaxAvail(), 0u);
    for (size_t i = 0; c.order[i]; ++i) {
      HeapFree(blocks[c.order[i] - 'a'], 13);
      EXPECT_EQ(HeapMaxAvail(), c.maxAfterEach[i]) << c.order << " step " << i;
    }
  }
}

TEST(Heap, RoundsToEightAndReportsExhaustion) {
  HeapInit(8176);
  EXPECT_EQ(HeapMaxAvail(), 8176u);
  HeapRef a = HeapAlloc(1);
  HeapRef b = HeapAlloc(0);
  HeapRef c = HeapAlloc(9);
  EXPECT_EQ(b - a, 8u);
  EXPECT_EQ(c - b, 8u);
  // The three requests cost 8, 8 and 16 bytes.
  EXPECT_EQ(HeapMemAvail(), 8176u - 32);
  EXPECT_EQ(HeapAlloc(8176), kNullRef);
  EXPECT_EQ(HeapAlloc(0xFFFFFFFF), kNullRef);
  HeapRef rest = HeapAlloc(8176 - 32);
  ASSERT_NE(rest, kNullRef);
  EXPECT_EQ(HeapAlloc(1), kNullRef);
  EXPECT_EQ(HeapMaxAvail(), 0u);
  HeapFree(kNullRef, 10);
  // A size of 0 stands for one granule here too, matching HeapAlloc(0), so the next request for 8
  // bytes gets the same place.
  HeapFree(b, 0);
  EXPECT_EQ(HeapAlloc(8), b);

  HeapInit(8183);  // cut to the granule
  EXPECT_EQ(HeapMaxAvail(), 8176u);
  HeapInit(0);
  EXPECT_EQ(HeapAlloc(1), kNullRef);
}

TEST(HeapDeathTest, ReleasingABlockThatIsNotLiveStops) {
  HeapInit(256);
  HeapRef a = HeapAlloc(16);
  HeapRef b = HeapAlloc(16);
  HeapFree(a, 16);
  // EXPECT_DEATH runs the statement in a child process, so the heap here stays usable for the next
  // check.
  EXPECT_DEATH(HeapFree(a, 16), "not in use");
  EXPECT_DEATH(HeapFree(b + 4, 8), "outside");
  // The blocks begin at offset 8, so b is 24 and the heap ends at 264; 280 lies past it, while b +
  // 4 fails on alignment.
  EXPECT_DEATH(HeapFree(b + 256, 8), "outside");
  EXPECT_DEATH(HeapFree(0xFFFFFFF8u, 16), "outside");  // its end wraps round to the start
}

}  // namespace
