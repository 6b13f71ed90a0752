// Hooks between the session and the units that keep state (internal to
// platform/dos).
#pragma once

struct SharedSession;

// Boot: fills the drive table and the boot drive and directory from
// ZARN_DRIVES and the host working directory.
void DosBootDrives(SharedSession& session);
// The DOS names of a boot's start directory, found on first need rather
// than at boot: every service that reads the current drive or directory, or
// gives or looks up a drive letter, calls it first, and so does every start
// of a program, so a child never sees the session without them.
void DosSettleStartDirectory();
// True after a boot that could not start in the host working directory
// (removed, or on no drive) and started in a drive's root instead.
bool DosStartedElsewhere();
// Every start (boot or attach): brings the host working directory to the
// session's current directory.
void DosAttachDrives();
// Every start: builds the DOS environment block from the process environment.
// A boot's PATH and COMSPEC get their DOS form on first use of the block.
void DosInitEnvironment();
// Gives a boot's PATH and COMSPEC their DOS form now, if they still wait for
// it (true when it did): before the block is read and before a drive letter
// is given, so the letters come in the order a boot gives them. The drive
// services call it before they give a letter.
bool DosCompleteEnvironment();
// Boot only: C:\AUTOEXEC.BAT, when there is one and ZARN_AUTOEXEC is not 0,
// runs through COMSPEC before the program, as DOS ran it at start-up; the
// environment it leaves becomes this program's.
void DosRunBootAutoexec();
// Forgets the per-process state of every unit (handles, searches, caches).
void DosResetProcessState();
void DosResetDrives();
void DosResetEnvironment();
void DosResetFind();
void DosResetFiles();
