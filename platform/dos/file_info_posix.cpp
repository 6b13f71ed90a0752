#include "platform/dos/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

#include <array>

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
  constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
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
  status->device = makedev(st.stx_dev_major, st.stx_dev_minor);
  status->inode = st.stx_ino;
  // A file made anew may get the inode of one just removed; its birth time
  // tells them apart where the file system keeps one.
  if ((st.stx_mask & STATX_BTIME) != 0)
    status->born = static_cast<uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
  return true;
}

uint64_t DosHostFileIdentity(const DosFileStatus& status, std::string_view hostName) {
  uint64_t h = 14695981039346656037u;  // FNV-1a over the three
  auto add = [&h](const void* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
      h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211u;
  };
  add(&status.device, sizeof status.device);
  add(&status.inode, sizeof status.inode);
  add(&status.born, sizeof status.born);
  add(hostName.data(), hostName.size());
  return h == 0 ? 1 : h;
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
