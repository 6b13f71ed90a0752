#include "platform/dos/name_probe.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/dos/alias_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/name_filter.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"

namespace {

std::vector<std::string> Spellings(std::string_view typed) {
  std::string lower(typed);
  for (char& c : lower)
    c = AsciiLower(c);
  std::string upper = AsciiUpperText(typed);
  std::string capitalised = lower;
  capitalised[0] = AsciiUpper(capitalised[0]);
  std::vector<std::string> spellings = {std::string(typed), lower, upper, capitalised};
  for (size_t i = spellings.size(); i-- > 1;)
    if (std::find(spellings.begin(), spellings.begin() + static_cast<long>(i), spellings[i]) !=
        spellings.begin() + static_cast<long>(i))
      spellings.erase(spellings.begin() + static_cast<long>(i));
  return spellings;
}

FilterAnswer AskFilter(const std::string& hostDirectory, std::string_view typed) {
  struct stat st;
  if (!DosSessionActive() || stat(hostDirectory.c_str(), &st) != 0)
    return FilterAnswer::kUnknown;
  DirectoryStamp stamp{st.st_dev,   st.st_ino,         st.st_size,
                       st.st_nlink, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  SessionLock lock;
  return NameFilterLookup(DosNameFilters(), stamp, typed);
}

}  // namespace

NameProbe DosProbeName(const std::string& hostDirectory, std::string_view typed,
                       ProbedName* found) {
  std::string dos;
  if (!IsAsciiText(typed) || !IsShortName(typed) || !CanonicalDosName(typed, &dos) ||
      LooksLikeAlias(dos))
    return NameProbe::kUnknown;
  FilterAnswer answer = AskFilter(hostDirectory, typed);
  if (answer == FilterAnswer::kAbsent)
    return NameProbe::kAbsent;
  if (answer != FilterAnswer::kAtMostOne)
    return NameProbe::kUnknown;
  std::string prefix =
      hostDirectory.empty() || hostDirectory.back() != '/' ? hostDirectory + "/" : hostDirectory;
  for (const std::string& spelling : Spellings(typed)) {
    struct stat st;
    std::string path = prefix + spelling;
    if (lstat(path.c_str(), &st) != 0)
      continue;
    struct stat target;
    bool directory =
        S_ISDIR(st.st_mode) ||
        (S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode));
    *found = {dos, spelling, directory, st.st_ino, static_cast<uint8_t>(IFTODT(st.st_mode))};
    return NameProbe::kFound;
  }
  return NameProbe::kUnknown;
}
