#include "library/config/config_transfer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dos/files.h"

namespace {

// Large enough that a program file of megabytes takes a few thousand reads,
// small enough to stay a modest buffer.
constexpr uint32_t kWindowBytes = 4096;

struct MarkerSearch {
  DosHandle handle = 0;
  std::string_view marker;
  uint32_t stored = 0;  // the marker as stored: length byte and text
  std::array<uint8_t, kWindowBytes> window{};
};

bool matchesAt(const MarkerSearch& s, const uint8_t* bytes) {
  return bytes[0] == s.marker.size() &&
         std::memcmp(bytes + 1, s.marker.data(), s.marker.size()) == 0;
}

DosError readExactly(DosHandle handle, uint32_t position, void* buffer, uint16_t count) {
  uint32_t reached = 0;
  if (DosError e =
          DosSeekFile(handle, static_cast<int32_t>(position), DosSeekOrigin::kStart, &reached))
    return e;
  uint16_t done = 0;
  if (DosError e = DosReadFile(handle, buffer, count, &done))
    return e;
  return done == count ? kDosOk : kReadError;
}

// Visits the markers from the last one backwards, window by window from the
// end; consecutive windows overlap by one byte less than the marker, so every
// position is compared exactly once. The search ends when visit(position)
// returns true or the start of the file is reached.
template <typename Visit>
DosError searchMarkers(MarkerSearch& s, uint32_t fileSize, Visit visit) {
  if (fileSize < s.stored)
    return kDosOk;
  uint32_t windowEnd = fileSize;
  for (;;) {
    uint32_t windowStart = windowEnd > kWindowBytes ? windowEnd - kWindowBytes : 0;
    uint16_t length = static_cast<uint16_t>(windowEnd - windowStart);
    if (DosError e = readExactly(s.handle, windowStart, s.window.data(), length))
      return e;
    for (uint32_t p = windowEnd - s.stored + 1; p-- > windowStart;) {
      if (matchesAt(s, s.window.data() + (p - windowStart)) && visit(p))
        return kDosOk;
    }
    if (windowStart == 0)
      return kDosOk;
    windowEnd = windowStart + s.stored - 1;
  }
}

DosError openForSearch(MarkerSearch& s, std::string_view fileName, std::string_view marker,
                       DosOpenMode mode) {
  s.marker = marker;
  s.stored = static_cast<uint32_t>(marker.size()) + 1;
  return DosOpenFile(fileName, mode, &s.handle);
}

// Closes the file; an earlier failure is the one reported.
DosError closeAfter(DosHandle handle, DosError earlier) {
  DosError closed = DosCloseFile(handle);
  return earlier != kDosOk ? earlier : closed;
}

}  // namespace

DosError readConfigBlock(std::string_view fileName, std::string_view marker, void* block,
                         uint16_t blockSize, int32_t& offset) {
  MarkerSearch s;
  if (DosError e = openForSearch(s, fileName, marker, DosOpenMode::kReadWrite))
    return e;
  uint32_t fileSize = 0;
  DosError e = DosSeekFile(s.handle, 0, DosSeekOrigin::kEnd, &fileSize);
  bool found = false;
  uint32_t position = 0;
  if (e == kDosOk)
    e = searchMarkers(s, fileSize, [&](uint32_t p) {
      found = true;
      position = p;
      return true;
    });
  if (e == kDosOk && found)
    e = readExactly(s.handle, position + s.stored, block, blockSize);
  if (e == kDosOk)
    offset = found ? static_cast<int32_t>(position + s.stored) : 0;
  return closeAfter(s.handle, e);
}

DosError findConfigMarkers(std::string_view fileName, std::string_view marker, int* count,
                           int32_t* lastOffset) {
  *count = 0;
  *lastOffset = 0;
  MarkerSearch s;
  if (DosError e = openForSearch(s, fileName, marker, DosOpenMode::kRead))
    return e;
  uint32_t fileSize = 0;
  DosError e = DosSeekFile(s.handle, 0, DosSeekOrigin::kEnd, &fileSize);
  if (e == kDosOk)
    e = searchMarkers(s, fileSize, [&](uint32_t p) {
      if (++*count == 1)
        *lastOffset = static_cast<int32_t>(p + s.stored);
      return *count == 2;
    });
  return closeAfter(s.handle, e);
}

DosError writeConfigBlock(std::string_view fileName, std::string_view, const void* block,
                          uint16_t blockSize, int32_t offset) {
  DosHandle handle = 0;
  if (DosError e = DosOpenFile(fileName, DosOpenMode::kReadWrite, &handle))
    return e;
  uint32_t reached = 0;
  DosError e = DosSeekFile(handle, offset, DosSeekOrigin::kStart, &reached);
  uint16_t done = 0;
  if (e == kDosOk)
    e = DosWriteFile(handle, block, blockSize, &done);
  if (e == kDosOk && done != blockSize)
    e = kWriteError;
  return closeAfter(handle, e);
}
