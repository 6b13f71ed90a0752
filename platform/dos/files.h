// Files by DOS name and by handle. Deleting, renaming or writing a read-only
// file fails with kDosAccessDenied, as on DOS.
//
// Handles belong to the process: 20 of them, 0-2 the standard streams, 3 and
// 4 the null device; a path naming a device (devices.h) opens that device and
// cannot be deleted or renamed (kDosAccessDenied); host descriptors behind them
// are not inherited by children. Files created from the DOS side get lower-case
// host names. Writing 0 bytes sets the end of the file at the current
// position. Renaming works within one drive (kDosNotSameDevice across drives)
// and never onto an existing name (kDosAccessDenied).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/errors.h"

using DosHandle = uint16_t;

enum class DosOpenMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class DosSeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

DosError DosDeleteFile(std::string_view path);                                                // 41h
DosError DosRenameFile(std::string_view from, std::string_view to);                           // 56h
DosError DosCreateFile(std::string_view path, uint8_t attributes, DosHandle* handle);         // 3Ch
DosError DosOpenFile(std::string_view path, DosOpenMode mode, DosHandle* handle);             // 3Dh
DosError DosCloseFile(DosHandle handle);                                                      // 3Eh
DosError DosReadFile(DosHandle handle, void* buffer, uint16_t count, uint16_t* done);         // 3Fh
DosError DosWriteFile(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done);  // 40h
DosError DosSeekFile(DosHandle handle, int32_t offset, DosSeekOrigin origin,
                     uint32_t* position);  // 42h
// Function 57h: the date and time of an open file, packed as directory
// entries hold them. A date and time set stay the file's when it is closed,
// whatever was written through the handle after; a device has the present.
DosError DosGetFileTime(DosHandle handle, uint16_t* time, uint16_t* date);  // 5700h
DosError DosSetFileTime(DosHandle handle, uint16_t time, uint16_t date);    // 5701h
// Function 5Ah: creates a new file of a unique name in `directory` (a DOS
// directory path, "" for the current one) and opens it; *path is its DOS path.
DosError DosCreateTempFile(std::string_view directory, std::string* path, DosHandle* handle);
// Puts file `from` in the place of `to` in one step, so `to` is either its old
// self, whole, or the new file, whole: never a file cut short. `to` need not
// exist; a link is followed and its target replaced; the new file takes the
// permissions of the old one. Within one drive; kDosAccessDenied when `to` is
// read-only or a directory.
DosError DosReplaceFile(std::string_view from, std::string_view to);
// Function 43h: attributes of a file or directory.
DosError DosGetFileAttributes(std::string_view path, uint8_t* attributes);
