#include "library/support/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A free block starts with this node; the node at offset 0 is the list head
// (size 0), which is what keeps every real block away from kNullRef.
struct FreeNode {
  uint32_t next;  // offset of the next free block, in address order; 0 ends
  uint32_t size;  // bytes, a multiple of the granule
};
static_assert(sizeof(FreeNode) == kHeapGranule);

constexpr uint32_t kFirstBlock = sizeof(FreeNode);

struct HeapState {
  alignas(kHeapGranule) uint8_t region[kFirstBlock + kHeapMaxBytes] = {};
  uint32_t end = kFirstBlock;  // one past the last usable byte
};

HeapState heap;

FreeNode readNode(uint32_t offset) {
  FreeNode n;
  std::memcpy(&n, heap.region + offset, sizeof n);
  return n;
}

void writeNode(uint32_t offset, FreeNode n) {
  std::memcpy(heap.region + offset, &n, sizeof n);
}

// Rounds a request to the granule; 0 when it could never fit.
uint32_t blockSize(uint32_t bytes) {
  if (bytes > kHeapMaxBytes)
    return 0;
  if (bytes == 0)
    return kHeapGranule;
  return (bytes + kHeapGranule - 1) / kHeapGranule * kHeapGranule;
}

[[noreturn]] void brokenHeap(const char* what, HeapRef ref) {
  std::fprintf(stderr, "heap: %s (block %u)\n", what, static_cast<unsigned>(ref));
  std::abort();
}

}  // namespace

void HeapInit(uint32_t bytes) {
  if (bytes > kHeapMaxBytes)
    bytes = kHeapMaxBytes;
  bytes -= bytes % kHeapGranule;
  heap.end = kFirstBlock + bytes;
  if (bytes == 0) {
    writeNode(0, {0, 0});
    return;
  }
  writeNode(0, {kFirstBlock, 0});
  writeNode(kFirstBlock, {0, bytes});
}

HeapRef HeapAlloc(uint32_t bytes) {
  uint32_t size = blockSize(bytes);
  if (size == 0)
    return kNullRef;
  uint32_t prev = 0;
  for (uint32_t cur = readNode(0).next; cur != 0; prev = cur, cur = readNode(cur).next) {
    FreeNode node = readNode(cur);
    if (node.size < size)
      continue;
    FreeNode before = readNode(prev);
    if (node.size == size) {
      before.next = node.next;
    } else {
      // The rest of the block stays free where it is, keeping address order.
      writeNode(cur + size, {node.next, node.size - size});
      before.next = cur + size;
    }
    writeNode(prev, before);
    return cur;
  }
  return kNullRef;
}

void HeapFree(HeapRef ref, uint32_t bytes) {
  if (ref == kNullRef)
    return;
  uint32_t size = blockSize(bytes);
  // Compared without adding to ref, whose sum with size could wrap round.
  if (ref % kHeapGranule != 0 || ref < kFirstBlock || size == 0 || ref > heap.end ||
      size > heap.end - ref)
    brokenHeap("release outside the heap", ref);
  uint32_t prev = 0;
  uint32_t next = readNode(0).next;
  while (next != 0 && next < ref) {
    prev = next;
    next = readNode(next).next;
  }
  FreeNode before = readNode(prev);
  if ((prev != 0 && prev + before.size > ref) || (next != 0 && ref + size > next))
    brokenHeap("release of a block that is not in use", ref);

  FreeNode released{next, size};
  if (next != 0 && ref + size == next) {
    FreeNode after = readNode(next);
    released = {after.next, size + after.size};
  }
  if (prev != 0 && prev + before.size == ref) {
    writeNode(prev, {released.next, before.size + released.size});
  } else {
    writeNode(ref, released);
    writeNode(prev, {ref, before.size});
  }
}

uint32_t HeapMaxAvail() {
  uint32_t largest = 0;
  for (uint32_t cur = readNode(0).next; cur != 0; cur = readNode(cur).next) {
    uint32_t size = readNode(cur).size;
    if (size > largest)
      largest = size;
  }
  return largest;
}

uint32_t HeapMemAvail() {
  uint32_t total = 0;
  for (uint32_t cur = readNode(0).next; cur != 0; cur = readNode(cur).next)
    total += readNode(cur).size;
  return total;
}

uint8_t* HeapAddress(HeapRef ref) {
  return ref == kNullRef ? nullptr : heap.region + ref;
}
