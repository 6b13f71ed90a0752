#include "platform/dos/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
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
  struct stat st;
  *status = DosFileStatus{};
  if (fstatat(directory, path, &st, 0) != 0) {
    if (fstatat(directory, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    status->attributes = kAttrSystem;  // a link to nothing
  } else {
    status->attributes = TypeAttributes(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      if ((st.st_mode & S_IWUSR) == 0)
        status->attributes |= kAttrReadOnly;
      status->size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(st.st_size);
    }
  }
  if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..")
    status->attributes |= kAttrHidden;
  status->modified = st.st_mtime;
  return true;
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
