/*
 * Settles a DOS name lookup in stages, cheapest first. The typed name must pass the form checks,
 * then the session's shared filter is asked under its lock, and only an "at most one" answer leads
 * to guesses on disk. Any stage that cannot decide gives kUnknown.
 */
#include "platform/dos/name_probe.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/dos/alias_table.h"
#include "platform/dos/directory_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/path_resolution.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"

namespace {

// Repeats are dropped to save status calls: "readme" gives readme, README and Readme, while
// "ReadMe" gives all four.
std::vector<std::string> Spellings(std::string_view typed) {
  std::string lower(typed);
  for (char& c : lower)
    c = AsciiLower(c);
  std::string capitalised = lower;
  capitalised[0] = AsciiUpper(capitalised[0]);
  std::vector<std::string> spellings;
  for (std::string spelling : {std::string(typed), lower, AsciiUpperText(typed), capitalised})
    if (std::find(spellings.begin(), spellings.end(), spelling) == spellings.end())
      spellings.push_back(std::move(spelling));
  return spellings;
}

FilterAnswer AskFilter(const DirectoryLook& look, std::string_view typed) {
  // Comes before the lock, since SessionLock stops the program when no session is active.
  if (!DosSessionActive() || look.error != 0 || !look.directory)
    return FilterAnswer::kUnknown;
  SessionLock lock;
  return NameFilterLookup(DosNameFilters(), look.stamp, typed);
}

}  // namespace

DirectoryStamp DosStampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

NameProbe DosProbeName(const DirectoryLook& look, std::string_view typed, ProbedName* found,
                       bool spell) {
  std::string dos;
  if (!IsAsciiText(typed) || !IsShortName(typed) || !CanonicalDosName(typed, &dos) ||
      LooksLikeAlias(dos))
    return NameProbe::kUnknown;
  FilterAnswer answer = AskFilter(look, typed);
  if (answer == FilterAnswer::kAbsent)
    return NameProbe::kAbsent;
  if (answer != FilterAnswer::kAtMostOne || !spell)
    return NameProbe::kUnknown;
  for (const std::string& spelling : Spellings(typed)) {
    struct stat st;
    std::string path = JoinHostPath(look.hostPath, spelling);
    // lstat, not stat, so a link whose target is gone still counts as a name in the directory.
    if (lstat(path.c_str(), &st) != 0)
      continue;
    struct stat target;
    bool directory =
        S_ISDIR(st.st_mode) ||
        (S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode));
    *found = {dos, spelling, directory, st.st_ino, static_cast<uint8_t>(IFTODT(st.st_mode))};
    // The first hit is enough, as the filter has ruled out a second match.
    return NameProbe::kFound;
  }
  // Not kAbsent: the host name may be spelled in another way, such as "reAdme".
  return NameProbe::kUnknown;
}
