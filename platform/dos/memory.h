// Conventional memory of the session: a 640 KB arena in 16-byte paragraphs
// with a chain of memory control blocks, each block carrying its owner. A block
// allocated by a child process is seen by its parent.
//
// Blocks are named by segment (the paragraph after their control block). The
// arena's control blocks start at 0060 above a pretend kernel area, and the
// last block ends at A000; blocks are taken first fit, and adjacent free
// blocks are merged. Owners are process ids (0 marks a free block).
#pragma once

#include <cstdint>

#include "platform/dos/errors.h"

// Function 48h: on success *segment is the block; on kDosNotEnoughMemory
// *largest (may be null) is the size of the largest free block in paragraphs.
DosError DosAllocateMemory(uint16_t paragraphs, uint16_t* segment, uint16_t* largest);
// Function 49h.
DosError DosFreeMemory(uint16_t segment);
// Function 4Ah: on kDosNotEnoughMemory *largest is the most the block can
// grow to. kDosInvalidBlock for a segment that starts no allocated block.
DosError DosResizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t* largest);
// The allocated block that holds paragraph `segment`: *block its segment,
// *paragraphs its size. kDosInvalidBlock when the paragraph lies in free
// memory, in a control block or outside the arena, kDosArenaTrashed when the
// chain is broken.
DosError DosFindBlockHolding(uint16_t segment, uint16_t* block, uint16_t* paragraphs);
// Host address of paragraph `segment` of the 640 KB (null at A000 and above).
uint8_t* DosSegmentAddress(uint16_t segment);
// Frees every block owned by the process `owner` (a child that has ended).
void DosFreeOwnerBlocks(uint32_t owner);
// Frees every block whose owner no longer exists (a process killed, or one
// whose parent died before it): run when a parent reaps a child, when a
// program starts and before an allocation is refused.
void DosFreeOrphanBlocks();
// The owner id of this process's blocks.
uint32_t DosCurrentOwner();
// True while the process that owns blocks as `owner` exists.
bool DosOwnerAlive(uint32_t owner);
