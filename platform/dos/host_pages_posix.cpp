/*
 * Grows one array through two kinds of storage, a heap block of kHostPagesOnHeap bytes and an
 * anonymous mapping, with onHeap telling which call must release it. The fields change only after
 * the new memory is obtained, so a failed reserve leaves the old array usable.
 */
#include "platform/dos/host_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

HostPages::~HostPages() {
  if (onHeap)
    free(data);
  else if (data != nullptr)
    munmap(data, capacity);
}

namespace {

// Moves a small array from the heap to pages of its own.
bool LeaveHeap(HostPages& pages, size_t capacity) {
  void* data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED)
    return false;
  // The whole old capacity is copied, since HostPages does not record how much of it is in use.
  memcpy(data, pages.data, pages.capacity);
  free(pages.data);
  pages.data = data;
  pages.capacity = capacity;
  pages.onHeap = false;
  return true;
}

}  // namespace

bool HostPagesReserve(HostPages& pages, size_t bytes) {
  if (bytes <= pages.capacity)
    return true;
  if (pages.data == nullptr && bytes <= kHostPagesOnHeap) {
    pages.data = malloc(kHostPagesOnHeap);
    if (pages.data == nullptr)
      return false;
    pages.capacity = kHostPagesOnHeap;
    pages.onHeap = true;
    return true;
  }
  // Doubling keeps the number of remaps logarithmic in the final size.
  static const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t capacity = std::max(bytes, 2 * pages.capacity);
  // With 4096-byte pages, asking for 4097 after the heap block gives max(4097, 8192), already two
  // whole pages; a first request of 5000 is rounded up to 8192.
  capacity = (capacity + kPage - 1) / kPage * kPage;
  if (pages.onHeap)
    return LeaveHeap(pages, capacity);
  void* data = pages.data == nullptr ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                     : mremap(pages.data, pages.capacity, capacity, MREMAP_MAYMOVE);
  if (data == MAP_FAILED)
    return false;
  pages.data = data;
  pages.capacity = capacity;
  return true;
}
