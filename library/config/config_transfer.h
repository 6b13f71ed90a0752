// Moving the configuration block between ZARN.EXE on disk and a program's
// copy of it (INSTALL's, the customizer's).
//
// The block is found by its marker, an 11-byte counted string (length byte
// 10 and "<<<INST>>>"), compared byte for byte; the occurrence nearest to the
// end of the file wins. The file is searched backwards in overlapping windows,
// so it is never held in memory as a whole. Reading and writing open the file
// for reading and writing (a read-only file fails with DOS error 5) and close it
// again; every file service is checked, and the first failure is returned as
// a DOS error code, or kReadError / kWriteError when a transfer moved fewer
// bytes than asked. readConfigBlock never changes the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/errors.h"

// DOS's read fault and write fault codes.
constexpr DosError kReadError = 30;
constexpr DosError kWriteError = 29;

// Reads blockSize bytes from behind the last marker into block and sets
// offset to the file position of the block's first byte (the marker's
// position + 11); without a marker, offset is 0 and block is unchanged.
DosError readConfigBlock(std::string_view fileName, std::string_view marker, void* block,
                         uint16_t blockSize, int32_t& offset);
// The same search, opening the file for reading only (a program file that is
// running may be read but not written): *count is the number of markers,
// counted up to 2 (a file fit to be written holds exactly one), *lastOffset
// the position behind the last one (0 without a marker).
DosError findConfigMarkers(std::string_view fileName, std::string_view marker, int* count,
                           int32_t* lastOffset);
// Writes blockSize bytes of block at offset; the file keeps its size.
DosError writeConfigBlock(std::string_view fileName, std::string_view marker, const void* block,
                          uint16_t blockSize, int32_t offset);
