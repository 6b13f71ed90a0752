// The layout of the session's shared memory object and the guard around it
// (internal to platform/dos).
//
// Every program of the session maps the same object, so everything here is
// plain data with fixed sizes: no pointers, no host objects except the
// process-shared mutex. Code that reads or changes the shared record holds a
// SessionLock for the few instructions it needs, never across host I/O it can
// avoid.
//
// Why a lock at all, when a parent waits for its child: the command processor
// may run two of our programs side by side (a pipe), and a robust mutex costs
// nothing in the usual case while keeping the memory chain and the drive table
// whole even then. A holder that dies leaves the mutex to the next locker.
#pragma once

#include <pthread.h>

#include <cstdint>

constexpr int kHostPathMax = 4096;
constexpr int kDriveCount = 26;
// The longest DOS path: drive, colon, backslash and the directories ("C:\A\B").
constexpr int kDosPathMax = 64;
constexpr uint32_t kConventionalBytes = 640 * 1024;

struct SharedDrive {
  char hostRoot[kHostPathMax] = {};  // set only on a mapped drive (mappedDrives)
  // The drive's current directory without drive and leading backslash ("" at
  // the root), and the same directory relative to hostRoot, '/'-separated.
  // Both always name the same number of components.
  char dosDir[kDosPathMax + 1] = {};
  char hostRel[kHostPathMax] = {};
};

struct SharedSession {
  uint32_t magic = 0;
  uint32_t layoutVersion = 0;
  uint32_t bytes = 0;
  pthread_mutex_t mutex;
  // Bumped whenever the current drive or a current directory changes, so each
  // process can bring its host working directory along.
  uint32_t directoryGeneration = 0;
  // Bumped (atomically) by every change to files made through the platform:
  // DosChangeCount.
  uint32_t changeCount = 0;
  uint8_t currentDrive = 2;  // 0 = A
  // Bit d set: drive d's diskette was ejected; it reads as not ready.
  uint32_t ejectedDrives = 0;
  // Bit d set: drive d is mapped, its hostRoot set. Nothing reads the record
  // of a drive that is not, so the pages of the unmapped drives (most of the
  // table) are never touched, which would give each of them memory.
  uint32_t mappedDrives = 0;
  SharedDrive drives[kDriveCount];
  // Host PATH entries of the boot environment that no drive can name, handed
  // back to host programs after the converted DOS PATH.
  char unmappedHostPath[8192] = {};
  // While the program that booted the session runs C:\AUTOEXEC.BAT: its
  // process id, and the environment block that the command processor it
  // started hands back at its end (empty until then).
  uint32_t autoexecRunner = 0;
  uint32_t autoexecEnvironmentBytes = 0;
  char autoexecEnvironment[32768] = {};
  alignas(16) uint8_t memory[kConventionalBytes] = {};
};

// The session of this process; stops the program when there is none.
SharedSession& DosShared();
inline bool DosDriveIsMapped(const SharedSession& session, int drive) {
  return (session.mappedDrives >> drive & 1) != 0;
}
// True when DosSessionStart has run (and DosSessionShutdown has not).
bool DosSessionActive();
// The session's alias table (alias_table.h), null when there is no session.
struct AliasTable;
AliasTable* DosAliasTable();
// The session's filters of large directories' names (name_filter.h), null
// when there is no session.
struct NameFilters;
NameFilters* DosNameFilters();

class SessionLock {
 public:
  SessionLock();
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
};

// Stops the program with a message (a broken invariant or environment).
[[noreturn]] void DosFatal(const char* message);

// Boot-time set-up and per-process reset of the units that keep state.
// `session` is fresh from the memfd: its memory reads as zeros already.
void DosInitConventionalMemory(SharedSession& session);
