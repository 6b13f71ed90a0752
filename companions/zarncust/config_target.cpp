/*
 * Locates the configuration block in memory or in a program file, and otherwise returns a refusal
 * text that ends in kUnchanged. findLiveBlock parses the address, checks that the whole block fits
 * in allocated memory, and only then looks at the marker bytes. readDiskBlock counts the markers
 * in the file first and, when there is exactly one, reads the block around it into a copy. A
 * caller tests block or found before using the result, since the refusal text is filled in just
 * when they are unset.
 */
#include "companions/zarncust/config_target.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "library/config/config_transfer.h"
#include "platform/dos/files.h"
#include "platform/dos/memory.h"

namespace {

// The 640 KB boundary, the first linear address past conventional memory.
constexpr uint32_t kConventionalEnd = 0xA0000;
constexpr std::string_view kUnchanged = "; nothing was changed.";

// Compares 11 bytes: the length byte, 10, and then the ten characters of the text.
bool markerAt(const uint8_t* bytes) {
  return bytes[0] == kConfigMarkerText.size() &&
         std::memcmp(bytes + 1, kConfigMarkerText.data(), kConfigMarkerText.size()) == 0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

LongText refuse(const LongText& what) {
  return LongText(what) + kUnchanged;
}

// True when linear bytes [first, first + count) lie inside one allocated block.
bool insideOneBlock(uint32_t first, uint32_t count) {
  // This test also keeps first / 16 within 16 bits for the lookup below: at most 0xA000.
  if (first + count > kConventionalEnd)
    return false;
  uint16_t block = 0, paragraphs = 0;
  if (DosFindBlockHolding(static_cast<uint16_t>(first / 16), &block, &paragraphs) != kDosOk)
    return false;
  // The end is exclusive, so a range that stops exactly at it still fits.
  uint32_t end = (uint32_t{block} + paragraphs) * 16;
  return first + count <= end;
}

LongText dosErrorText(std::string_view fileName, DosError e) {
  return refuse(LongText(fileName) + " could not be read (DOS error " + std::to_string(e) + ")");
}

}  // namespace

bool parseMarkerAddress(std::string_view argument, uint16_t* segment, uint16_t* offset) {
  if (argument.size() != 8)
    return false;
  uint32_t value = 0;
  for (char c : argument) {
    int digit = hexDigit(c);
    if (digit < 0)
      return false;
    // Each digit pushes the earlier ones up four bits, so "0061005A" gives 0x0061005A: segment
    // 0x0061, offset 0x005A.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  *segment = static_cast<uint16_t>(value >> 16);
  *offset = static_cast<uint16_t>(value & 0xFFFF);
  return true;
}

LiveBlock findLiveBlock(std::string_view argument) {
  LiveBlock live;
  uint16_t segment = 0, offset = 0;
  if (!parseMarkerAddress(argument, &segment, &offset)) {
    live.refusal = refuse(LongText("Not an address of 8 hexadecimal digits: ") + argument);
    return live;
  }
  uint32_t marker = uint32_t{segment} * 16 + offset;
  // The comparison has to come first: the subtraction is unsigned and would wrap for an address
  // such as 0000:0010, which is 16 and less than the 90 bytes before the marker.
  if (marker < kConfigMarkerOffset ||
      !insideOneBlock(marker - kConfigMarkerOffset, sizeof(ConfigBlock))) {
    live.refusal = refuse(LongText("No program's memory holds a block at ") + argument);
    return live;
  }
  uint32_t first = marker - kConfigMarkerOffset;
  // The start is split anew into segment and remainder, so the caller's way of writing the address
  // does not matter. 0061:005A is linear 0x66A, less 90 is 0x610, hence segment 0x61 and remainder
  // 0.
  uint8_t* bytes = DosSegmentAddress(static_cast<uint16_t>(first / 16)) + first % 16;
  if (!markerAt(bytes + kConfigMarkerOffset)) {
    live.refusal = refuse(LongText("No configuration block at ") + argument);
    return live;
  }
  live.block = reinterpret_cast<ConfigBlock*>(bytes);
  return live;
}

DiskBlock readDiskBlock(std::string_view fileName) {
  DiskBlock disk;
  int count = 0;
  int32_t behindMarker = 0;
  if (DosError e = findConfigMarkers(fileName, kConfigMarkerText, &count, &behindMarker)) {
    disk.refusal = dosErrorText(fileName, e);
    return disk;
  }
  if (count != 1) {
    disk.refusal = refuse(LongText(fileName) + (count == 0 ? " holds no configuration block"
                                                           : " holds more than one configuration"
                                                             " block"));
    return disk;
  }
  constexpr int32_t kBeforeTransfer = offsetof(ConfigBlock, blockOffset);
  DosHandle handle = 0;
  // Too few bytes before the marker would make the seek position negative. Such a file is not
  // opened and shares the short read's error.
  DosError e = behindMarker < kBeforeTransfer ? kReadError
                                              : DosOpenFile(fileName, DosOpenMode::kRead, &handle);
  if (e == kDosOk) {
    uint32_t reached = 0;
    uint16_t done = 0;
    e = DosSeekFile(handle, behindMarker - kBeforeTransfer, DosSeekOrigin::kStart, &reached);
    if (e == kDosOk)
      e = DosReadFile(handle, &disk.block, sizeof disk.block, &done);
    if (e == kDosOk && done != sizeof disk.block)
      e = kReadError;
    // The handle is closed after a failed seek or read too, and the earlier error wins over one
    // from closing.
    DosError closed = DosCloseFile(handle);
    if (e == kDosOk)
      e = closed;
  }
  if (e != kDosOk) {
    disk.refusal = e == kReadError
                       ? refuse(LongText(fileName) + " holds no whole configuration block")
                       : dosErrorText(fileName, e);
    return disk;
  }
  disk.found = true;
  disk.blockOffset = behindMarker;
  return disk;
}
