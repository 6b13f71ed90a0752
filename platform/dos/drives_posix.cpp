// Drives and directories of the session: the drive table, the current drive
// and the current directory of each drive live in the shared record; each
// process follows them with its host working directory.
#include "platform/dos/drives.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/path_resolution.h"
#include "platform/dos/session_internal.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"
#include "platform/text/split.h"

namespace {

constexpr int kFirstSubstDrive = 3;  // D:

struct DriveState {
  uint32_t syncedGeneration = 0;
  bool synced = false;
};
DriveState driveState;
// The boot found the host working directory unreachable.
bool startedElsewhere = false;
// A boot's start directory on a drive, until its DOS names are found: they
// take a reading of every directory on the way, which a run that never asks
// for a DOS path of it does without.
struct StartDirectory {
  bool pending = false;
  int drive = 0;
  std::string relative;  // below the drive's root, '/'-separated
  std::string hostPath;
  // A program that moved a current directory since had found the names:
  // they are no longer this process's to give.
  uint32_t generation = 0;
};
StartDirectory startDirectory;

bool CopyText(char* target, size_t capacity, const std::string& text) {
  if (text.size() >= capacity)
    return false;
  memcpy(target, text.c_str(), text.size() + 1);
  return true;
}

// Maps drive d to the host directory `root`; false when it is too long.
bool MapDrive(SharedSession& session, int d, const std::string& root) {
  if (root.empty() || !CopyText(session.drives[d].hostRoot, kHostPathMax, root))
    return false;
  session.mappedDrives |= uint32_t{1} << d;
  return true;
}

// An absolute host path with ".", ".." and doubled slashes taken out.
std::string Normalised(std::string_view path) {
  std::string absolute;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
      return {};
    absolute = cwd;
    absolute += '/';
  }
  absolute += path;
  std::vector<std::string> parts;
  for (std::string& part : SplitText(absolute, "/")) {
    if (part == ".")
      continue;
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string out;
  for (const std::string& part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::string Resolved(const std::string& path) {
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) != nullptr)
    return real;
  return Normalised(path);
}

// What each directory met so far resolves to, for paths resolved one after
// another that share their first directories (a PATH's /usr, /usr/local):
// each is asked once whether it is a link. Good only while no link changes.
using KnownDirectories = std::map<std::string, std::string>;

// A link's target, or empty when `path` is no link; false when it names
// nothing.
bool LinkTarget(const std::string& path, std::string* target) {
  char buffer[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  target->assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  return n > 0 || errno == EINVAL;
}

// realpath, through `known`; false where realpath fails (a missing part, a
// loop of links), with nothing of the path learnt.
bool ResolveKnown(KnownDirectories& known, const std::string& path, int links, std::string* out) {
  std::string resolved;
  for (const std::string& part : SplitText(path, "/")) {
    if (part == "." || part.empty())
      continue;
    if (part == "..") {
      resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
      continue;
    }
    std::string next = resolved + "/" + part;
    auto found = known.find(next);
    if (found != known.end()) {
      resolved = found->second;
      continue;
    }
    std::string target;
    if (!LinkTarget(next, &target))
      return false;
    if (!target.empty()) {
      if (links >= 40)
        return false;
      std::string base = target[0] == '/' ? std::string() : resolved;
      if (!ResolveKnown(known, base + "/" + target, links + 1, &target))
        return false;
      next = target;
    }
    known.emplace(resolved + "/" + part, next);
    resolved = next;
  }
  *out = resolved.empty() ? "/" : resolved;
  return true;
}

std::string ResolvedKnown(KnownDirectories& known, const std::string& path) {
  std::string real;
  if (!path.empty() && path[0] == '/' && ResolveKnown(known, path, 0, &real))
    return real;
  return Resolved(path);
}

bool IsPathPrefix(const std::string& root, const std::string& path) {
  if (path.compare(0, root.size(), root) != 0)
    return false;
  return path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
}

// The drive whose root is the longest prefix of an absolute host path, and
// the rest of the path below it; -1 when no drive holds the path.
int DriveHolding(const SharedSession& session, const std::string& path, std::string* relative) {
  int best = -1;
  size_t bestLength = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!DosDriveIsMapped(session, d))
      continue;
    std::string root = session.drives[d].hostRoot;
    if (!IsPathPrefix(root, path))
      continue;
    if (best < 0 || root.size() > bestLength) {
      best = d;
      bestLength = root.size();
    }
  }
  if (best >= 0) {
    size_t skip = std::min(path.size(), bestLength);
    while (skip < path.size() && path[skip] == '/')
      ++skip;
    *relative = path.substr(skip);
  }
  return best;
}

int FreeLetter(const SharedSession& session) {
  for (int d = kFirstSubstDrive; d < kDriveCount; ++d)
    if (!DosDriveIsMapped(session, d))
      return d;
  return -1;
}

// DOS names of the components of `relative` below `root`; a component that
// does not exist keeps its own name when that is a valid DOS name.
bool DosNamesBelow(const std::string& root, const std::string& relative,
                   std::vector<std::string>* dos) {
  std::string directory = root;
  size_t start = 0;
  bool exists = true;
  while (start < relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos)
      slash = relative.size();
    std::string name = relative.substr(start, slash - start);
    start = slash + 1;
    const DirectoryEntry* found = nullptr;
    DosError error = kDosOk;
    std::shared_ptr<const DirectoryTable> table;
    if (exists)
      table = DosReadDirectory(directory, &error);
    if (table != nullptr) {
      for (const DirectoryEntry& e : DirectoryEntries(*table))
        if (EntryHostName(*table, e).view() == name)
          found = &e;
    }
    if (found != nullptr) {
      dos->emplace_back(DosNameOf(*found));
    } else {
      exists = false;
      std::string canonical;
      if (!IsShortName(name) || !CanonicalDosName(name, &canonical))
        return false;
      dos->push_back(canonical);
    }
    directory = JoinHostPath(directory, name);
  }
  return true;
}

std::string DosPathOfNormalised(const std::string& path) {
  std::string relative;
  std::string root;
  int drive = -1;
  {
    SessionLock lock;
    drive = DriveHolding(DosShared(), path, &relative);
    if (drive >= 0)
      root = DosShared().drives[drive].hostRoot;
  }
  std::vector<std::string> dos;
  if (drive < 0 || !DosNamesBelow(root, relative, &dos))
    return {};
  DosPathParts parts;
  parts.drive = drive;
  parts.dos = dos;
  std::string text = DosPathText(parts);
  struct stat st;
  bool directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  size_t directories = directory || dos.empty() ? dos.size() : dos.size() - 1;
  if (DosPathText(parts, directories).size() > kDosPathMax)
    return {};
  return text;
}

void SetCurrentDirectory(SharedDrive& drive, const DosPathParts& parts) {
  std::string dosDir = DosPathText(parts).substr(3);
  std::string hostRel;
  for (const std::string& h : parts.host)
    hostRel += (hostRel.empty() ? "" : "/") + h;
  CopyText(drive.dosDir, sizeof drive.dosDir, dosDir);
  CopyText(drive.hostRel, sizeof drive.hostRel, hostRel);
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A current directory removed from outside gives way to the nearest of its
// parents that is still there, so that what a program shows as current is
// where its commands run. True when it moved. Under the session lock.
bool ClimbToExistingDirectory(SharedDrive& drive) {
  std::string dosDir = drive.dosDir;
  std::string hostRel = drive.hostRel;
  bool moved = false;
  while (!hostRel.empty() && !IsDirectory(JoinHostPath(drive.hostRoot, hostRel))) {
    size_t host = hostRel.rfind('/');
    size_t dos = dosDir.rfind('\\');
    hostRel.erase(host == std::string::npos ? 0 : host);
    dosDir.erase(dos == std::string::npos ? 0 : dos);
    moved = true;
  }
  if (moved) {
    CopyText(drive.dosDir, sizeof drive.dosDir, dosDir);
    CopyText(drive.hostRel, sizeof drive.hostRel, hostRel);
  }
  return moved;
}

// True when the host directory is the current directory of some drive.
bool IsSomeCurrentDirectory(const std::string& hostPath) {
  std::vector<std::string> current;
  {
    SessionLock lock;
    const SharedSession& session = DosShared();
    for (int d = 0; d < kDriveCount; ++d)
      if (DosDriveIsMapped(session, d))
        current.push_back(JoinHostPath(session.drives[d].hostRoot, session.drives[d].hostRel));
  }
  struct stat target, st;
  if (stat(hostPath.c_str(), &target) != 0)
    return false;
  for (const std::string& directory : current)
    if (stat(directory.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      return true;
  return false;
}

// The host working directory, "" when it has been removed or cannot be read.
std::string ReachableWorkingDirectory() {
  char real[PATH_MAX];
  struct stat st;
  if (realpath(".", real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
    return {};
  return real;
}

// C: when its directory is there, else the first drive whose directory is,
// else C: or the first mapped drive.
int StartDrive(const SharedSession& session) {
  struct stat st;
  auto usable = [&](int d) {
    return DosDriveIsMapped(session, d) && stat(session.drives[d].hostRoot, &st) == 0 &&
           S_ISDIR(st.st_mode);
  };
  if (usable(2))
    return 2;
  for (int d = 0; d < kDriveCount; ++d)
    if (usable(d))
      return d;
  for (int d : {2, 0, 1})
    if (DosDriveIsMapped(session, d))
      return d;
  for (int d = 3; d < kDriveCount; ++d)
    if (DosDriveIsMapped(session, d))
      return d;
  return 2;
}

// The host working directory to the session's current directory, when a
// program of the session may have moved it since the last time.
void SyncHostDirectory() {
  std::string directory;
  uint32_t generation = 0;
  {
    SessionLock lock;
    SharedSession& session = DosShared();
    generation = session.directoryGeneration;
    if (driveState.synced && generation == driveState.syncedGeneration)
      return;
    const SharedDrive& drive = session.drives[session.currentDrive];
    if (DosDriveIsMapped(session, session.currentDrive))
      directory = JoinHostPath(drive.hostRoot, drive.hostRel);
  }
  if (!directory.empty())
    (void)!chdir(directory.c_str());
  driveState.synced = true;
  driveState.syncedGeneration = generation;
}

// The parent's host directory of the last component.
std::string ParentHostPath(const DosPathParts& parts) {
  return HostPathText(parts, parts.host.empty() ? 0 : parts.host.size() - 1);
}

std::string DosPathOfHostKnown(KnownDirectories& known, std::string_view hostPath) {
  std::string normalised = Normalised(hostPath);
  if (normalised.empty())
    return {};
  std::string dos = DosPathOfNormalised(normalised);
  if (!dos.empty())
    return dos;
  std::string real = ResolvedKnown(known, normalised);
  return real == normalised ? std::string{} : DosPathOfNormalised(real);
}

}  // namespace

void DosBootDrives(SharedSession& session) {
  const char* map = getenv("ZARN_DRIVES");
  if (map != nullptr && *map != '\0') {
    for (const std::string& pair : SplitText(map, ";")) {
      if (pair.size() < 3 || pair[1] != '=')
        continue;
      char letter = AsciiUpper(pair[0]);
      if (letter < 'A' || letter > 'Z')
        continue;
      MapDrive(session, letter - 'A', Resolved(std::string(pair.substr(2))));
    }
  } else {
    const char* home = getenv("HOME");
    if (home != nullptr && *home != '\0')
      MapDrive(session, 2, Resolved(home));
    MapDrive(session, 25, "/");
  }
  std::string cwd = ReachableWorkingDirectory();
  std::string relative;
  int drive = cwd.empty() ? -1 : DriveHolding(session, cwd, &relative);
  if (drive >= 0 && CopyText(session.drives[drive].hostRel, kHostPathMax, relative)) {
    // The DOS names wait for the first service that needs them; the host
    // working directory is right already.
    session.currentDrive = static_cast<uint8_t>(drive);
    startDirectory = {.pending = true,
                      .drive = drive,
                      .relative = relative,
                      .hostPath = cwd,
                      .generation = session.directoryGeneration};
    return;
  }
  // Gone, or outside every drive: never somewhere unasked (such as the
  // folder of our programs), but the root of C:, else of the first drive.
  session.currentDrive = static_cast<uint8_t>(drive >= 0 ? drive : StartDrive(session));
  startedElsewhere = drive < 0;
}

void DosSettleStartDirectory() {
  if (!startDirectory.pending)
    return;
  StartDirectory start = std::move(startDirectory);
  startDirectory = StartDirectory{};
  std::string root;
  {
    SessionLock lock;
    root = DosShared().drives[start.drive].hostRoot;
  }
  DosPathParts parts;
  parts.drive = start.drive;
  bool named =
      DosNamesBelow(root, start.relative, &parts.dos) && DosPathText(parts).size() <= kDosPathMax;
  SessionLock lock;
  SharedSession& session = DosShared();
  if (session.directoryGeneration != start.generation)
    return;
  SharedDrive& drive = session.drives[start.drive];
  if (named) {
    CopyText(drive.dosDir, sizeof drive.dosDir, DosPathText(parts).substr(3));
    return;
  }
  // Too deep for DOS: the directory gets a letter of its own, else the
  // drive starts at its root.
  drive.hostRel[0] = '\0';
  int free = FreeLetter(session);
  if (free >= 0 && MapDrive(session, free, start.hostPath))
    session.currentDrive = static_cast<uint8_t>(free);
  ++session.directoryGeneration;
}

bool DosStartedElsewhere() {
  return startedElsewhere;
}

void DosAttachDrives() {
  driveState = DriveState{};
  // A boot that started in the host working directory is there already.
  if (startDirectory.pending) {
    SessionLock lock;
    if (DosShared().directoryGeneration == startDirectory.generation) {
      driveState.synced = true;
      driveState.syncedGeneration = startDirectory.generation;
      return;
    }
  }
  SyncHostDirectory();
}

void DosResetDrives() {
  driveState = DriveState{};
  startedElsewhere = false;
  startDirectory = StartDirectory{};
}

std::string DosPathOfHostMapping(const std::string& hostDirectory) {
  DosSettleStartDirectory();
  KnownDirectories known;
  std::string dos = DosPathOfHostKnown(known, hostDirectory);
  if (!dos.empty())
    return dos;
  // The letters a boot gives come before any other: its PATH and COMSPEC
  // may have been waiting, and may have given this directory one.
  if (DosCompleteEnvironment()) {
    dos = DosPathOfHostKnown(known, hostDirectory);
    if (!dos.empty())
      return dos;
  }
  std::string root = ResolvedKnown(known, hostDirectory);
  SessionLock lock;
  SharedSession& session = DosShared();
  int free = FreeLetter(session);
  if (free < 0 || !MapDrive(session, free, root))
    return {};
  return std::string{static_cast<char>('A' + free), ':', '\\'};
}

std::string DosFixedPathOfHost(const std::string& hostDirectory) {
  std::string dos = DosPathOfHostMapping(hostDirectory);
  if (dos.empty() || dos[0] > 'B')
    return dos;
  DosCompleteEnvironment();
  std::string root = Resolved(hostDirectory);
  SessionLock lock;
  SharedSession& session = DosShared();
  for (int d = kFirstSubstDrive; d < kDriveCount; ++d)
    if (DosDriveIsMapped(session, d) && std::string_view(session.drives[d].hostRoot) == root)
      return std::string{static_cast<char>('A' + d), ':', '\\'};
  int free = FreeLetter(session);
  if (free < 0 || !MapDrive(session, free, root))
    return {};
  return std::string{static_cast<char>('A' + free), ':', '\\'};
}

void DosSyncHostDirectory() {
  DosSettleStartDirectory();
  SyncHostDirectory();
}

uint8_t DosGetCurrentDrive() {
  DosSyncHostDirectory();
  SessionLock lock;
  return DosShared().currentDrive;
}

uint8_t DosSelectDrive(uint8_t drive) {
  DosSettleStartDirectory();
  {
    SessionLock lock;
    SharedSession& session = DosShared();
    if (drive < kDriveCount && DosDriveIsMapped(session, drive) && session.currentDrive != drive) {
      session.currentDrive = drive;
      ++session.directoryGeneration;
    }
  }
  DosSyncHostDirectory();
  return kDriveCount;
}

DosError DosGetCurrentDirectory(uint8_t drive, std::string* path) {
  DosSettleStartDirectory();
  DosSyncHostDirectory();
  SessionLock lock;
  SharedSession& session = DosShared();
  int d = drive == 0 ? session.currentDrive : drive - 1;
  if (d >= kDriveCount || !DosDriveIsMapped(session, d))
    return kDosInvalidDrive;
  if (ClimbToExistingDirectory(session.drives[d]))
    ++session.directoryGeneration;
  *path = session.drives[d].dosDir;
  return kDosOk;
}

namespace {

// Resolves a path that must name an existing directory; a missing name or a
// file is "path not found", as the directory services report it.
DosError ResolveExistingDirectory(std::string_view path, DosPathParts* parts, std::string* host) {
  DosError error = DosResolvePath(path, DosResolve::kExisting, parts);
  if (error == kDosFileNotFound)
    return kDosPathNotFound;
  if (error != kDosOk)
    return error;
  *host = HostPathText(*parts);
  return IsDirectory(*host) ? kDosOk : kDosPathNotFound;
}

}  // namespace

DosError DosChangeDirectory(std::string_view path) {
  DosSettleStartDirectory();
  DosPathParts parts;
  std::string host;
  DosError error = ResolveExistingDirectory(path, &parts, &host);
  if (error != kDosOk)
    return error;
  // A directory the host does not let us search could be shown but not
  // entered: programs would run in the previous one.
  if (access(host.c_str(), X_OK) != 0)
    return kDosPathNotFound;
  if (DosPathText(parts).size() > kDosPathMax)
    return kDosPathNotFound;
  {
    SessionLock lock;
    SetCurrentDirectory(DosShared().drives[parts.drive], parts);
    ++DosShared().directoryGeneration;
  }
  DosSyncHostDirectory();
  return kDosOk;
}

DosError DosMakeDirectory(std::string_view path) {
  DosPathParts parts;
  DosError error = DosResolvePath(path, DosResolve::kLastMayBeNew, &parts);
  if (error != kDosOk)
    return error;
  if (parts.dos.empty() || !parts.lastIsNew)
    return kDosAccessDenied;
  if (DosPathText(parts).size() > kDosPathMax)
    return kDosPathNotFound;
  if (mkdir(HostPathText(parts).c_str(), 0777) != 0) {
    int err = errno;
    return err == EEXIST ? kDosAccessDenied : DosErrorOfErrno(err, false);
  }
  DosForgetDirectory(ParentHostPath(parts));
  return kDosOk;
}

DosError DosRemoveDirectory(std::string_view path) {
  DosSettleStartDirectory();
  DosPathParts parts;
  std::string host;
  DosError error = ResolveExistingDirectory(path, &parts, &host);
  if (error != kDosOk)
    return error;
  if (IsSomeCurrentDirectory(host))
    return kDosCurrentDirectory;
  if (parts.dos.empty())
    return kDosAccessDenied;
  if (rmdir(host.c_str()) != 0) {
    int err = errno;
    return err == EEXIST ? kDosAccessDenied : DosErrorOfErrno(err, false);
  }
  DosForgetDirectory(ParentHostPath(parts));
  return kDosOk;
}

DosError DosGetDiskFree(uint8_t drive, uint64_t* freeBytes) {
  DosSettleStartDirectory();
  std::string root;
  {
    SessionLock lock;
    SharedSession& session = DosShared();
    int d = drive == 0 ? session.currentDrive : drive - 1;
    if (d >= kDriveCount)
      return kDosInvalidDrive;
    if (DosDriveIsMapped(session, d))
      root = session.drives[d].hostRoot;
  }
  if (root.empty())
    return kDosInvalidDrive;
  struct statvfs fs;
  if (!IsDirectory(root) || statvfs(root.c_str(), &fs) != 0)
    return kCriticalDriveNotReady;
  *freeBytes = uint64_t{fs.f_bavail} * fs.f_frsize;
  return kDosOk;
}

bool DosDriveMapped(char letter) {
  DosSettleStartDirectory();
  char upper = AsciiUpper(letter);
  if (upper < 'A' || upper > 'Z')
    return false;
  SessionLock lock;
  return DosDriveIsMapped(DosShared(), upper - 'A');
}

DosError DosSubstDrive(char letter, std::string_view dosPath) {
  DosSettleStartDirectory();
  DosCompleteEnvironment();
  char upper = AsciiUpper(letter);
  if (upper < 'A' || upper > 'Z' || DosDriveMapped(upper))
    return kDosInvalidDrive;
  DosPathParts parts;
  DosError error = DosResolvePath(dosPath, DosResolve::kExisting, &parts);
  if (error == kDosFileNotFound)
    return kDosPathNotFound;
  if (error != kDosOk)
    return error;
  std::string host = HostPathText(parts);
  if (!IsDirectory(host))
    return kDosPathNotFound;
  std::string root = Resolved(host);
  SessionLock lock;
  SharedSession& session = DosShared();
  SharedDrive& drive = session.drives[upper - 'A'];
  if (DosDriveIsMapped(session, upper - 'A'))
    return kDosInvalidDrive;  // mapped meanwhile by another program
  if (!MapDrive(session, upper - 'A', root))
    return kDosPathNotFound;
  drive.dosDir[0] = '\0';
  drive.hostRel[0] = '\0';
  return kDosOk;
}

std::string DosHostPath(std::string_view dosPath) {
  DosPathParts parts;
  if (DosResolvePath(dosPath, DosResolve::kLastMayBeNew, &parts) != kDosOk)
    return {};
  return HostPathText(parts);
}

std::string DosPathOfHost(std::string_view hostPath) {
  DosSettleStartDirectory();
  KnownDirectories known;
  return DosPathOfHostKnown(known, hostPath);
}

std::vector<std::string> DosPathsOfHost(const std::vector<std::string>& hostPaths) {
  DosSettleStartDirectory();
  KnownDirectories known;
  std::vector<std::string> dos;
  for (const std::string& path : hostPaths)
    dos.push_back(DosPathOfHostKnown(known, path));
  return dos;
}
