// A window onto an open file: the few blocks of it that the screen needs,
// read on demand and kept in a small cache, so a file of any size opens and
// moves as fast as a small one. Offsets are 0-based bytes; a file is at most
// the 4 GB that a DOS seek can address.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"

constexpr uint32_t kWindowBlockBytes = 32768;
constexpr int kWindowBlocks = 16;

struct WindowBlock {
  uint32_t start = 0;
  uint32_t length = 0;
  uint64_t lastUse = 0;  // 0: the slot holds nothing
  std::vector<uint8_t> bytes;
};

struct FileWindow {
  DosHandle handle = 0;
  bool open = false;
  uint32_t size = 0;
  // The first read error met; the bytes it hid read as end of file.
  DosError readError = kDosOk;
  uint64_t useClock = 0;
  std::array<WindowBlock, kWindowBlocks> blocks;
};

DosError WindowOpen(FileWindow& window, std::string_view path);
void WindowClose(FileWindow& window);
// The byte at offset (offset < size); 0 when it could not be read.
uint8_t WindowByte(FileWindow& window, uint32_t offset);
// Up to `count` bytes from offset, as many as the block holding offset has
// from there on (at least 1 while offset < size): the caller loops.
std::string_view WindowSpan(FileWindow& window, uint32_t offset, uint32_t count);
