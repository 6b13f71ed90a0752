// What the DOS side sees of a host file (internal to platform/dos).
//
// Attributes: directory 0x10 (never read-only or archive); archive 0x20 for a
// regular file, read-only 0x01 when its mode gives the owner no write
// permission (by the mode bits alone, so root is refused too); system 0x04
// for sockets, fifos, devices and broken links; hidden 0x02 for names that
// start with a dot. Links are followed.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>

struct DosFileInfo {
  uint8_t attributes = 0;
  uint16_t time = 0;  // packed DOS time of the last change
  uint16_t date = 0;  // packed DOS date
  uint32_t size = 0;  // bytes, held at 0xFFFFFFFF beyond; 0 for directories
};

// The same before its time is packed.
struct DosFileStatus {
  uint8_t attributes = 0;
  uint32_t size = 0;
  time_t modified = 0;
};

// Fills *status for the host file at `path`, relative to the open directory
// `directory` (AT_FDCWD for the working directory), whose name is hostName;
// false when it does not exist at all. Safe in any thread.
bool DosHostFileStatus(int directory, const char* path, std::string_view hostName,
                       DosFileStatus* status);
// What tells one listed host file from another: the device and inode of its
// directory entry (a link is itself, not what it leads to), its host name,
// and the directory's modification time when it was listed. A file replaced
// under its name, or a name given to another file, differs; one written to
// does not. Never 0. The listing needs no status call: the directory gives
// device and inode, and every name it held was born no later than its time
// (adding a name sets it, from the same clock that stamps a birth).
uint64_t DosListedIdentity(uint64_t device, uint64_t inode, std::string_view hostName,
                           const timespec& directoryModified);
// True when the entry of that device, inode and host name, born at `born`
// (nanoseconds, 0 where the host keeps no birth time), is the one `identity`
// was listed from. A file made anew may get the inode of one just removed:
// one born after the directory's time at the listing is another file.
bool DosIdentityHolds(uint64_t identity, uint64_t device, uint64_t inode, std::string_view hostName,
                      uint64_t born);
// A host time as DOS packs it, in local time.
void DosPackTime(time_t when, uint16_t* time, uint16_t* date);
// A packed DOS date and time as a host time, read as local time.
time_t DosUnpackTime(uint16_t time, uint16_t date);
// Fills *info for the host file at hostPath whose name is hostName (the name
// decides "hidden"); false when it does not exist at all.
bool DosHostFileInfo(const std::string& hostPath, std::string_view hostName, DosFileInfo* info);
// True when the host file is a regular file DOS sees as read-only.
bool DosHostReadOnly(const std::string& hostPath);
