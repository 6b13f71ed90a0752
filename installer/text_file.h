// Text files over DOS handles, as INSTALL reads and writes AUTOEXEC files.
//
// A line ends at CR LF (a lone CR or a lone LF ends it too, so files written
// by other systems read line by line); reading stops at the physical end of
// the file or at the first end-of-file mark (byte 26), whichever comes first.
// A line longer than 255 characters is cut to its first 255 and the rest of
// it is skipped. Results are DOS error codes; a short write is kWriteError.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "library/support/text.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"

struct TextReader {
  DosHandle handle = 0;
  std::array<uint8_t, 512> buffer{};
  uint16_t filled = 0;
  uint16_t next = 0;
  bool ended = false;  // physical end or end-of-file mark reached
};

// Reads the next line into line; *gotLine is false at the end of the text.
DosError readTextLine(TextReader& reader, LongText& line, bool* gotLine);
// Writes the characters as they are.
DosError writeText(DosHandle handle, std::string_view text);
// Writes the characters followed by CR LF.
DosError writeTextLine(DosHandle handle, std::string_view text);
