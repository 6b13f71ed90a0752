#include "platform/dos/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/name_probe.h"
#include "platform/dos/session_internal.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"
#include "platform/text/split.h"

namespace {

std::string Join(const std::vector<std::string>& parts, size_t count, char separator) {
  std::string out;
  for (size_t i = 0; i < parts.size() && i < count; ++i) {
    if (i > 0)
      out.push_back(separator);
    out += parts[i];
  }
  return out;
}

bool IsDirectoryEntry(const DirectoryTable& table, const DirectoryEntry& e) {
  if (e.hostType == DT_DIR)
    return true;
  if (e.hostType != DT_LNK && e.hostType != DT_UNKNOWN)
    return false;
  struct stat st;
  std::string path = JoinHostPath(table.hostPath, EntryHostName(table, e));
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string JoinHostPath(const std::string& root, const std::string& relative) {
  if (relative.empty())
    return root;
  if (!root.empty() && root.back() == '/')
    return root + relative;
  return root + "/" + relative;
}

std::string DosPathText(const DosPathParts& parts, size_t count) {
  std::string out{static_cast<char>('A' + parts.drive), ':', '\\'};
  return out + Join(parts.dos, count, '\\');
}

std::string HostPathText(const DosPathParts& parts, size_t count) {
  return JoinHostPath(parts.hostRoot, Join(parts.host, count, '/'));
}

namespace {

// "C:\..." on a mapped drive: a path that the boot's start directory, which
// may still wait for its DOS names, cannot change.
bool NamesRootOfMappedDrive(std::string_view path) {
  if (path.size() < 3 || path[1] != ':' || !IsSeparator(path[2]))
    return false;
  char letter = AsciiUpper(path[0]);
  if (letter < 'A' || letter > 'Z')
    return false;
  SessionLock lock;
  return DosDriveIsMapped(DosShared(), letter - 'A');
}

// The drive the path names (the current one when it names none) and, for a
// path that does not start at the root, that drive's current directory as
// the components to start from; `rest` loses the drive and a leading
// separator. The session is read in one piece, under its lock.
DosError StartOfPath(std::string_view* rest, DosPathParts* parts) {
  if (!NamesRootOfMappedDrive(*rest))
    DosSettleStartDirectory();
  SharedSession& session = DosShared();
  SessionLock lock;
  parts->drive = session.currentDrive;
  if (rest->size() >= 2 && (*rest)[1] == ':') {
    char letter = AsciiUpper((*rest)[0]);
    if (letter < 'A' || letter > 'Z')
      return kDosInvalidDrive;
    parts->drive = letter - 'A';
    rest->remove_prefix(2);
  }
  if (!DosDriveIsMapped(session, parts->drive))
    return kDosOk;  // parts->hostRoot stays empty: an invalid drive
  const SharedDrive& drive = session.drives[parts->drive];
  parts->hostRoot = drive.hostRoot;
  if (!parts->hostRoot.empty() && (session.ejectedDrives >> parts->drive & 1) != 0)
    return kCriticalDriveNotReady;
  if (!rest->empty() && IsSeparator((*rest)[0])) {
    rest->remove_prefix(1);
  } else {
    parts->dos = SplitText(drive.dosDir, "\\");
    parts->host = SplitText(drive.hostRel, "/");
  }
  return kDosOk;
}

// kDosInvalidDrive for an unmapped drive, kCriticalDriveNotReady when the
// drive's host directory is gone; *root is the look at it.
DosError DriveReady(const DosPathParts& parts, DirectoryLook* root) {
  if (parts.hostRoot.empty())
    return kDosInvalidDrive;
  *root = DosLookAtDirectory(parts.hostRoot);
  if (root->error != 0 || !root->directory)
    return kCriticalDriveNotReady;
  return kDosOk;
}

// A last component that does not exist: the names it would be created under.
// The table is needed only for a name of the alias form.
DosError AddNewLast(const DirectoryTable* table, const std::string& typed, DosPathParts* parts) {
  std::string name;
  if (!CanonicalDosName(typed, &name))
    return kDosPathNotFound;
  // A deleted file's alias stays its own: a new file under it would be
  // shown under another alias and never reached by the name it was given.
  if (table != nullptr && DosAliasRetired(*table, name))
    return kDosAccessDenied;
  parts->dos.push_back(name);
  parts->host.push_back(HostNameForDosName(name));
  parts->lastIsNew = true;
  return kDosOk;
}

// One typed component on from the parts so far, whose directory `look` is
// of: "." stays, ".." goes up, a name found in the directory adds its DOS and
// host names (a directory's unless it is the last), and a last name not found
// is new or missing as `mode` says.
DosError AddComponent(const std::string& typed, bool last, DosResolve mode,
                      const DirectoryLook& look, DosPathParts* parts) {
  if (typed == ".")
    return kDosOk;
  if (typed == "..") {
    if (parts->dos.empty())
      return kDosPathNotFound;
    parts->dos.pop_back();
    parts->host.pop_back();
    return kDosOk;
  }
  // The table this program holds answers at once; else a directory the
  // session has read answers most names without being read again.
  std::shared_ptr<const DirectoryTable> table = DosCachedDirectory(look);
  ProbedName probed;
  switch (DosProbeName(look, typed, &probed, table == nullptr)) {
    case NameProbe::kFound:
      if (!last && !probed.directory)
        return kDosPathNotFound;
      parts->dos.push_back(std::move(probed.dos));
      parts->host.push_back(std::move(probed.host));
      return kDosOk;
    case NameProbe::kAbsent:
      if (!last)
        return kDosPathNotFound;
      if (mode == DosResolve::kExisting)
        return kDosFileNotFound;
      return AddNewLast(nullptr, typed, parts);
    case NameProbe::kUnknown:
      break;
  }
  DosError error = kDosOk;
  if (table == nullptr)
    table = DosReadDirectory(look, &error);
  if (table == nullptr)
    return error == kDosFileNotFound ? kDosPathNotFound : error;
  if (const DirectoryEntry* e = DosFindEntry(*table, typed)) {
    if (!last && !IsDirectoryEntry(*table, *e))
      return kDosPathNotFound;
    parts->dos.emplace_back(DosNameOf(*e));
    parts->host.emplace_back(EntryHostName(*table, *e).view());
    return kDosOk;
  }
  if (!last)
    return kDosPathNotFound;
  if (mode == DosResolve::kExisting)
    return kDosFileNotFound;
  return AddNewLast(table.get(), typed, parts);
}

}  // namespace

DosError DosResolvePath(std::string_view path, DosResolve mode, DosPathParts* parts,
                        DirectoryLook* reached) {
  *parts = DosPathParts{};
  std::string_view rest = path;
  DirectoryLook look;
  DosError error = StartOfPath(&rest, parts);
  if (error == kDosOk)
    error = DriveReady(*parts, &look);
  if (error != kDosOk)
    return error;
  std::vector<std::string> components = SplitText(rest, "\\/");
  for (size_t k = 0; k < components.size(); ++k) {
    std::string directory = HostPathText(*parts);
    if (directory != look.hostPath)
      look = DosLookAtDirectory(directory);
    error = AddComponent(components[k], k + 1 == components.size(), mode, look, parts);
    if (error != kDosOk)
      return error;
  }
  size_t directories = parts->dos.empty() ? 0 : parts->dos.size() - 1;
  if (DosPathText(*parts, directories).size() > kDosPathMax)
    return kDosPathNotFound;
  if (reached != nullptr) {
    std::string directory = HostPathText(*parts);
    *reached = directory == look.hostPath ? std::move(look) : DosLookAtDirectory(directory);
  }
  return kDosOk;
}
