// Conventional memory of the session: a 640 KB arena in 16-byte paragraphs
// with a chain of memory control blocks, each block carrying its owner. A block
// allocated by a child process is seen by its parent.
#pragma once

#include <cstdint>

#include "platform/dos/errors.h"

// Function 48h: on success *segment is the block; on kDosNotEnoughMemory
// *largest is the size of the largest free block in paragraphs.
DosError DosAllocateMemory(uint16_t paragraphs, uint16_t* segment, uint16_t* largest);
// Function 49h.
DosError DosFreeMemory(uint16_t segment);
// Function 4Ah.
DosError DosResizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t* largest);
// Host address of paragraph `segment` (0 for an address outside the arena).
uint8_t* DosSegmentAddress(uint16_t segment);
// Frees every block owned by the process `owner` (a child that has ended).
void DosFreeOwnerBlocks(uint32_t owner);
// The owner id of this process's blocks.
uint32_t DosCurrentOwner();
