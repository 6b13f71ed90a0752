// DOS file names and paths as the internal commands take them apart: the
// 11-character name-and-extension form wildcards work on, name templates
// ("*.BAK"), the directory part of a path and the full form of a path.
#pragma once

#include <string>
#include <string_view>

bool hasWildcards(std::string_view s);

// The 8 + 3 field form: "READ*.T?" is "READ????T? ", "*.*" is 11 '?'.
std::string fcbName(std::string_view name);
// The name made from a template and an existing name: in each field '?'
// takes the existing character, '*' the rest of the existing field, any
// other character stands for itself ("*.BAK" over "NOTES.TXT" is "NOTES.BAK").
std::string applyNameTemplate(std::string_view nameTemplate, std::string_view name);

// "A:*.*" is "A:" and "*.*"; "SUB\X.TXT" is "SUB\" and "X.TXT"; "C:\" is "C:\" and "".
struct DirectoryAndName {
  std::string directory;  // drive and directory, ending in ':' or '\', or empty
  std::string name;
};
DirectoryAndName splitDosPath(std::string_view path);
// The directory part and a name, with one backslash between them where needed.
std::string joinDosPath(std::string_view directory, std::string_view name);

// The NUL device and CON, the console, in any directory, with any extension
// and with or without a trailing colon. (Every device: platform/dos/devices.h.)
bool isNulDevice(std::string_view path);
bool isConsoleDevice(std::string_view path);
// "X:" or "X:..." with a letter: the upper-case letter, else 0.
char driveOfPath(std::string_view path);

// The full upper-case path "C:\WORK\SUB" (the root is "C:\") of path, given
// its drive's letter and that drive's current directory ("" at the root,
// "WORK" below it). "." and ".." are resolved; ".." above the root stays at
// the root.
std::string fullDosPath(std::string_view path, char drive, std::string_view currentDirectory);
