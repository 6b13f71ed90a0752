#include "platform/dos/host_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An array keeps every byte written to it while it grows: from the heap to
// pages of its own, and on from there.
TEST(HostPagesTest, GrowingKeepsTheContents) {
  HostPages pages;
  std::vector<size_t> sizes = {100, kHostPagesOnHeap, kHostPagesOnHeap + 1, 1 << 20, 3 << 20};
  size_t written = 0;
  for (size_t size : sizes) {
    ASSERT_TRUE(HostPagesReserve(pages, size)) << size;
    ASSERT_GE(pages.capacity, size);
    auto* bytes = static_cast<uint8_t*>(pages.data);
    for (size_t i = 0; i < written; ++i)
      ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 7)) << size << " at " << i;
    for (size_t i = written; i < size; ++i)
      bytes[i] = static_cast<uint8_t>(i * 7);
    written = size;
  }
}

}  // namespace
