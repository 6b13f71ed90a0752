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
// The names are those of the directory when find first ran. A search reads
// no file's status unless it must: directory, hidden, system and archive come
// from the type the directory lists and the name, and only a link (followed)
// or an entry of unknown type is looked at. Size, time, date and the
// read-only bit are read only for a mask with kFindDetails (a flag of ours,
// no DOS attribute); without it they are 0. kFindDirectoriesOnly, another
// flag of ours, leaves out every entry that is no directory. What is read is read after find
// first, ahead of find next, and again after any change the session's
// programs make to files through the platform. The record's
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
// Added to a search's mask: fill in size, time, date and read-only.
constexpr uint8_t kFindDetails = 0x80;
// Added to a mask with kAttrDirectory: find the directories alone, so a
// program listing the directories of a million files skips the files without
// a call for each.
constexpr uint8_t kFindDirectoriesOnly = 0x40;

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

// The identity of the host file the last call found (file_info.h's
// DosListedIdentity: its directory entry's device and inode, its host name
// and when it was listed), kept in the record's reserved bytes; 0 for "." and
// "..". A program that acts later on a name it listed checks it with
// DosPathHasIdentity, so it never acts on another file the name has come to
// mean.
uint64_t DosFoundIdentity(const DosFindRecord& record);
// True when the DOS path names the very entry the identity was found as: the
// same directory entry, not made anew since it was listed (that takes one
// status call with the birth time).
bool DosPathHasIdentity(std::string_view path, uint64_t identity);
