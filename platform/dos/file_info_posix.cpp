#include "platform/dos/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

#include <array>
#include <bit>
#include <cstring>

#include "platform/dos/find.h"

namespace {

struct TypeRule {
  mode_t type;
  uint8_t attributes;
};

constexpr std::array<TypeRule, 6> kTypeRules = {{
    {S_IFDIR, kAttrDirectory},
    {S_IFREG, kAttrArchive},
    {S_IFIFO, kAttrSystem},
    {S_IFSOCK, kAttrSystem},
    {S_IFCHR, kAttrSystem},
    {S_IFBLK, kAttrSystem},
}};

uint8_t TypeAttributes(mode_t mode) {
  for (const TypeRule& rule : kTypeRules)
    if ((mode & S_IFMT) == rule.type)
      return rule.attributes;
  return kAttrSystem;
}

}  // namespace

// DOS dates run from 1980 to 2107; other times are held at those ends.
void DosPackTime(time_t when, uint16_t* time, uint16_t* date) {
  tm t = {};
  localtime_r(&when, &t);
  int year = t.tm_year + 1900;
  if (year < 1980) {
    *date = 1 << 5 | 1;
    *time = 0;
    return;
  }
  if (year > 2107) {
    *date = 127 << 9 | 12 << 5 | 31;
    *time = 23 << 11 | 59 << 5 | 29;
    return;
  }
  *date = static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  *time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

time_t DosUnpackTime(uint16_t time, uint16_t date) {
  tm t = {};
  t.tm_year = 80 + (date >> 9);
  t.tm_mon = ((date >> 5) & 0x0F) - 1;
  t.tm_mday = date & 0x1F;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 0x3F;
  t.tm_sec = (time & 0x1F) * 2;
  t.tm_isdst = -1;
  return mktime(&t);
}

bool DosHostFileStatus(int directory, const char* path, std::string_view hostName,
                       DosFileStatus* status) {
  struct statx st;
  *status = DosFileStatus{};
  constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
  if (statx(directory, path, 0, kWanted, &st) != 0) {
    if (statx(directory, path, AT_SYMLINK_NOFOLLOW, kWanted, &st) != 0)
      return false;
    status->attributes = kAttrSystem;  // a link to nothing
  } else {
    status->attributes = TypeAttributes(st.stx_mode);
    if (S_ISREG(st.stx_mode)) {
      if ((st.stx_mode & S_IWUSR) == 0)
        status->attributes |= kAttrReadOnly;
      status->size = st.stx_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.stx_size);
    }
  }
  if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..")
    status->attributes |= kAttrHidden;
  status->modified = st.stx_mtime.tv_sec;
  return true;
}

namespace {

// The identity is 20 bits of a hash of the entry and 44 of the directory's time
// in units of 1.024 microseconds, which hold 208 days; times are compared
// modulo that.
constexpr int kTimeBits = 44;
constexpr uint64_t kTimeMask = (uint64_t{1} << kTimeBits) - 1;

uint64_t Ticks(uint64_t nanoseconds) {
  return nanoseconds >> 10 & kTimeMask;
}

// Word by word: listing a directory of a million files finds a million
// entries, each with its identity.
uint64_t EntryHash(uint64_t device, uint64_t inode, std::string_view hostName) {
  constexpr uint64_t kOdd = 0x9E3779B97F4A7C15u;
  uint64_t h = device * kOdd ^ inode;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= hostName.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    memcpy(&word, hostName.data() + i, sizeof word);
    h = std::rotl((h ^ word) * kOdd, 29);
  }
  uint64_t tail = 0;  // at most 7 bytes, the length above them
  if (i < hostName.size())
    memcpy(&tail, hostName.data() + i, hostName.size() - i);
  h = (h ^ tail ^ uint64_t{hostName.size() & 0xFF} << 56) * kOdd;
  h = (h ^ h >> 32) * kOdd;
  return (h ^ h >> 29) & ((uint64_t{1} << (64 - kTimeBits)) - 1);
}

}  // namespace

uint64_t DosListedIdentity(uint64_t device, uint64_t inode, std::string_view hostName,
                           const timespec& directoryModified) {
  uint64_t when =
      static_cast<uint64_t>(directoryModified.tv_sec) * 1000000000u + directoryModified.tv_nsec;
  uint64_t identity = EntryHash(device, inode, hostName) << kTimeBits | Ticks(when);
  return identity == 0 ? 1 : identity;
}

bool DosIdentityHolds(uint64_t identity, uint64_t device, uint64_t inode, std::string_view hostName,
                      uint64_t born) {
  if (identity >> kTimeBits != EntryHash(device, inode, hostName))
    return false;
  // Born after the directory's time (modulo the time field: no later than
  // half of it) is a file the listing never saw.
  uint64_t since = (Ticks(born) - (identity & kTimeMask)) & kTimeMask;
  return born == 0 || since == 0 || since > kTimeMask / 2;
}

bool DosHostFileInfo(const std::string& hostPath, std::string_view hostName, DosFileInfo* info) {
  DosFileStatus status;
  *info = DosFileInfo{};
  if (!DosHostFileStatus(AT_FDCWD, hostPath.c_str(), hostName, &status))
    return false;
  info->attributes = status.attributes;
  info->size = status.size;
  DosPackTime(status.modified, &info->time, &info->date);
  return true;
}

bool DosHostReadOnly(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}
