/*
 * Answers disk reads and ejects from the session's shared drive state: an eject sets the drive's
 * bit, and a later read finds that bit and reports not ready before it tries the host directory.
 */
#include "platform/dos/disk.h"

#include <dirent.h>

#include <cstring>
#include <string>

#include "platform/dos/session_internal.h"
#include "platform/dos/session_shared.h"

DosError DosAbsoluteDiskRead(uint8_t drive, uint32_t, uint16_t count, void* buffer) {
  DosSettleStartDirectory();
  std::string root;
  if (drive >= kDriveCount)
    return kDosInvalidDrive;
  {
    // The root is copied out within this block, so the directory is opened after the lock's scope
    // has ended.
    SessionLock lock;
    if (DosDriveIsMapped(DosShared(), drive))
      root = DosShared().drives[drive].hostRoot;
    if (!root.empty() && (DosShared().ejectedDrives >> drive & 1) != 0)
      return kCriticalDriveNotReady;
  }
  if (root.empty())
    return kDosInvalidDrive;
  DIR* dir = opendir(root.c_str());
  if (dir == nullptr)
    return kCriticalDriveNotReady;
  closedir(dir);
  // The caller's buffer must hold count times 512 bytes.
  memset(buffer, 0, size_t{count} * 512);
  return kDosOk;
}

DosError DosEjectDisk(uint8_t drive) {
  DosSettleStartDirectory();
  if (drive >= kDriveCount)
    return kDosInvalidDrive;
  SessionLock lock;
  SharedSession& session = DosShared();
  if (!DosDriveIsMapped(session, drive))
    return kDosInvalidDrive;
  session.ejectedDrives |= uint32_t{1} << drive;
  return kDosOk;
}
