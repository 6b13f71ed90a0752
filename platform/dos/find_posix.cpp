// Find first / find next over a snapshot of the directory's names taken at
// find first; each entry's attributes, size and time are read when find next
// reaches it. The record's reserved bytes name the search and its position.
#include "platform/dos/find.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/file_info.h"
#include "platform/dos/session_internal.h"

namespace {

constexpr uint8_t kRecordMark[2] = {'Z', 'f'};
// Searches nobody finished are dropped, oldest first, beyond this many.
constexpr size_t kOpenSearches = 64;
constexpr int32_t kDot = -2;
constexpr int32_t kDotDot = -1;
constexpr uint8_t kRestrictive = kAttrHidden | kAttrSystem | kAttrDirectory;

struct Search {
  std::shared_ptr<const DirectoryTable> table;
  std::string parentPath;  // host path of the directory's parent ("." and "..")
  uint8_t mask = 0;
  std::vector<int32_t> matches;  // kDot, kDotDot or an index into table->entries
};

struct FindState {
  std::map<uint32_t, Search> searches;
  uint32_t nextId = 1;
};
FindState finds;

void WriteState(DosFindRecord* record, uint32_t id, uint32_t position) {
  memcpy(record->reserved, kRecordMark, sizeof kRecordMark);
  memcpy(record->reserved + 2, &id, sizeof id);
  memcpy(record->reserved + 6, &position, sizeof position);
}

// Splits "C:\DIR\*.TXT" into "C:\DIR" and "*.TXT" ("C:" and "*.*" for "C:*.*").
void SplitPattern(std::string_view pattern, std::string_view* directory, std::string_view* name) {
  size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    cut = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
    *directory = pattern.substr(0, cut);
    *name = pattern.substr(cut);
    return;
  }
  *directory = pattern.substr(0, cut == 0 || (cut == 2 && pattern[1] == ':') ? cut + 1 : cut);
  *name = pattern.substr(cut + 1);
}

DosError Next(Search& search, uint32_t* position, DosFindRecord* record) {
  const DirectoryTable& table = *search.table;
  while (*position < search.matches.size()) {
    int32_t match = search.matches[(*position)++];
    std::string name = match == kDot ? "." : match == kDotDot ? ".." : table.entries[match].dos;
    std::string host = match == kDot      ? table.hostPath
                       : match == kDotDot ? search.parentPath
                                          : JoinHostPath(table.hostPath, table.entries[match].host);
    DosFileInfo info;
    std::string_view hostName = match >= 0 ? std::string_view(table.entries[match].host) : name;
    if (!DosHostFileInfo(host, hostName, &info))
      continue;  // gone since find first
    if ((info.attributes & kRestrictive & ~search.mask) != 0)
      continue;
    record->attribute = info.attributes;
    record->time = info.time;
    record->date = info.date;
    record->size = info.size;
    memset(record->name, 0, sizeof record->name);
    memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

}  // namespace

DosError DosFindFirst(std::string_view pattern, uint8_t attributeMask, DosFindRecord* record) {
  memset(record->reserved, 0, sizeof record->reserved);
  std::string_view directory, name;
  SplitPattern(pattern, &directory, &name);
  DosPathParts parts;
  DosError error = DosResolvePath(directory, DosResolve::kExisting, &parts);
  if (error == kDosFileNotFound)
    return kDosPathNotFound;
  if (error != kDosOk)
    return error;
  Search search;
  search.table = DosReadDirectory(HostPathText(parts), &error);
  if (search.table == nullptr)
    return error;
  char fields[11];
  if (attributeMask == kAttrVolume || !DosPatternFields(name, fields))
    return kDosNoMoreFiles;
  search.mask = attributeMask;
  if (!parts.dos.empty()) {
    search.parentPath = HostPathText(parts, parts.dos.size() - 1);
    if (DosPatternMatches(fields, "."))
      search.matches.push_back(kDot);
    if (DosPatternMatches(fields, ".."))
      search.matches.push_back(kDotDot);
  }
  const std::vector<DirectoryEntry>& entries = search.table->entries;
  for (size_t i = 0; i < entries.size(); ++i)
    if (DosPatternMatches(fields, entries[i].dos))
      search.matches.push_back(static_cast<int32_t>(i));
  uint32_t position = 0;
  error = Next(search, &position, record);
  if (error != kDosOk)
    return error;
  uint32_t id = finds.nextId++;
  WriteState(record, id, position);
  if (position < search.matches.size()) {
    finds.searches.emplace(id, std::move(search));
    if (finds.searches.size() > kOpenSearches)
      finds.searches.erase(finds.searches.begin());
  }
  return kDosOk;
}

DosError DosFindNext(DosFindRecord* record) {
  if (memcmp(record->reserved, kRecordMark, sizeof kRecordMark) != 0)
    return kDosNoMoreFiles;
  uint32_t id = 0, position = 0;
  memcpy(&id, record->reserved + 2, sizeof id);
  memcpy(&position, record->reserved + 6, sizeof position);
  auto found = finds.searches.find(id);
  if (found == finds.searches.end())
    return kDosNoMoreFiles;
  DosError error = Next(found->second, &position, record);
  if (error != kDosOk || position >= found->second.matches.size())
    finds.searches.erase(found);
  WriteState(record, id, position);
  return error;
}

void DosResetFind() {
  finds = FindState{};
}
