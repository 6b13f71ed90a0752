#include "library/support/dos_memory.h"

#include "platform/dos/memory.h"

namespace {

constexpr int32_t kParagraph = 16;
// More than conventional memory ever holds, so DOS refuses and reports the
// largest free block.
constexpr uint16_t kImpossibleRequest = 50000;

}  // namespace

int32_t DosMaxAvail() {
  uint16_t segment = 0;
  uint16_t largest = 0;
  DosAllocateMemory(kImpossibleRequest, &segment, &largest);
  return largest == 0 ? 0 : (int32_t{largest} - 1) * kParagraph;
}

void DosAlloc(FarPointer& block, int32_t size) {
  block = FarPointer{};
  if (size < 0 || int64_t{size} + kParagraph > DosMaxAvail())
    return;
  uint16_t paragraphs = static_cast<uint16_t>((size - 1) / kParagraph + 1);
  uint16_t segment = 0;
  uint16_t largest = 0;
  if (DosAllocateMemory(paragraphs, &segment, &largest) == kDosOk)
    block.segment = segment;
}

void DosFree(FarPointer& block) {
  // Segment 0 is never a block of ours, null pointer or not.
  if (block.segment == 0)
    return;
  DosFreeMemory(block.segment);
}

uint8_t* FarAddress(FarPointer p) {
  if (p.isNull())
    return nullptr;
  uint8_t* base = DosSegmentAddress(p.segment);
  return base == nullptr ? nullptr : base + p.offset;
}
