// The DOS session: one DOS "machine" shared by every program of ours in a
// process tree (drive table, current drive, current directory of each drive,
// conventional memory), kept in one shared memory object.
//
// The first of our programs started from a Unix shell boots the session; our
// programs that it runs attach to it through the inherited descriptor named in
// the environment. Every program calls DosSessionStart before anything else of
// the DOS platform.
//
// The descriptor's number travels in ZARN_SESSION_FD; a variable that does
// not name a live session (stale, or a foreign descriptor) counts as a start
// from a Unix shell. Owners of memory blocks are process ids.
#pragma once

#include <cstdint>
#include <string>

struct DosSessionOptions {
  // Paragraphs the program's image takes in conventional memory at start-up.
  uint16_t imageParagraphs = 0;
  // Initialised data copied into the start of the image block (may be null).
  const void* imageData = nullptr;
  uint32_t imageDataBytes = 0;
  // A boot that cannot start in the host working directory (removed, or on
  // no drive) starts in a drive's root and says so: on standard error, unless
  // the program shows DosStartNotice itself (a full-screen program, whose
  // screen a line on the terminal would break into).
  bool showsStartNotice = false;
};

// Boots or attaches; on a broken environment it stops the program with a
// message. A boot runs C:\AUTOEXEC.BAT first (see DosHandBackEnvironment).
void DosSessionStart(const DosSessionOptions& options);
// "Started in C:\ because the start directory can not be reached." after
// such a boot, "" otherwise.
std::string DosStartNotice();
// Segment of this program's image block in conventional memory (0 if none).
uint16_t DosProgramSegment();
// True when this process booted the session (it was started from a Unix shell).
bool DosSessionBootedHere();

// Leaves the session: unmaps it and forgets this process's handles, searches
// and caches. A later DosSessionStart boots afresh (as tests do, after setting
// ZARN_DRIVES and the working directory) unless ZARN_SESSION_FD is set again.
void DosSessionShutdown();
// The session's descriptor (-1 when there is none): the one descriptor our
// programs pass on to their children. Host programs (not ours) must not get it.
int DosSessionDescriptor();
