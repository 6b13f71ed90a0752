/*
 * Answers questions about the environment, the current directory and the existence of paths by way
 * of the DOS layer. Environment lookups walk one block of zero-terminated strings that an empty
 * string ends. Existence tests run a directory search and so overwrite LastDosError, except for
 * root paths, which are accepted without a search.
 */
#include "library/dos/dos_services.h"

#include <cstring>

#include "library/dos/dos_search.h"
#include "library/support/string_utils.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/text/ascii.h"

Text<128> CommandProcessorPath;
uint16_t LastDosError = 0;

namespace {

constexpr uint8_t kAnyEntry = 63;  // read-only, hidden, system, volume, directory, archive
constexpr uint8_t kOrdinaryFiles = 0;

// The block's zero-terminated strings, one after the other; null past the end.
const char* FirstEntry() {
  const char* p = DosEnvironmentBlock();
  return p == nullptr || *p == '\0' ? nullptr : p;
}

// The entry must be one from the block: the step over its terminator lands on the next string or
// on the zero byte that ends the list.
const char* NextEntry(const char* entry) {
  const char* p = entry + std::strlen(entry) + 1;
  return *p == '\0' ? nullptr : p;
}

// The n-th string (1-based), or null past the end.
const char* EnvironmentEntry(int n) {
  // Without this test, 0 or a negative number would skip the loop and return the first string.
  if (n < 1)
    return nullptr;
  const char* p = FirstEntry();
  for (; p != nullptr && n > 1; --n)
    p = NextEntry(p);
  return p;
}

bool SearchFinds(std::string_view path, uint8_t mask, SearchRecord& found) {
  FindFirst(path, mask, found);
  return LastDosError == kDosOk;
}

}  // namespace

void ReadCommandProcessorPath() {
  CommandProcessorPath = GetEnvironment("COMSPEC");
}

LongText GetEnvironment(std::string_view name) {
  // A stored string is at most 255 characters, so it cannot hold such a name and "=".
  if (name.size() >= LongText::kMax)
    return LongText();
  // The "=" keeps ZARN_PROB from matching ZARN_PROBE=. A name of 254 characters just fits with it.
  LongText key = UpperCase(name) + "=";
  for (const char* p = FirstEntry(); p != nullptr; p = NextEntry(p)) {
    LongText entry(p);
    // Upper case serves the comparison only; the value is cut from the entry as stored and keeps
    // its letter case.
    if (UpperCase(entry.view()).view().starts_with(key.view()))
      return LongText(entry.view().substr(name.size() + 1));
  }
  return LongText();
}

int EnvironmentCount() {
  int count = 0;
  for (const char* p = FirstEntry(); p != nullptr; p = NextEntry(p))
    ++count;
  return count;
}

LongText EnvironmentString(int n) {
  const char* entry = EnvironmentEntry(n);
  return entry == nullptr ? LongText() : LongText(entry);
}

char CurrentDriveLetter() {
  return static_cast<char>('A' + DosGetCurrentDrive());
}

// The path is joined between "C:\" and a closing backslash, and doubled backslashes are then
// reduced: an empty path gives "C:\\" and so "C:\". A character that is no letter, or a drive
// whose directory cannot be read, yields just its root form.
Text<65> DirectoryOfDrive(char letter) {
  char upper = AsciiUpper(letter);
  LongText directory = LongText(std::string_view(&upper, 1)) + ":\\";
  std::string path;
  if (upper >= 'A' && upper <= 'Z' &&
      DosGetCurrentDirectory(static_cast<uint8_t>(upper - 'A' + 1), &path) == kDosOk)
    directory += path;
  directory += '\\';
  return ReplaceAll("\\\\", "\\", directory.view());
}

uint16_t DeleteFile(std::string_view name) {
  return DosDeleteFile(name);
}

// Drops one closing backslash at most: "C:\" becomes "C:" and is a root, while "C:\\" becomes
// "C:\" and is not.
bool IsRootPath(std::string_view path) {
  if (!path.empty() && path.back() == '\\')
    path.remove_suffix(1);
  return path.empty() || (path.size() == 2 && path[1] == ':');
}

bool PathExists(std::string_view path) {
  SearchRecord found;
  return IsRootPath(path) || SearchFinds(path, kAnyEntry, found);
}

// Has no root shortcut, so an empty path is searched for and is not a file.
bool FileExists(std::string_view path) {
  SearchRecord found;
  return SearchFinds(path, kOrdinaryFiles, found);
}

bool DirectoryExists(std::string_view path) {
  SearchRecord found;
  if (IsRootPath(path))
    return true;
  // The directory mask admits ordinary files too, so the attribute of the entry found has to
  // decide.
  return SearchFinds(path, kAttrDirectory, found) && (found.attr & kAttrDirectory) != 0;
}
