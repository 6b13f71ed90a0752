// The session's drives and directories as the internal commands need them:
// the current directory in full ("C:\WORK"), full forms of typed paths, the
// prompt, and the entries a search pattern finds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

// The session's current drive letter (A to Z) as the commands see it.
char shellCurrentDrive();
// "C:\WORK", or "C:\" at the root; empty when the drive is not mapped.
std::string currentDirectoryOf(char drive);
// The full upper-case form of a typed path on its drive (the current drive
// when it names none).
std::string fullPathOf(std::string_view path);
// True for a root or an existing directory.
bool isDirectory(std::string_view path);
// The drive of a path (the current one when it names none) must be mapped,
// else kMsgInvalidDrive is shown, and ready, else its critical error
// (as reading: any command's first access to a drive reads it); false after
// the message.
bool driveUsable(std::string_view path);
// For searches: an unmapped drive holds nothing (false, silently), one that
// is not ready nothing either (false after its critical error).
bool searchableDrive(std::string_view path);
// True, after its critical error, when path's drive is mapped but not ready.
bool driveNotReady(std::string_view path);
// Shows a critical error a service returned for path, on path's drive; true
// when error was one (and shown), false for every other error.
bool reportCriticalError(DosError error, std::string_view path, bool writing);
// The prompt PROMPT describes, "C:\WORK>" ($P$G) while it is not set.
std::string promptText();

struct FoundEntry {
  std::string name;
  uint8_t attribute = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
};
// Every entry the pattern finds with the attribute mask, "." and ".."
// left out unless asked for; empty when none (or the search failed).
std::vector<FoundEntry> findEntries(std::string_view pattern, uint8_t mask, bool withDots = false);
