// The program heap: one fixed region from which every StringList record and
// text is allocated (ZARN's is 8,176 bytes; each program chooses its size).
//
// Blocks are found first fit and merged with their free neighbours when
// released. Requests are rounded up to a multiple of kHeapGranule bytes (a
// request of 0 takes one granule), so a block of n bytes costs the next
// multiple of 8. The free list lives inside the free blocks themselves; a
// granted block carries no header, which is why HeapFree is told the size.
//
// An allocation that cannot be satisfied returns kNullRef instead of ending the
// program: that is the allocation-failure policy every caller relies on.
// References are 4-byte offsets into the region, not host pointers; offset 0 is
// the region's own bookkeeping, so no block is ever at kNullRef. Releasing a
// block that is not live (outside the region, misaligned, already free) is a
// broken invariant and stops the program with a message.
#pragma once

#include <cstdint>

using HeapRef = uint32_t;
constexpr HeapRef kNullRef = 0;

constexpr uint32_t kHeapGranule = 8;
// Large enough for a list of the full 16,384 slots.
constexpr uint32_t kHeapMaxBytes = 1u << 20;

// Start-up step: (re)creates an empty heap of `bytes` bytes, rounded down to
// the granule and cut to kHeapMaxBytes. Every earlier reference is void.
void HeapInit(uint32_t bytes);
// A block of at least `bytes` bytes, or kNullRef when no free block is big enough.
HeapRef HeapAlloc(uint32_t bytes);
// Releases a block obtained with HeapAlloc(bytes); kNullRef is ignored.
void HeapFree(HeapRef ref, uint32_t bytes);
// Size in bytes of the largest block HeapAlloc would grant now.
uint32_t HeapMaxAvail();
// Total free bytes.
uint32_t HeapMemAvail();
// Host address of a block; valid until the block is freed.
uint8_t* HeapAddress(HeapRef ref);
