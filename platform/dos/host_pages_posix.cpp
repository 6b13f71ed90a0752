#include "platform/dos/host_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

HostPages::~HostPages() {
  if (data != nullptr)
    munmap(data, capacity);
}

bool HostPagesReserve(HostPages& pages, size_t bytes) {
  if (bytes <= pages.capacity)
    return true;
  // Doubling keeps the number of remaps logarithmic in the final size.
  static const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t capacity = std::max(bytes, 2 * pages.capacity);
  capacity = (capacity + kPage - 1) / kPage * kPage;
  void* data = pages.data == nullptr ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                     : mremap(pages.data, pages.capacity, capacity, MREMAP_MAYMOVE);
  if (data == MAP_FAILED)
    return false;
  pages.data = data;
  pages.capacity = capacity;
  return true;
}
