// Absolute disk read (interrupt 25h): used to tell whether a drive holds a disk.
#pragma once

#include <cstdint>

#include "platform/dos/errors.h"

// Reads `count` sectors of 512 bytes from `sector` of drive (0 = A) into buffer.
// Succeeds when the drive is mapped, not ejected and its host directory can be read; the
// sectors read as zeros. kDosInvalidDrive for an unmapped drive,
// kCriticalDriveNotReady when its directory cannot be read.
DosError DosAbsoluteDiskRead(uint8_t drive, uint32_t sector, uint16_t count, void* buffer);
// Ejects the diskette of drive (0 = A): for the rest of the session the drive
// reads as not ready (kCriticalDriveNotReady), whatever its host directory
// holds. kDosInvalidDrive for an unmapped drive.
DosError DosEjectDisk(uint8_t drive);
