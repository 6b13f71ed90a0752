// Drives and directories of the session. Paths are DOS paths: drive letter and
// colon optional, backslashes, 8.3 names or aliases, case-insensitive; a DOS
// path over 64 characters is refused with kDosPathNotFound.
//
// Drive letters map to host directories (ZARN_DRIVES, "A=/srv/disk;C=/home/me";
// without it C: is $HOME and Z: is /). An unmapped drive is kDosInvalidDrive; a
// mapped drive whose host directory is gone is kCriticalDriveNotReady. The
// current drive and each drive's current directory belong to the session;
// every process keeps its host working directory at the host form of the
// current directory. Names made from the DOS side are made in lower case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

// Function 19h: current drive, 0 = A.
uint8_t DosGetCurrentDrive();
// Function 0Eh: selects drive (0 = A); returns the number of drive letters (26).
// An unmapped drive leaves the current drive unchanged.
uint8_t DosSelectDrive(uint8_t drive);
// Function 47h: current directory of drive (0 = default, 1 = A) without the
// drive and the leading backslash ("" at the root, "DOS\UTIL" below it).
DosError DosGetCurrentDirectory(uint8_t drive, std::string* path);
// Function 3Bh.
DosError DosChangeDirectory(std::string_view path);
// Function 39h: the host directory is created in lower case.
DosError DosMakeDirectory(std::string_view path);
// Function 3Ah.
DosError DosRemoveDirectory(std::string_view path);
// Function 36h: free bytes of drive (0 = default, 1 = A) as its host file
// system reports them to an unprivileged user.
DosError DosGetDiskFree(uint8_t drive, uint64_t* freeBytes);
// True when the letter is mapped to a host directory.
bool DosDriveMapped(char letter);
// As SUBST does: maps the unmapped letter (either case) to the host directory
// of the existing DOS directory dosPath, whose root it becomes (and its
// current directory). kDosInvalidDrive when the letter is no letter or is
// mapped already, kDosPathNotFound when dosPath names no directory; a path on
// a drive that cannot be reached gives that drive's error.
DosError DosSubstDrive(char letter, std::string_view dosPath);
// Host path of a DOS path (for handing to host programs); empty when it
// cannot be resolved. Names that do not exist yet are mapped in lower case.
std::string DosHostPath(std::string_view dosPath);
// DosPathOfHostMapping that never names the directory through A: or B:,
// the drives a diskette is taken out of ("" when no letter is left).
std::string DosFixedPathOfHost(const std::string& hostDirectory);
// DOS path of a host path when it lies on a mapped drive; empty otherwise.
std::string DosPathOfHost(std::string_view hostPath);
// DosPathOfHost of each of many paths at once (a PATH's entries): the
// directories they share on the way are looked at once.
std::vector<std::string> DosPathsOfHost(const std::vector<std::string>& hostPaths);
// Brings this process's host working directory to the session's current
// directory (after a child may have changed it, before starting a host
// program). The services of this header do it themselves.
void DosSyncHostDirectory();
