// Memory of its own for one large array (internal to platform/dos): pages
// mapped for it alone, grown in place (the host moves pages, not bytes, so a
// growing array never needs its old and new copies at once) and given back
// to the host when the owner is destroyed, so a large directory's table
// leaves no heap behind it. An array that starts no larger than
// kHostPagesOnHeap starts on the heap: a mapping of its own would cost two
// calls and a fresh page for a few hundred bytes. It moves to pages of its
// own once it grows past that.
#pragma once

#include <cstddef>

constexpr size_t kHostPagesOnHeap = 4096;

struct HostPages {
  void* data = nullptr;
  size_t capacity = 0;  // bytes mapped; pages are only resident once written
  bool onHeap = false;

  HostPages() = default;
  HostPages(const HostPages&) = delete;
  HostPages& operator=(const HostPages&) = delete;
  ~HostPages();
};

// Makes room for at least `bytes`, keeping the contents (data may move);
// false when the host has no memory left, the pages then unchanged.
bool HostPagesReserve(HostPages& pages, size_t bytes);
