#include "platform/dos/disk.h"

#include <dirent.h>

#include <cstring>
#include <string>

#include "platform/dos/session_shared.h"

DosError DosAbsoluteDiskRead(uint8_t drive, uint32_t, uint16_t count, void* buffer) {
  std::string root;
  if (drive >= kDriveCount)
    return kDosInvalidDrive;
  {
    SessionLock lock;
    root = DosShared().drives[drive].hostRoot;
  }
  if (root.empty())
    return kDosInvalidDrive;
  DIR* dir = opendir(root.c_str());
  if (dir == nullptr)
    return kCriticalDriveNotReady;
  closedir(dir);
  memset(buffer, 0, size_t{count} * 512);
  return kDosOk;
}
