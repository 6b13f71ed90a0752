// DOS memory blocks outside the heap, in the session's conventional memory.
//
// A block is named by its paragraph segment with offset 0. DosMaxAvail is the
// largest free block less one paragraph; DosAlloc adds 16 bytes of margin, so a
// granted request always leaves two paragraphs of the largest block free.
#pragma once

#include <cstdint>

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool isNull() const { return segment == 0 && offset == 0; }
};

int32_t DosMaxAvail();
// block = the new block, or null when there is not enough room.
void DosAlloc(FarPointer& block, int32_t size);
// Releases a non-null block; DOS's complaints are ignored; block keeps its value.
void DosFree(FarPointer& block);
// Host address of a far pointer into conventional memory.
uint8_t* FarAddress(FarPointer p);
