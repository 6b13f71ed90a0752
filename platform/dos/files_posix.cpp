// Files by DOS name and by handle. A handle indexes this process's table of
// 20, as DOS's job file table: 0-2 are the host's standard streams, 3 and 4
// (auxiliary and printer) are the null device; a device name opens its
// device (devices.h).
#include "platform/dos/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/dos/devices.h"
#include "platform/dos/directory_table.h"
#include "platform/dos/file_info.h"
#include "platform/dos/find.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/path_resolution.h"
#include "platform/dos/session_internal.h"

namespace {

constexpr int kClosed = -1;
constexpr int kNullDevice = -2;
constexpr DosHandle kFirstFileHandle = 5;

// A date and time set on a handle, applied again at close because the
// host moves a file's time with every write.
struct SetTime {
  bool set = false;
  uint16_t time = 0;
  uint16_t date = 0;
};

struct FileState {
  std::array<int, 20> fds = {0,       1,       2,       kNullDevice, kNullDevice, kClosed, kClosed,
                             kClosed, kClosed, kClosed, kClosed,     kClosed,     kClosed, kClosed,
                             kClosed, kClosed, kClosed, kClosed,     kClosed,     kClosed};
  std::array<SetTime, 20> times{};
};
FileState files;

DosError TakeHandle(int fd, DosHandle* handle) {
  for (DosHandle h = kFirstFileHandle; h < files.fds.size(); ++h) {
    if (files.fds[h] == kClosed) {
      files.fds[h] = fd;
      files.times[h] = SetTime{};
      *handle = h;
      return kDosOk;
    }
  }
  if (fd >= 0)
    close(fd);
  return kDosTooManyOpenFiles;
}

// Opens the device a path names; false when it names none. The console is
// the process's standard streams, a mapped printer or port its host file
// when written (at its end), every other device the null device.
bool OpenDevice(std::string_view path, bool write, DosHandle* handle, DosError* error) {
  DosDevice device = DosDeviceOfPath(path);
  if (device == DosDevice::kNone)
    return false;
  int fd = kNullDevice;
  std::string host = DosDeviceHostFile(device);
  if (device == DosDevice::kCon)
    fd = fcntl(write ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  else if (!host.empty() && write)
    fd = open(host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd == -1) {
    *error = DosErrorOfErrno(errno);
    return true;
  }
  *error = TakeHandle(fd, handle);
  return true;
}

// The host descriptor of an open handle (kNullDevice for the null device).
bool HandleFd(DosHandle handle, int* fd) {
  if (handle >= files.fds.size() || files.fds[handle] == kClosed)
    return false;
  *fd = files.fds[handle];
  return true;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentHostPath(const DosPathParts& parts) {
  return HostPathText(parts, parts.host.empty() ? 0 : parts.host.size() - 1);
}

// Every .COM and .EXE runs on DOS, so one made from the DOS side must run on
// the host too.
bool IsProgramName(const std::string& dosName) {
  size_t dot = dosName.rfind('.');
  std::string_view ext = dot == std::string::npos ? "" : std::string_view(dosName).substr(dot + 1);
  return ext == "COM" || ext == "EXE";
}

bool ApplyTime(int fd, const SetTime& set) {
  timespec times[2] = {{0, UTIME_OMIT}, {DosUnpackTime(set.time, set.date), 0}};
  return futimens(fd, times) == 0;
}

// A file that DOS may change: existing, no directory, not read-only.
DosError Changeable(const std::string& hostPath) {
  if (IsDirectory(hostPath) || DosHostReadOnly(hostPath))
    return kDosAccessDenied;
  return kDosOk;
}

}  // namespace

void DosResetFiles() {
  for (int fd : files.fds)
    if (fd > 2)
      close(fd);
  files = FileState{};
}

DosError DosCreateFile(std::string_view path, uint8_t attributes, DosHandle* handle) {
  if ((attributes & (kAttrDirectory | kAttrVolume)) != 0)
    return kDosAccessDenied;
  DosError error = kDosOk;
  if (OpenDevice(path, true, handle, &error))
    return error;
  DosPathParts parts;
  error = DosResolvePath(path, DosResolve::kLastMayBeNew, &parts);
  if (error != kDosOk)
    return error;
  if (parts.dos.empty())
    return kDosAccessDenied;
  std::string host = HostPathText(parts);
  if (!parts.lastIsNew && (error = Changeable(host)) != kDosOk)
    return error;
  bool program = IsProgramName(parts.dos.back());
  int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, program ? 0777 : 0666);
  if (fd < 0)
    return DosErrorOfErrno(errno);
  struct stat st;
  if (fstat(fd, &st) == 0) {
    mode_t mode = st.st_mode & 07777;
    // An existing file made anew as a program can be run by whoever can read it.
    if (program)
      mode |= (mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    // The handle stays writable; only later opens see the attribute.
    if ((attributes & kAttrReadOnly) != 0)
      mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    if (mode != (st.st_mode & 07777))
      fchmod(fd, mode);
  }
  if (parts.lastIsNew)
    DosForgetDirectory(ParentHostPath(parts));
  else
    DosNoteChange();  // emptied
  return TakeHandle(fd, handle);
}

DosError DosOpenFile(std::string_view path, DosOpenMode mode, DosHandle* handle) {
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (static_cast<size_t>(mode) >= std::size(kFlags))
    return kDosInvalidAccess;
  DosError error = kDosOk;
  if (OpenDevice(path, mode != DosOpenMode::kRead, handle, &error))
    return error;
  DosPathParts parts;
  error = DosResolvePath(path, DosResolve::kExisting, &parts);
  if (error != kDosOk)
    return error;
  std::string host = HostPathText(parts);
  if (IsDirectory(host))
    return kDosAccessDenied;
  if (mode != DosOpenMode::kRead && DosHostReadOnly(host))
    return kDosAccessDenied;
  int fd = open(host.c_str(), kFlags[static_cast<int>(mode)] | O_CLOEXEC);
  if (fd < 0)
    return DosErrorOfErrno(errno);
  return TakeHandle(fd, handle);
}

DosError DosCloseFile(DosHandle handle) {
  int fd = kClosed;
  if (!HandleFd(handle, &fd))
    return kDosInvalidHandle;
  if (files.times[handle].set && ApplyTime(fd, files.times[handle]))
    DosNoteChange();
  if (fd > 2)
    close(fd);
  files.fds[handle] = kClosed;
  files.times[handle] = SetTime{};
  return kDosOk;
}

DosError DosGetFileTime(DosHandle handle, uint16_t* time, uint16_t* date) {
  int fd = kClosed;
  if (!HandleFd(handle, &fd))
    return kDosInvalidHandle;
  const SetTime& set = files.times[handle];
  if (set.set) {
    *time = set.time;
    *date = set.date;
    return kDosOk;
  }
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    DosPackTime(::time(nullptr), time, date);
    return kDosOk;
  }
  DosPackTime(st.st_mtime, time, date);
  return kDosOk;
}

DosError DosSetFileTime(DosHandle handle, uint16_t time, uint16_t date) {
  int fd = kClosed;
  if (!HandleFd(handle, &fd))
    return kDosInvalidHandle;
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return kDosOk;
  SetTime set{true, time, date};
  if (!ApplyTime(fd, set))
    return DosErrorOfErrno(errno);
  files.times[handle] = set;
  DosNoteChange();
  return kDosOk;
}

DosError DosReadFile(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  int fd = kClosed;
  if (!HandleFd(handle, &fd))
    return kDosInvalidHandle;
  if (fd == kNullDevice)
    return kDosOk;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = read(fd, bytes + *done, count - *done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno == EBADF ? kDosAccessDenied : DosErrorOfErrno(errno);
    *done = static_cast<uint16_t>(*done + n);
    // A stream gives what it has; only a file is read to the count.
    if (n == 0 || fd <= 2)
      break;
  }
  return kDosOk;
}

DosError DosWriteFile(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  int fd = kClosed;
  if (!HandleFd(handle, &fd))
    return kDosInvalidHandle;
  if (fd == kNullDevice) {
    *done = count;
    return kDosOk;
  }
  DosNoteChange();
  // Writing nothing sets the file's end at the current position, as on DOS.
  if (count == 0) {
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here >= 0 && ftruncate(fd, here) != 0)
      return errno == EINVAL || errno == EBADF ? kDosAccessDenied : DosErrorOfErrno(errno);
    return kDosOk;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (*done < count) {
    ssize_t n = write(fd, bytes + *done, count - *done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno == EBADF ? kDosAccessDenied : DosErrorOfErrno(errno);
    *done = static_cast<uint16_t>(*done + n);
  }
  return kDosOk;
}

DosError DosSeekFile(DosHandle handle, int32_t offset, DosSeekOrigin origin, uint32_t* position) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  int fd = kClosed;
  if (!HandleFd(handle, &fd))
    return kDosInvalidHandle;
  if (static_cast<size_t>(origin) >= std::size(kWhence))
    return kDosInvalidFunction;
  if (fd == kNullDevice) {
    *position = 0;
    return kDosOk;
  }
  off_t at = lseek(fd, offset, kWhence[static_cast<int>(origin)]);
  if (at < 0)
    return DosErrorOfErrno(errno);
  *position = static_cast<uint32_t>(at);
  return kDosOk;
}

DosError DosDeleteFile(std::string_view path) {
  if (DosDeviceOfPath(path) != DosDevice::kNone)
    return kDosAccessDenied;
  DosPathParts parts;
  DosError error = DosResolvePath(path, DosResolve::kExisting, &parts);
  if (error != kDosOk)
    return error;
  if (parts.dos.empty())
    return kDosAccessDenied;
  std::string host = HostPathText(parts);
  if ((error = Changeable(host)) != kDosOk)
    return error;
  if (unlink(host.c_str()) != 0)
    return DosErrorOfErrno(errno);
  DosForgetDirectory(ParentHostPath(parts));
  return kDosOk;
}

namespace {

// Resolves the two names of a move within one drive: an existing source and
// a target whose last name may be new. A root on either side cannot move.
DosError ResolveMove(std::string_view from, std::string_view to, DosPathParts* source,
                     DosPathParts* target) {
  DosError error = DosResolvePath(from, DosResolve::kExisting, source);
  if (error != kDosOk)
    return error;
  if ((error = DosResolvePath(to, DosResolve::kLastMayBeNew, target)) != kDosOk)
    return error == kDosFileNotFound ? kDosPathNotFound : error;
  if (source->dos.empty() || target->dos.empty())
    return kDosAccessDenied;
  if (source->drive != target->drive)
    return kDosNotSameDevice;
  return kDosOk;
}

// Replaces `to` by a copy of `from` made beside it, then removes `from`: for
// a link whose target lies on another file system, where the temporary file
// cannot be renamed into place. The copy is renamed over the target only
// once it is whole, so a failure leaves the old target as it was.
DosError ReplaceAcrossFileSystems(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return DosErrorOfErrno(errno);
  struct stat st;
  std::string copy = to.substr(0, to.rfind('/') + 1) + ".zarn-copy-XXXXXX";
  int out = fstat(in, &st) == 0 ? mkostemp(copy.data(), O_CLOEXEC) : -1;
  if (out < 0) {
    DosError error = DosErrorOfErrno(errno);
    close(in);
    return error;
  }
  bool whole = fchmod(out, st.st_mode & 07777) == 0;
  char buffer[1 << 16];
  for (ssize_t n; whole && (n = read(in, buffer, sizeof buffer)) != 0;) {
    whole = n > 0;
    for (ssize_t done = 0; whole && done < n;) {
      ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      whole = w > 0;
      done += w;
    }
  }
  int savedErrno = errno;
  close(in);
  whole = close(out) == 0 && whole;
  if (!whole || rename(copy.c_str(), to.c_str()) != 0) {
    if (whole)
      savedErrno = errno;
    unlink(copy.c_str());
    return DosErrorOfErrno(savedErrno);
  }
  unlink(from.c_str());
  return kDosOk;
}

}  // namespace

DosError DosRenameFile(std::string_view from, std::string_view to) {
  if (DosDeviceOfPath(from) != DosDevice::kNone || DosDeviceOfPath(to) != DosDevice::kNone)
    return kDosAccessDenied;
  DosPathParts source, target;
  DosError error = ResolveMove(from, to, &source, &target);
  if (error != kDosOk)
    return error;
  std::string host = HostPathText(source);
  if (DosHostReadOnly(host) || !target.lastIsNew)
    return kDosAccessDenied;
  if (rename(host.c_str(), HostPathText(target).c_str()) != 0)
    return DosErrorOfErrno(errno);
  DosForgetDirectory(ParentHostPath(source));
  DosForgetDirectory(ParentHostPath(target));
  return kDosOk;
}

DosError DosCreateTempFile(std::string_view directory, std::string* path, DosHandle* handle) {
  std::string prefix(directory);
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':')
    prefix += '\\';
  static uint32_t sequence = 0;
  uint32_t seed =
      static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(::time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    snprintf(name, sizeof name, "%08X", seed + ++sequence * 40503u);
    DosPathParts parts;
    DosError error = DosResolvePath(prefix + name, DosResolve::kLastMayBeNew, &parts);
    if (error != kDosOk)
      return error;
    if (!parts.lastIsNew)
      continue;
    int fd = open(HostPathText(parts).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return DosErrorOfErrno(errno);
    DosForgetDirectory(ParentHostPath(parts));
    *path = DosPathText(parts);
    return TakeHandle(fd, handle);
  }
  return kDosAccessDenied;
}

DosError DosReplaceFile(std::string_view from, std::string_view to) {
  DosPathParts source, target;
  DosError error = ResolveMove(from, to, &source, &target);
  if (error != kDosOk)
    return error;
  std::string host = HostPathText(source);
  std::string replaced = HostPathText(target);
  if (!target.lastIsNew) {
    if ((error = Changeable(replaced)) != kDosOk)
      return error;
    char real[PATH_MAX];
    if (realpath(replaced.c_str(), real) != nullptr)
      replaced = real;
  }
  // The old file's permissions, or those a file created under the name gets.
  struct stat st;
  if (stat((target.lastIsNew ? host : replaced).c_str(), &st) == 0) {
    mode_t mode = st.st_mode & 07777;
    if (IsProgramName(target.dos.back()))
      mode |= (mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    chmod(host.c_str(), mode);
  }
  if (rename(host.c_str(), replaced.c_str()) != 0) {
    if (errno != EXDEV)
      return DosErrorOfErrno(errno);
    if ((error = ReplaceAcrossFileSystems(host, replaced)) != kDosOk)
      return error;
    DosForgetDirectory(replaced.substr(0, replaced.rfind('/')));
  }
  DosForgetDirectory(ParentHostPath(source));
  DosForgetDirectory(ParentHostPath(target));
  DosNoteChange();
  return kDosOk;
}

DosError DosGetFileAttributes(std::string_view path, uint8_t* attributes) {
  DosPathParts parts;
  DosError error = DosResolvePath(path, DosResolve::kExisting, &parts);
  if (error != kDosOk)
    return error;
  if (parts.dos.empty()) {
    *attributes = kAttrDirectory;
    return kDosOk;
  }
  DosFileInfo info;
  if (!DosHostFileInfo(HostPathText(parts), parts.host.back(), &info))
    return kDosFileNotFound;
  *attributes = info.attributes;
  return kDosOk;
}
