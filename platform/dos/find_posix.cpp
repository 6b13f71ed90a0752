// Find first / find next over a snapshot of the directory's names taken at
// find first. A search reads its entries' attributes, size and time ahead, a
// window at a time: the windows grow from a few entries to thousands, and a
// large window is read by several threads at once, because reading a host
// file's status waits on the kernel's caches far more than it computes. The
// threads live only while a window is read, so no search leaves any behind.
//
// A window is dropped when the session's change count moves (any change our
// programs made through the platform), so a program that changes a file
// between two calls finds it as it is; a change a host program makes meanwhile
// is seen from the next window on, as if the search had run a little earlier.
//
// The record's reserved bytes name the search and its position: 0 and 1 are
// "." and "..", 2 + i the table's entry i; bytes 12-19 hold the identity of
// what was found.
#include "platform/dos/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/file_info.h"
#include "platform/dos/path_resolution.h"
#include "platform/dos/session_internal.h"

namespace {

constexpr uint8_t kRecordMark[2] = {'Z', 'f'};
// Searches nobody finished are dropped, oldest first, beyond this many.
constexpr size_t kOpenSearches = 64;
constexpr uint32_t kDot = 0;
constexpr uint32_t kDotDot = 1;
constexpr uint32_t kFirstEntry = 2;
constexpr size_t kIdentityByte = 12;
constexpr uint8_t kRestrictive = kAttrHidden | kAttrSystem | kAttrDirectory;
// A search that wants one name reads few; one that goes on reads more each time.
constexpr size_t kFirstWindow = 32;
constexpr size_t kLargestWindow = 16384;
// Below this many entries a thread costs more than it saves.
constexpr size_t kEntriesPerThread = 512;
constexpr unsigned kMostThreads = 8;

struct Ahead {
  uint32_t position = 0;
  bool exists = false;
  DosFileStatus status;
};

struct Search {
  std::shared_ptr<const DirectoryTable> table;
  std::string parentPath;  // host path of the directory's parent ("." and "..")
  char fields[11] = {};
  uint8_t mask = 0;
  // The window: entries read ahead of the position aheadAt, up to aheadEnd.
  std::vector<Ahead> ahead;
  size_t aheadNext = 0;
  uint32_t aheadAt = 0;
  uint32_t aheadEnd = 0;
  uint32_t aheadChanges = 0;
  size_t window = kFirstWindow;
  // The last time packed: the files of a directory often share their second.
  time_t packedWhen = -1;
  uint16_t packedTime = 0;
  uint16_t packedDate = 0;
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

uint32_t EndOf(const Search& search) {
  return kFirstEntry + static_cast<uint32_t>(search.table->count);
}

const DirectoryEntry& EntryAt(const Search& search, uint32_t position) {
  return DirectoryEntries(*search.table)[position - kFirstEntry];
}

// The attributes an entry surely has, from its name and the type the host
// listed: hidden for a dot-file, directory and system for what cannot change
// into a regular file by following a link.
uint8_t ListedAttributes(const Search& search, const DirectoryEntry& entry) {
  uint8_t attributes = EntryHostName(*search.table, entry)[0] == '.' ? kAttrHidden : 0;
  switch (entry.hostType) {
    case DT_DIR:
      return attributes | kAttrDirectory;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return attributes | kAttrSystem;
    default:
      return attributes;
  }
}

// Whether the position names an entry the search may return, before its
// status is read.
bool Candidate(const Search& search, uint32_t position) {
  if (position < kFirstEntry)
    return !search.parentPath.empty() &&
           DosPatternMatches(search.fields, position == kDot ? "." : "..");
  const DirectoryEntry& entry = EntryAt(search, position);
  return DosPatternMatches(search.fields, DosNameOf(entry)) &&
         (ListedAttributes(search, entry) & kRestrictive & ~search.mask) == 0;
}

void ReadStatuses(const Search& search, int directory, Ahead* first, Ahead* last) {
  for (Ahead* a = first; a != last; ++a) {
    if (a->position < kFirstEntry) {
      const std::string& path = a->position == kDot ? search.table->hostPath : search.parentPath;
      const char* name = a->position == kDot ? "." : "..";
      a->exists = DosHostFileStatus(AT_FDCWD, path.c_str(), name, &a->status);
    } else {
      std::string_view name = EntryHostName(*search.table, EntryAt(search, a->position));
      a->exists = directory >= 0 && DosHostFileStatus(directory, name.data(), name, &a->status);
    }
  }
}

// Reads the window's statuses, in slices on threads of their own when it is
// large. The threads block every signal, which stays the program's business.
void ReadWindow(Search& search) {
  int directory = open(search.table->hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Ahead* first = search.ahead.data();
  size_t count = search.ahead.size();
  static const unsigned processors = std::thread::hardware_concurrency();
  unsigned threads = std::min<size_t>({kMostThreads, processors, count / kEntriesPerThread});
  std::vector<std::thread> helpers;
  size_t slice = threads > 1 ? (count + threads - 1) / threads : count;
  size_t done = slice;
  if (threads > 1) {
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    try {
      for (; done < count; done += slice) {
        Ahead* from = first + done;
        Ahead* to = first + std::min(count, done + slice);
        helpers.emplace_back(
            [&search, directory, from, to] { ReadStatuses(search, directory, from, to); });
      }
    } catch (const std::system_error&) {
      // No thread to be had: this one reads the rest.
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }
  ReadStatuses(search, directory, first, first + std::min(count, slice));
  if (done < count)
    ReadStatuses(search, directory, first + done, first + count);
  for (std::thread& helper : helpers)
    helper.join();
  if (directory >= 0)
    close(directory);
}

// Reads the window that starts at `position`; false when no entry is left.
bool Fill(Search& search, uint32_t position) {
  search.ahead.clear();
  search.aheadNext = 0;
  search.aheadAt = position;
  uint32_t end = EndOf(search);
  for (; position < end && search.ahead.size() < search.window; ++position)
    if (Candidate(search, position))
      search.ahead.push_back(Ahead{.position = position, .exists = false, .status = {}});
  search.aheadEnd = position;
  if (search.ahead.empty())
    return false;
  search.window = std::min(search.window * 4, kLargestWindow);
  // Taken before the reading: a change made meanwhile drops the window.
  search.aheadChanges = DosChangeCount();
  ReadWindow(search);
  return true;
}

DosError Next(Search& search, uint32_t* position, DosFindRecord* record) {
  for (;;) {
    bool current = search.aheadNext < search.ahead.size() && search.aheadAt == *position &&
                   search.aheadChanges == DosChangeCount();
    if (!current && !Fill(search, *position)) {
      *position = search.aheadEnd;
      return kDosNoMoreFiles;
    }
    const Ahead& a = search.ahead[search.aheadNext++];
    // The entries between the last one read and the window's end are none
    // the search could return.
    *position = search.aheadNext < search.ahead.size() ? a.position + 1 : search.aheadEnd;
    search.aheadAt = *position;
    if (!a.exists || (a.status.attributes & kRestrictive & ~search.mask) != 0)
      continue;  // gone since find first, or not asked for
    std::string_view name = a.position == kDot      ? "."
                            : a.position == kDotDot ? ".."
                                                    : DosNameOf(EntryAt(search, a.position));
    uint64_t identity =
        a.position < kFirstEntry
            ? 0
            : DosHostFileIdentity(a.status,
                                  EntryHostName(*search.table, EntryAt(search, a.position)));
    memcpy(record->reserved + kIdentityByte, &identity, sizeof identity);
    record->attribute = a.status.attributes;
    if (a.status.modified != search.packedWhen) {
      search.packedWhen = a.status.modified;
      DosPackTime(a.status.modified, &search.packedTime, &search.packedDate);
    }
    record->time = search.packedTime;
    record->date = search.packedDate;
    record->size = a.status.size;
    memset(record->name, 0, sizeof record->name);
    memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
    return kDosOk;
  }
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
  if (attributeMask == kAttrVolume || !DosPatternFields(name, search.fields))
    return kDosNoMoreFiles;
  search.mask = attributeMask;
  if (!parts.dos.empty())
    search.parentPath = HostPathText(parts, parts.dos.size() - 1);
  uint32_t position = kDot;
  error = Next(search, &position, record);
  if (error != kDosOk)
    return error;
  uint32_t id = finds.nextId++;
  WriteState(record, id, position);
  if (position < EndOf(search)) {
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
  if (error != kDosOk || position >= EndOf(found->second))
    finds.searches.erase(found);
  WriteState(record, id, position);
  return error;
}

uint64_t DosFoundIdentity(const DosFindRecord& record) {
  uint64_t identity = 0;
  memcpy(&identity, record.reserved + kIdentityByte, sizeof identity);
  return identity;
}

DosError DosPathIdentity(std::string_view path, uint64_t* identity) {
  *identity = 0;
  DosPathParts parts;
  DosError error = DosResolvePath(path, DosResolve::kExisting, &parts);
  if (error != kDosOk)
    return error;
  if (parts.dos.empty())
    return kDosFileNotFound;  // a root is no listed entry
  DosFileStatus status;
  if (!DosHostFileStatus(AT_FDCWD, HostPathText(parts).c_str(), parts.host.back(), &status))
    return kDosFileNotFound;
  *identity = DosHostFileIdentity(status, parts.host.back());
  return kDosOk;
}

void DosResetFind() {
  finds = FindState{};
}
