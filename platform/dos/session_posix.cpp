// Boot and attach of the DOS session over a memfd shared with our children.
#include "platform/dos/session.h"

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/dos/alias_table.h"
#include "platform/dos/directory_table.h"
#include "platform/dos/memory.h"
#include "platform/dos/name_filter.h"
#include "platform/dos/session_internal.h"
#include "platform/dos/session_shared.h"

namespace {

constexpr uint32_t kMagic = 0x4E52415A;  // "ZARN"
constexpr uint32_t kLayoutVersion = 6;
constexpr const char* kSessionVariable = "ZARN_SESSION_FD";
// A holder keeps the lock for a few instructions: one held this long is dead
// or was never there (a damaged record).
constexpr int kMutexWaitSeconds = 3;

struct SessionState {
  int fd = -1;
  SharedSession* shared = nullptr;
  bool bootedHere = false;
  uint16_t programSegment = 0;
};
SessionState session;

void InitMutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

// The session object: the shared record, then on pages of their own the
// alias table and the name filters, which start as zeros and so need no
// construction (their untouched pages take no memory).
constexpr size_t kPage = 4096;
constexpr size_t kAliasTableOffset = (sizeof(SharedSession) + kPage - 1) / kPage * kPage;

size_t NameFiltersOffset() {
  return (kAliasTableOffset + AliasTableBytes() + kPage - 1) / kPage * kPage;
}

size_t SessionObjectBytes() {
  return NameFiltersOffset() + NameFiltersBytes();
}

SharedSession* MapSession(int fd) {
  void* p = mmap(nullptr, SessionObjectBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<SharedSession*>(p);
}

// A text field of the shared record ends inside its field.
template <size_t N>
bool Terminated(const char (&field)[N]) {
  return memchr(field, '\0', N) != nullptr;
}

// An absolute host path without empty, "." or ".." components and without a
// trailing '/' (except "/" itself): the only form a drive root is stored in.
bool NormalisedAbsolute(std::string_view path) {
  if (path.empty() || path[0] != '/')
    return false;
  if (path == "/")
    return true;
  if (path.back() == '/')
    return false;
  for (size_t start = 1; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  return true;
}

// A relative path below a root: no "..", so it cannot climb out of it.
bool StaysBelow(std::string_view relative, char separator) {
  for (size_t start = 0; start <= relative.size();) {
    size_t end = std::min(relative.find(separator, start), relative.size());
    if (relative.substr(start, end - start) == "..")
      return false;
    start = end + 1;
  }
  return relative.empty() || relative[0] != separator;
}

// Everything a program relies on before it trusts the record: the drive
// table confined to absolute roots, and a mutex that can be taken.
bool SessionSound(SharedSession* shared) {
  if (shared->bytes != sizeof(SharedSession) || shared->currentDrive >= kDriveCount ||
      !Terminated(shared->unmappedHostPath) ||
      shared->autoexecEnvironmentBytes > sizeof shared->autoexecEnvironment ||
      (shared->mappedDrives >> kDriveCount) != 0)
    return false;
  for (int d = 0; d < kDriveCount; ++d) {
    if (!DosDriveIsMapped(*shared, d))
      continue;
    const SharedDrive& drive = shared->drives[d];
    if (!Terminated(drive.hostRoot) || !Terminated(drive.dosDir) || !Terminated(drive.hostRel))
      return false;
    if (!NormalisedAbsolute(drive.hostRoot))
      return false;
    if (!StaysBelow(drive.hostRel, '/') || !StaysBelow(drive.dosDir, '\\'))
      return false;
  }
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += kMutexWaitSeconds;
  int locked = pthread_mutex_timedlock(&shared->mutex, &deadline);
  if (locked == EOWNERDEAD)
    locked = pthread_mutex_consistent(&shared->mutex);
  if (locked != 0)
    return false;
  pthread_mutex_unlock(&shared->mutex);
  return true;
}

enum class Inherited { kNone, kAttached, kDamaged };

// The inherited session, when the variable names a descriptor that really
// holds one. A variable naming no session of ours (stale, or a foreign
// descriptor) is a start from a Unix shell; a session of ours that is damaged
// or of another layout is left alone too, and said so.
Inherited Attach() {
  const char* value = getenv(kSessionVariable);
  if (value == nullptr || *value == '\0')
    return Inherited::kNone;
  char* end = nullptr;
  long fd = strtol(value, &end, 10);
  if (*end != '\0' || fd < 0 || fd > 65535)
    return Inherited::kNone;
  struct stat st;
  if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode))
    return Inherited::kNone;
  uint32_t magic = 0;
  if (pread(static_cast<int>(fd), &magic, sizeof magic, 0) != sizeof magic || magic != kMagic)
    return Inherited::kNone;
  if (st.st_size != static_cast<off_t>(SessionObjectBytes()))
    return Inherited::kDamaged;
  SharedSession* shared = MapSession(static_cast<int>(fd));
  if (shared == nullptr)
    return Inherited::kDamaged;
  if (shared->layoutVersion != kLayoutVersion || !SessionSound(shared)) {
    munmap(shared, SessionObjectBytes());
    return Inherited::kDamaged;
  }
  session.fd = static_cast<int>(fd);
  session.shared = shared;
  session.bootedHere = false;
  return Inherited::kAttached;
}

void Boot() {
  // Not close-on-exec: the descriptor is what our children attach through.
  int fd = memfd_create("zarn-session", 0);
  if (fd < 0)
    DosFatal("cannot create the DOS session");
  if (ftruncate(fd, static_cast<off_t>(SessionObjectBytes())) != 0)
    DosFatal("cannot size the DOS session");
  SharedSession* shared = MapSession(fd);
  if (shared == nullptr)
    DosFatal("cannot map the DOS session");
  // A fresh memfd reads as zeros, every field's initial value but the
  // current drive's: constructing the record would write all of its pages
  // (most of a megabyte of conventional memory), where a boot needs a few.
  shared->currentDrive = 2;
  InitMutex(&shared->mutex);
  shared->bytes = sizeof(SharedSession);
  shared->layoutVersion = kLayoutVersion;
  DosInitConventionalMemory(*shared);
  session.fd = fd;
  session.shared = shared;
  session.bootedHere = true;
  DosBootDrives(*shared);
  shared->magic = kMagic;
  setenv(kSessionVariable, std::to_string(fd).c_str(), 1);
}

}  // namespace

void DosFatal(const char* message) {
  fprintf(stderr, "ZARN: %s\n", message);
  fflush(stderr);
  _exit(255);
}

SharedSession& DosShared() {
  if (session.shared == nullptr)
    DosFatal("the DOS session has not been started");
  return *session.shared;
}

bool DosSessionActive() {
  return session.shared != nullptr;
}

AliasTable* DosAliasTable() {
  if (session.shared == nullptr)
    return nullptr;
  return reinterpret_cast<AliasTable*>(reinterpret_cast<char*>(session.shared) + kAliasTableOffset);
}

NameFilters* DosNameFilters() {
  if (session.shared == nullptr)
    return nullptr;
  return reinterpret_cast<NameFilters*>(reinterpret_cast<char*>(session.shared) +
                                        NameFiltersOffset());
}

SessionLock::SessionLock() {
  pthread_mutex_t* mutex = &DosShared().mutex;
  if (pthread_mutex_lock(mutex) == EOWNERDEAD)
    pthread_mutex_consistent(mutex);
}

SessionLock::~SessionLock() {
  pthread_mutex_unlock(&session.shared->mutex);
}

void DosSessionStart(const DosSessionOptions& options) {
  if (session.shared != nullptr)
    DosFatal("the DOS session was started twice");
  Inherited inherited = Attach();
  if (inherited != Inherited::kAttached)
    Boot();
  if (inherited == Inherited::kDamaged) {
    fprintf(stderr, "ZARN: the inherited DOS session is damaged; a new session has started.\r\n");
    fflush(stderr);
  }
  DosAttachDrives();
  if (!options.showsStartNotice && !DosStartNotice().empty()) {
    fprintf(stderr, "%s\r\n", DosStartNotice().c_str());
    fflush(stderr);
  }
  DosInitEnvironment();
  DosFreeOrphanBlocks();
  DosRunBootAutoexec();
  if (options.imageParagraphs == 0)
    return;
  uint16_t segment = 0;
  if (DosAllocateMemory(options.imageParagraphs, &segment, nullptr) != kDosOk)
    DosFatal("Program too big to fit in memory");
  session.programSegment = segment;
  uint8_t* image = DosSegmentAddress(segment);
  uint32_t imageBytes = uint32_t{options.imageParagraphs} * 16;
  uint32_t copied = options.imageDataBytes < imageBytes ? options.imageDataBytes : imageBytes;
  if (options.imageData != nullptr && copied > 0)
    memcpy(image, options.imageData, copied);
}

uint32_t DosCurrentOwner() {
  return static_cast<uint32_t>(getpid());
}

bool DosOwnerAlive(uint32_t owner) {
  // A process of another user still exists (EPERM); only ESRCH means gone.
  return kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH;
}

std::string DosStartNotice() {
  if (!session.bootedHere || !DosStartedElsewhere())
    return {};
  return std::string("Started in ") + static_cast<char>('A' + session.shared->currentDrive) +
         ":\\ because the start directory can not be reached.";
}

uint16_t DosProgramSegment() {
  return session.programSegment;
}

bool DosSessionBootedHere() {
  return session.bootedHere;
}

void DosSessionShutdown() {
  if (session.shared == nullptr)
    return;
  DosResetProcessState();
  munmap(session.shared, SessionObjectBytes());
  close(session.fd);
  unsetenv(kSessionVariable);
  session = SessionState{};
}

int DosSessionDescriptor() {
  return session.fd;
}

void DosResetProcessState() {
  DosResetDrives();
  DosForgetAllDirectories();
  DosResetEnvironment();
  DosResetFind();
  DosResetFiles();
}
