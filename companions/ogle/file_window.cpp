/*
 * Serves bytes of an open file from a small cache of 32 KB blocks, filling one by a seek and reads
 * when the offset asked for is not in it. WindowByte goes through WindowSpan, which gets its block
 * from blockHolding; the size taken when the file is opened bounds them all. A failed read leaves
 * a short block and puts the error in the window, not in a return value.
 */
#include "companions/ogle/file_window.h"

#include <algorithm>

namespace {

WindowBlock* blockHolding(FileWindow& window, uint32_t offset) {
  uint32_t start = offset - offset % kWindowBlockBytes;
  WindowBlock* victim = &window.blocks[0];
  for (WindowBlock& block : window.blocks) {
    // An unused slot also has start 0, so without the lastUse test the first request for block 0
    // would match an empty slot.
    if (block.lastUse != 0 && block.start == start) {
      block.lastUse = ++window.useClock;
      return &block;
    }
    if (block.lastUse < victim->lastUse)
      victim = &block;
  }
  victim->bytes.resize(kWindowBlockBytes);
  victim->start = start;
  victim->length = 0;
  victim->lastUse = ++window.useClock;
  uint32_t position = 0;
  DosError error =
      DosSeekFile(window.handle, static_cast<int32_t>(start), DosSeekOrigin::kStart, &position);
  uint32_t wanted = std::min(kWindowBlockBytes, window.size - start);
  while (error == kDosOk && victim->length < wanted) {
    uint16_t done = 0;
    uint16_t ask = static_cast<uint16_t>(std::min<uint32_t>(wanted - victim->length, 0xFFF0));
    error = DosReadFile(window.handle, victim->bytes.data() + victim->length, ask, &done);
    if (done == 0)
      break;
    victim->length += done;
  }
  if (error != kDosOk && window.readError == kDosOk)
    window.readError = error;
  return victim;
}

}  // namespace

DosError WindowOpen(FileWindow& window, std::string_view path) {
  window = FileWindow{};
  DosError error = DosOpenFile(path, DosOpenMode::kRead, &window.handle);
  if (error != kDosOk)
    return error;
  error = DosSeekFile(window.handle, 0, DosSeekOrigin::kEnd, &window.size);
  if (error != kDosOk) {
    DosCloseFile(window.handle);
    return error;
  }
  window.open = true;
  return kDosOk;
}

void WindowClose(FileWindow& window) {
  if (window.open)
    DosCloseFile(window.handle);
  window.open = false;
}

std::string_view WindowSpan(FileWindow& window, uint32_t offset, uint32_t count) {
  if (offset >= window.size || count == 0)
    return {};
  WindowBlock* block = blockHolding(window, offset);
  uint32_t inBlock = offset - block->start;
  if (inBlock >= block->length)
    return {};
  uint32_t n = std::min(count, block->length - inBlock);
  // The view points into the cache and ends when its block is refilled. The block just used is the
  // last to be picked for that, so a neighbour can be read meanwhile.
  return std::string_view(reinterpret_cast<const char*>(block->bytes.data()) + inBlock, n);
}

uint8_t WindowByte(FileWindow& window, uint32_t offset) {
  std::string_view span = WindowSpan(window, offset, 1);
  return span.empty() ? 0 : static_cast<uint8_t>(span[0]);
}
