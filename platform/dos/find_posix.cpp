// Find first / find next over a snapshot of the directory's names taken at
// find first. Most entries need nothing beyond the table: the type the host
// listed and the name give their attributes, the listed inode their
// identity. The rest (links, unknown types, and every entry when the caller
// asks for details) have their status read ahead, a window at a time: the windows grow from a few
// entries to thousands, and a large window is read by several threads at once, because reading a
// host file's status waits on the kernel's caches far more than it computes. The threads live only
// while a window is read, so no search leaves any behind.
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
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/file_info.h"
#include "platform/dos/name_probe.h"
#include "platform/dos/path_resolution.h"
#include "platform/dos/quiet_threads_posix.h"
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
  bool pending = false;  // its status is still to be read
  DosFileStatus status;
};

struct Search {
  std::shared_ptr<const DirectoryTable> table;
  std::string parentPath;  // host path of the directory's parent ("." and "..")
  uint32_t end = 0;        // the position after the last one searched
  char fields[11] = {};
  bool everyName = false;  // the fields are all '?'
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
  return search.end;
}

// The DOS name a pattern without wildcards stands for, when it stands for one.
bool ExactName(std::string_view name, std::string* exact) {
  return !HasWildcards(name) && CanonicalDosName(name, exact);
}

const DirectoryEntry& EntryAt(const Search& search, uint32_t position) {
  return DirectoryEntries(*search.table)[position - kFirstEntry];
}

// The attributes an entry surely has, from its name and the type the host
// listed: hidden for a dot-file, directory and system for what cannot change
// into a regular file by following a link. For a type that needs no link
// followed they are all it has but read-only.
uint8_t ListedAttributes(const Search& search, const DirectoryEntry& entry) {
  uint8_t attributes = EntryDotName(*search.table, entry) ? kAttrHidden : 0;
  switch (entry.hostType) {
    case DT_DIR:
      return attributes | kAttrDirectory;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return attributes | kAttrSystem;
    case DT_REG:
      return attributes | kAttrArchive;
    default:
      return attributes;
  }
}

// Whether the position names an entry the search may return, before its
// status is read: for one of directories alone, only a directory or what
// may lead to one.
bool Candidate(const Search& search, uint32_t position) {
  if (position < kFirstEntry)
    return !search.parentPath.empty() &&
           DosPatternMatches(search.fields, position == kDot ? "." : "..");
  const DirectoryEntry& entry = EntryAt(search, position);
  uint8_t listed = ListedAttributes(search, entry);
  if ((search.mask & kFindDirectoriesOnly) != 0 && (listed & kAttrDirectory) == 0 &&
      entry.hostType != DT_LNK && entry.hostType != DT_UNKNOWN)
    return false;  // surely no directory
  return (search.everyName || DosPatternMatches(search.fields, DosNameOf(entry))) &&
         (listed & kRestrictive & ~search.mask) == 0;
}

uint8_t ListedType(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return DT_DIR;
    case S_IFREG:
      return DT_REG;
    case S_IFLNK:
      return DT_LNK;
    case S_IFIFO:
      return DT_FIFO;
    case S_IFSOCK:
      return DT_SOCK;
    case S_IFCHR:
      return DT_CHR;
    case S_IFBLK:
      return DT_BLK;
    default:
      return DT_UNKNOWN;
  }
}

bool NeedsStatus(const Search& search, uint32_t position) {
  if ((search.mask & kFindDetails) != 0)
    return true;
  if (position < kFirstEntry)
    return false;
  uint8_t type = EntryAt(search, position).hostType;
  return type == DT_LNK || type == DT_UNKNOWN;
}

// An entry the host listed without its type is looked at once, without
// following it, and the table keeps what it is; a link is then followed.
void ReadEntryStatus(const Search& search, int directory, Ahead* a) {
  const DirectoryEntry& entry = EntryAt(search, a->position);
  EntryName name = EntryHostName(*search.table, entry);
  if (entry.hostType == DT_UNKNOWN) {
    struct stat st;
    if (directory < 0 || fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return;
    DosLearnEntryType(*search.table, entry, ListedType(st.st_mode));
    if (entry.hostType != DT_LNK && (search.mask & kFindDetails) == 0) {
      a->exists = true;
      a->status.attributes = ListedAttributes(search, entry);
      if (entry.hostType == DT_UNKNOWN)
        a->status.attributes |= kAttrSystem;
      return;
    }
  }
  a->exists = directory >= 0 && DosHostFileStatus(directory, name.c_str(), name.view(), &a->status);
}

void ReadStatuses(const Search& search, int directory, Ahead* const* first, Ahead* const* last) {
  for (Ahead* const* p = first; p != last; ++p) {
    Ahead* a = *p;
    if (a->position < kFirstEntry) {
      const std::string& path = a->position == kDot ? search.table->hostPath : search.parentPath;
      const char* name = a->position == kDot ? "." : "..";
      a->exists = DosHostFileStatus(AT_FDCWD, path.c_str(), name, &a->status);
    } else {
      ReadEntryStatus(search, directory, a);
    }
  }
}

// Reads the statuses the window still needs, in slices on threads of their
// own when they are many. The threads block every signal, which stays the
// program's business.
void ReadWindow(Search& search) {
  std::vector<Ahead*> pending;
  for (Ahead& a : search.ahead)
    if (a.pending)
      pending.push_back(&a);
  if (pending.empty())
    return;
  int directory = open(search.table->hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Ahead* const* first = pending.data();
  size_t count = pending.size();
  // The processors are counted only for a window large enough for threads.
  unsigned threads = std::min<size_t>(kMostThreads, count / kEntriesPerThread);
  if (threads > 1) {
    static const unsigned processors = std::thread::hardware_concurrency();
    threads = std::min(threads, processors);
  }
  std::vector<std::thread> helpers;
  size_t slice = threads > 1 ? (count + threads - 1) / threads : count;
  size_t done = slice;
  // Without threads enough this one reads the rest.
  if (threads > 1) {
    StartQuietThreads([&] {
      for (; done < count; done += slice) {
        Ahead* const* from = first + done;
        Ahead* const* to = first + std::min(count, done + slice);
        helpers.emplace_back(
            [&search, directory, from, to] { ReadStatuses(search, directory, from, to); });
      }
    });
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
  for (; position < end && search.ahead.size() < search.window; ++position) {
    if (!Candidate(search, position))
      continue;
    Ahead a{.position = position, .exists = true, .pending = false, .status = {}};
    if (NeedsStatus(search, position)) {
      a.exists = false;
      a.pending = true;
    } else {
      a.status.attributes = position < kFirstEntry
                                ? kAttrDirectory
                                : ListedAttributes(search, EntryAt(search, position));
    }
    search.ahead.push_back(a);
  }
  search.aheadEnd = position;
  if (search.ahead.empty())
    return false;
  search.window = std::min(search.window * 4, kLargestWindow);
  // Taken before the reading: a change made meanwhile drops the window.
  search.aheadChanges = DosChangeCount();
  ReadWindow(search);
  return true;
}

// Whether the search returns an entry of those attributes.
bool Wanted(const Search& search, uint8_t attributes) {
  return (attributes & kRestrictive & ~search.mask) == 0 &&
         ((search.mask & kFindDirectoriesOnly) == 0 || (attributes & kAttrDirectory) != 0);
}

// Fills the record with the entry at `position`, of those attributes.
void Found(Search& search, uint32_t position, const DosFileStatus& status, DosFindRecord* record) {
  std::string_view name = position == kDot      ? "."
                          : position == kDotDot ? ".."
                                                : DosNameOf(EntryAt(search, position));
  uint64_t identity = 0;
  if (position >= kFirstEntry) {
    const DirectoryEntry& entry = EntryAt(search, position);
    EntryName host = EntryHostName(*search.table, entry);
    identity = DosListedIdentity(search.table->device, EntryInode(*search.table, entry),
                                 host.view(), search.table->modified);
  }
  memcpy(record->reserved + kIdentityByte, &identity, sizeof identity);
  record->attribute = status.attributes;
  record->time = record->date = 0;
  if ((search.mask & kFindDetails) != 0) {
    if (status.modified != search.packedWhen) {
      search.packedWhen = status.modified;
      DosPackTime(status.modified, &search.packedTime, &search.packedDate);
    }
    record->time = search.packedTime;
    record->date = search.packedDate;
  }
  record->size = status.size;
  memset(record->name, 0, sizeof record->name);
  memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
}

// The next entry that needs no status read, found straight from the table;
// false at the first one that does (or the end), *position then on it.
bool NextListed(Search& search, uint32_t* position, DosFindRecord* record) {
  uint32_t end = EndOf(search);
  for (uint32_t p = *position; p < end; ++p) {
    if (NeedsStatus(search, p)) {
      *position = p;
      return false;
    }
    if (!Candidate(search, p))
      continue;
    DosFileStatus status;
    status.attributes =
        p < kFirstEntry ? kAttrDirectory : ListedAttributes(search, EntryAt(search, p));
    if (!Wanted(search, status.attributes))
      continue;  // "." and ".." without the directory bit
    *position = p + 1;
    Found(search, p, status, record);
    return true;
  }
  *position = end;
  return false;
}

DosError Next(Search& search, uint32_t* position, DosFindRecord* record) {
  for (;;) {
    bool current = search.aheadNext < search.ahead.size() && search.aheadAt == *position &&
                   search.aheadChanges == DosChangeCount();
    if (!current) {
      if (NextListed(search, position, record))
        return kDosOk;
      if (!Fill(search, *position)) {
        *position = search.aheadEnd;
        return kDosNoMoreFiles;
      }
    }
    const Ahead& a = search.ahead[search.aheadNext++];
    // The entries between the last one read and the window's end are none
    // the search could return.
    *position = search.aheadNext < search.ahead.size() ? a.position + 1 : search.aheadEnd;
    search.aheadAt = *position;
    if (!a.exists || !Wanted(search, a.status.attributes))
      continue;  // gone since find first, or not asked for
    Found(search, a.position, a.status, record);
    return kDosOk;
  }
}

}  // namespace

DosError DosFindFirst(std::string_view pattern, uint8_t attributeMask, DosFindRecord* record) {
  memset(record->reserved, 0, sizeof record->reserved);
  std::string_view directory, name;
  SplitPattern(pattern, &directory, &name);
  DosPathParts parts;
  DirectoryLook look;
  DosError error = DosResolvePath(directory, DosResolve::kExisting, &parts, &look);
  if (error == kDosFileNotFound)
    return kDosPathNotFound;
  if (error != kDosOk)
    return error;
  std::string exact;
  bool oneName = ExactName(name, &exact);
  Search search;
  // One name is looked up in the table this program holds, else alone in a
  // directory the session has read.
  search.table = DosCachedDirectory(look);
  ProbedName probed;
  switch (oneName ? DosProbeName(look, exact, &probed, search.table == nullptr)
                  : NameProbe::kUnknown) {
    case NameProbe::kAbsent:
      return kDosNoMoreFiles;
    case NameProbe::kFound:
      search.table = DosProbedTable(look, probed, &error);
      break;
    case NameProbe::kUnknown:
      if (search.table == nullptr)
        search.table = DosReadDirectory(look, &error);
      break;
  }
  if (search.table == nullptr)
    return error;
  if ((attributeMask & ~(kFindDetails | kFindDirectoriesOnly)) == kAttrVolume ||
      !DosPatternFields(name, search.fields))
    return kDosNoMoreFiles;
  search.mask = attributeMask;
  search.everyName = std::all_of(std::begin(search.fields), std::end(search.fields),
                                 [](char c) { return c == '?'; });
  if (!parts.dos.empty())
    search.parentPath = HostPathText(parts, parts.dos.size() - 1);
  search.end = kFirstEntry + static_cast<uint32_t>(search.table->count);
  uint32_t position = kDot;
  if (oneName) {
    // One name is looked up by its DOS name; "." and ".." are not it.
    const DirectoryEntry* entry = DosEntryByDosName(*search.table, exact);
    position = search.end;
    if (entry != nullptr) {
      position =
          kFirstEntry + static_cast<uint32_t>(entry - DirectoryEntries(*search.table).data());
      search.end = position + 1;
    }
  }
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

namespace {

// The inode a directory lists for one of its names: under a mount point it is
// that of the directory mounted over, which no status call gives.
bool ListedInode(const std::string& directory, std::string_view name, uint64_t* inode) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr)
    return false;
  bool found = false;
  while (dirent* e = readdir(dir)) {
    if (name == e->d_name) {
      *inode = e->d_ino;
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

bool DosPathHasIdentity(std::string_view path, uint64_t identity) {
  DosPathParts parts;
  if (DosResolvePath(path, DosResolve::kExisting, &parts) != kDosOk || parts.dos.empty())
    return false;  // a root is no listed entry
  std::string parent = HostPathText(parts, parts.dos.size() - 1);
  struct stat directory;
  struct statx st;
  if (stat(parent.c_str(), &directory) != 0 ||
      statx(AT_FDCWD, HostPathText(parts).c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME,
            &st) != 0)
    return false;
  uint64_t inode = st.stx_ino;
  if (makedev(st.stx_dev_major, st.stx_dev_minor) != directory.st_dev &&
      !ListedInode(parent, parts.host.back(), &inode))
    return false;
  uint64_t born = 0;
  if ((st.stx_mask & STATX_BTIME) != 0)
    born = static_cast<uint64_t>(st.stx_btime.tv_sec) * 1000000000u + st.stx_btime.tv_nsec;
  return DosIdentityHolds(identity, directory.st_dev, inode, parts.host.back(), born);
}

void DosResetFind() {
  finds = FindState{};
}
