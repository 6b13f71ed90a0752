// DOS paths resolved against the session's drives (internal to platform/dos).
//
// A DOS path has an optional drive ("C:"), then '\' or '/' separated
// components, relative to the drive's current directory unless it starts
// with a separator. "." stays, ".." goes up (refused at the root), empty
// components are skipped. Each component is looked up as DosFindEntry does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

struct DosPathParts {
  int drive = 0;  // 0 = A
  std::string hostRoot;
  // Components below the root: DOS names and host names, index for index.
  std::vector<std::string> dos;
  std::vector<std::string> host;
  // True when the last component does not exist yet (only with
  // DosLastMayBeNew); its names are then the canonical DOS name and the
  // lower-case host name it would be created under.
  bool lastIsNew = false;
};

enum class DosResolve { kExisting, kLastMayBeNew };

// kDosInvalidDrive for an unmapped drive, kCriticalDriveNotReady when the
// drive's host directory is gone, kDosPathNotFound for a missing or
// non-directory component on the way, for ".." at the root and when the
// directories of the path would be longer than 64 characters as a DOS path,
// kDosFileNotFound for a missing last component (kExisting), kDosPathNotFound
// for a new last component that is no valid DOS name and kDosAccessDenied for
// one that is the alias of a deleted file (kLastMayBeNew).
// With `reached`, a successful resolution also gives a look at the host path
// of the parts (directory_table.h): the one it took on its way when that is
// the same directory, so a caller going on into the directory asks its
// status no second time.
struct DirectoryLook;
DosError DosResolvePath(std::string_view path, DosResolve mode, DosPathParts* parts,
                        DirectoryLook* reached = nullptr);

// "C:\DIR\NAME" and the host path of the parts (their first `count`
// components; all by default).
std::string DosPathText(const DosPathParts& parts, size_t count = SIZE_MAX);
std::string HostPathText(const DosPathParts& parts, size_t count = SIZE_MAX);
// Host path of a root and a '/'-separated relative path.
std::string JoinHostPath(const std::string& root, const std::string& relative);

// The DOS path of a host directory, giving it a drive letter of its own (the
// first free one from D:, as SUBST would) when no drive can name it; empty
// when every letter is taken.
std::string DosPathOfHostMapping(const std::string& hostDirectory);
