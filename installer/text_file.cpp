/*
 * Reads text line by line and writes text in full or reports an error. readTextLine collects bytes
 * from nextByte, which refills the reader's buffer when it is used up; skipLineFeed works on the
 * same buffer and position, so a CR and its LF may come from two different reads.
 */
#include "installer/text_file.h"

#include "library/config/config_transfer.h"

namespace {

constexpr uint8_t kEndOfFileMark = 26;

// The next byte, or false at the end of the text.
DosError nextByte(TextReader& r, uint8_t* byte, bool* got) {
  *got = false;
  if (r.ended)
    return kDosOk;
  if (r.next == r.filled) {
    uint16_t done = 0;
    if (DosError e = DosReadFile(r.handle, r.buffer.data(), r.buffer.size(), &done))
      return e;
    r.filled = done;
    r.next = 0;
    if (done == 0) {
      r.ended = true;
      return kDosOk;
    }
  }
  uint8_t b = r.buffer[r.next++];
  // The mark ends the text even when more bytes follow it.
  if (b == kEndOfFileMark) {
    r.ended = true;
    return kDosOk;
  }
  *byte = b;
  *got = true;
  return kDosOk;
}

// After a CR, a directly following LF belongs to the same line end.
DosError skipLineFeed(TextReader& r) {
  if (r.ended)
    return kDosOk;
  if (r.next == r.filled) {
    uint8_t b = 0;
    bool got = false;
    if (DosError e = nextByte(r, &b, &got))
      return e;
    // This byte opens the next line and is put back. nextByte has just refilled the buffer, so
    // next is 1 and can step back.
    if (got && b != '\n')
      --r.next;
    return kDosOk;
  }
  if (r.buffer[r.next] == '\n')
    ++r.next;
  return kDosOk;
}

}  // namespace

DosError readTextLine(TextReader& reader, LongText& line, bool* gotLine) {
  line.clear();
  *gotLine = false;
  for (;;) {
    uint8_t b = 0;
    bool got = false;
    if (DosError e = nextByte(reader, &b, &got))
      return e;
    // A last line without a line end still counts, as its first byte has set gotLine.
    if (!got)
      return kDosOk;
    *gotLine = true;
    if (b == '\n')
      return kDosOk;
    if (b == '\r')
      return skipLineFeed(reader);
    line += static_cast<char>(b);
  }
}

DosError writeText(DosHandle handle, std::string_view text) {
  while (!text.empty()) {
    // The count must fit 16 bits: 70000 bytes go out as 65520 and then 4480.
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFF0));
    uint16_t done = 0;
    if (DosError e = DosWriteFile(handle, text.data(), count, &done))
      return e;
    // A DOS write can succeed and still be short, as on a full disk.
    if (done != count)
      return kWriteError;
    text.remove_prefix(count);
  }
  return kDosOk;
}

DosError writeTextLine(DosHandle handle, std::string_view text) {
  if (DosError e = writeText(handle, text))
    return e;
  return writeText(handle, "\r\n");
}
