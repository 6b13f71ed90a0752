// Find first / find next (functions 4Eh and 4Fh) with DOS's rules: the
// attribute mask adds hidden (0x02), system (0x04) and directory (0x10)
// entries to the normal ones; "." and ".." come first in every directory but a
// root; the rest follow in a stable order, by DOS name; wildcards match per
// 8-character name and 3-character extension field.
//
// Find first gives kDosNoMoreFiles when the directory exists but nothing
// matches (a pattern with a character DOS forbids matches nothing), and
// kDosPathNotFound, kDosInvalidDrive or kCriticalDriveNotReady when the
// directory cannot be reached; find next gives kDosNoMoreFiles at the end.
// The names are those of the directory when find first ran; attributes, size
// and time are read after find first, ahead of find next, and read again
// after any change the session's programs make to files through the
// platform. The record's
// reserved bytes name a search of this process; up to 64 unfinished searches
// are kept, the oldest dropped first. The volume label is never returned.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/errors.h"

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

#pragma pack(push, 1)
// The disk transfer area of a search, as DOS lays it out (43 bytes).
struct DosFindRecord {
  uint8_t reserved[21];  // the platform's search state
  uint8_t attribute;
  uint16_t time;  // packed DOS time
  uint16_t date;  // packed DOS date
  uint32_t size;
  char name[13];  // 8.3 name, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(DosFindRecord) == 43);

DosError DosFindFirst(std::string_view pattern, uint8_t attributeMask, DosFindRecord* record);
DosError DosFindNext(DosFindRecord* record);

// The identity of the host file the last call found (file_info.h's: its
// device, inode, birth time and host name), kept in the record's reserved
// bytes; 0 for
// "." and "..". A program that acts later on a name it listed checks it with
// DosPathIdentity, so it never acts on another file the name has come to mean.
uint64_t DosFoundIdentity(const DosFindRecord& record);
// The identity of the file or directory a DOS path names now; an error (2,
// 3...) when it names none.
DosError DosPathIdentity(std::string_view path, uint64_t* identity);
