// The program heap: one fixed region from which every StringList record and
// text is allocated (ZARN's is 8,176 bytes; each program chooses its size).
//
// Blocks are found first fit and merged with their free neighbours when
// released. An allocation that cannot be satisfied returns kNullRef instead of
// ending the program: that is the allocation-failure policy every caller relies
// on. References are 4-byte offsets into the region, not host pointers, so the
// region holds as many entries as its size was chosen for.
#pragma once

#include <cstdint>

using HeapRef = uint32_t;
constexpr HeapRef kNullRef = 0;

// Start-up step: (re)creates an empty heap of `bytes` bytes (at most 65,520).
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
