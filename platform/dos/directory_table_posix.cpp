#include "platform/dos/directory_table.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/dos/alias_table.h"
#include "platform/dos/code_page.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/name_filter.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"

namespace {

constexpr size_t kCachedTables = 8;
constexpr size_t kHostNameMax = 255;
constexpr int64_t kNanoseconds = 1000000000;
// Whole seconds (or FAT's two) and the kernel's coarse clock, behind the
// real-time clock by a scheduler tick (10 ms at the slowest), with room.
constexpr int64_t kCoarseSlack = 3 * kNanoseconds;
constexpr int64_t kFineSlack = kNanoseconds / 20;

struct CachedTable {
  std::shared_ptr<const DirectoryTable> table;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  nlink_t links = 0;
  timespec modified = {};
  bool trusted = false;
  uint64_t lastUse = 0;
};

struct DirectoryCache {
  std::vector<CachedTable> tables;
  uint64_t clock = 0;
  bool rememberAliases = true;
};
DirectoryCache cache;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const CachedTable& c, const struct stat& st) {
  return c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
         c.links == st.st_nlink && SameTime(c.modified, st.st_mtim);
}

// Where an entry's host name is (DirectoryEntry::hostForm): apart in the
// names, which a wide inode's high half follows after the NUL, or spelled by
// the DOS name with the letters of hostOffset's bits in lower case.
constexpr uint8_t kNameApart = 0;
constexpr uint8_t kNameInDos = 1;
constexpr uint8_t kWideInode = 2;

DirectoryEntry* Entries(DirectoryTable& table) {
  return static_cast<DirectoryEntry*>(table.entries.data);
}

char* Names(const DirectoryTable& table) {
  return static_cast<char*>(table.names.data);
}

// Keeps a host name apart, with the inode's high half when it has one.
bool KeepApart(DirectoryTable& table, DirectoryEntry& entry, std::string_view name,
               uint32_t inodeHigh) {
  size_t bytes = name.size() + 1 + (inodeHigh != 0 ? sizeof inodeHigh : 0);
  if (!HostPagesReserve(table.names, table.nameBytes + bytes))
    return false;
  char* at = Names(table) + table.nameBytes;
  memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  if (inodeHigh != 0)
    memcpy(at + name.size() + 1, &inodeHigh, sizeof inodeHigh);
  entry.hostOffset = static_cast<uint32_t>(table.nameBytes);
  entry.hostLength = static_cast<uint8_t>(name.size());
  entry.hostForm = inodeHigh != 0 ? kWideInode : kNameApart;
  table.nameBytes += bytes;
  return true;
}

// Appends one host name; false when the host has no memory left.
bool Append(DirectoryTable& table, const dirent& e) {
  std::string_view name = e.d_name;
  if (name.size() > kHostNameMax)
    return true;  // no host call could name it
  if (!HostPagesReserve(table.entries, (table.count + 1) * sizeof(DirectoryEntry)))
    return false;
  DirectoryEntry& entry = Entries(table)[table.count];
  entry = DirectoryEntry{};
  entry.hostType = e.d_type;
  entry.hostInode = static_cast<uint32_t>(e.d_ino);
  uint32_t inodeHigh = static_cast<uint32_t>(static_cast<uint64_t>(e.d_ino) >> 32);
  uint16_t lowered = 0;
  if (inodeHigh == 0 && DosPlainName(name, entry.dos, &lowered)) {
    entry.hostOffset = lowered;
    entry.hostLength = static_cast<uint8_t>(name.size());
    entry.hostForm = kNameInDos;
  } else if (!KeepApart(table, entry, name, inodeHigh)) {
    return false;
  }
  ++table.count;
  return true;
}

// Keeps every host name apart, as DosNameDirectory wants them.
bool SpellOut(DirectoryTable& table) {
  DirectoryEntry* entries = Entries(table);
  for (size_t i = 0; i < table.count; ++i) {
    DirectoryEntry& entry = entries[i];
    if (entry.hostForm != kNameInDos)
      continue;
    EntryName name = EntryHostName(table, entry);
    if (!KeepApart(table, entry, name.view(), 0))
      return false;
  }
  return true;
}

// The host name of an entry whose name is kept apart.
std::string_view ApartName(const DirectoryTable& table, const DirectoryEntry& entry) {
  return {Names(table) + entry.hostOffset, entry.hostLength};
}

bool AllPlain(const DirectoryTable& table) {
  for (const DirectoryEntry& entry : DirectoryEntries(table))
    if (entry.hostForm != kNameInDos)
      return false;
  return true;
}

std::shared_ptr<DirectoryTable> Read(const std::string& hostPath, const struct stat& st,
                                     bool remember, DosError* error) {
  DIR* dir = opendir(hostPath.c_str());
  if (dir == nullptr) {
    *error = DosErrorOfErrno(errno, false);
    return nullptr;
  }
  auto table = std::make_shared<DirectoryTable>();
  table->hostPath = hostPath;
  table->modified = st.st_mtim;
  bool room = true;
  while (dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
      continue;
    if (!(room = Append(*table, *e)))
      break;
  }
  closedir(dir);
  if (!room) {
    *error = kDosNotEnoughMemory;
    return nullptr;
  }
  table->device = st.st_dev;
  table->inode = st.st_ino;
  if (!DosNameTable(*table, remember)) {
    *error = kDosNotEnoughMemory;
    return nullptr;
  }
  return table;
}

DirectoryStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Leaves the filter of a large table's names in the session.
void RecordFilter(const DirectoryTable& table, const struct stat& st) {
  if (table.count < kFilteredNames || !DosSessionActive())
    return;
  SessionLock lock;
  NameFilterSlot* slot = NameFilterBegin(DosNameFilters(), StampOf(st), table.count);
  for (const DirectoryEntry& entry : DirectoryEntries(table)) {
    // The filter folds case, so a plain name's DOS name stands for its host
    // name, and a plain name has no twin. An ASCII 8.3 name kept apart that
    // did not keep its letters has one.
    if (entry.hostForm == kNameInDos) {
      NameFilterAdd(slot, DosNameOf(entry));
      continue;
    }
    std::string_view host = ApartName(table, entry);
    bool twin =
        IsAsciiText(host) && IsShortName(host) && !AsciiEqualIgnoringCase(host, DosNameOf(entry));
    NameFilterAdd(slot, host, twin);
  }
}

const DirectoryEntry* ByDosName(const DirectoryTable& table, std::string_view dosName) {
  if (dosName.size() > kDosNameBytes)
    return nullptr;
  DirectoryEntry key;
  memcpy(key.dos, dosName.data(), dosName.size());
  auto less = [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return memcmp(a.dos, b.dos, kDosNameBytes) < 0;
  };
  std::span<const DirectoryEntry> entries = DirectoryEntries(table);
  auto it = std::lower_bound(entries.begin(), entries.end(), key, less);
  return it != entries.end() && !less(key, *it) ? &*it : nullptr;
}

// True when the session gave the alias to a host name the directory no
// longer holds.
bool Retired(const DirectoryTable& table, const std::string& dosName) {
  AliasDirectory aliases = DosAliasDirectory(table);
  if (aliases.table == nullptr)
    return false;
  char dos[kDosNameBytes] = {};
  memcpy(dos, dosName.data(), dosName.size());
  SessionLock lock;
  return AliasTaken(aliases, dos);
}

}  // namespace

bool DosAliasRetired(const DirectoryTable& table, const std::string& dosName) {
  return dosName.size() <= kDosNameBytes && LooksLikeAlias(dosName) &&
         ByDosName(table, dosName) == nullptr && Retired(table, dosName);
}

AliasDirectory DosAliasDirectory(const DirectoryTable& table) {
  return {DosSessionActive() ? DosAliasTable() : nullptr, table.device, table.inode};
}

bool DosNameTable(DirectoryTable& table, bool remember) {
  AliasDirectory aliases = remember ? DosAliasDirectory(table) : AliasDirectory{};
  const AliasDirectory* memory = aliases.table != nullptr ? &aliases : nullptr;
  if (AllPlain(table)) {
    bool known = false;
    if (memory != nullptr) {
      SessionLock lock;
      known = AliasDirectoryKnown(aliases);
    }
    // A name the table knows may keep an alias it was given before.
    if (!known && DosSortNamed(Entries(table), table.count))
      return true;
  }
  if (!SpellOut(table))
    return false;
  if (memory == nullptr)
    return DosNameDirectory(Entries(table), table.count, Names(table));
  SessionLock lock;
  return DosNameDirectory(Entries(table), table.count, Names(table), memory);
}

std::span<const DirectoryEntry> DirectoryEntries(const DirectoryTable& table) {
  return {static_cast<const DirectoryEntry*>(table.entries.data), table.count};
}

EntryName EntryHostName(const DirectoryTable& table, const DirectoryEntry& entry) {
  EntryName name;
  name.length = entry.hostLength;
  if (entry.hostForm != kNameInDos) {
    name.stored = Names(table) + entry.hostOffset;
    return name;
  }
  for (size_t i = 0; i < entry.hostLength; ++i) {
    char c = entry.dos[i];
    name.spelled[i] = (entry.hostOffset >> i & 1) != 0 ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

bool EntryDotName(const DirectoryTable& table, const DirectoryEntry& entry) {
  return entry.hostForm != kNameInDos && Names(table)[entry.hostOffset] == '.';
}

uint64_t EntryInode(const DirectoryTable& table, const DirectoryEntry& entry) {
  uint32_t high = 0;
  if (entry.hostForm == kWideInode)
    memcpy(&high, Names(table) + entry.hostOffset + entry.hostLength + 1, sizeof high);
  return uint64_t{high} << 32 | entry.hostInode;
}

void DosLearnEntryType(const DirectoryTable& table, const DirectoryEntry& entry, uint8_t type) {
  // The entries live in the table's own writable pages; only the type moves.
  auto* entries = static_cast<DirectoryEntry*>(table.entries.data);
  entries[&entry - entries].hostType = type;
}

bool DosTableTrusted(const timespec& modified, const timespec& readAt) {
  // A change made after readAt is stamped no earlier than a tick (or, on a
  // file system that keeps whole seconds, two seconds) before it, so it moves
  // a time that lay longer than that before readAt. Such file systems show no
  // sub-millisecond part; a finer time that happens to have none only costs
  // a second reading.
  int64_t slack = modified.tv_nsec % 1000000 == 0 ? kCoarseSlack : kFineSlack;
  int64_t age = (static_cast<int64_t>(readAt.tv_sec) - modified.tv_sec) * kNanoseconds +
                (readAt.tv_nsec - modified.tv_nsec);
  return age > slack;
}

std::shared_ptr<const DirectoryTable> DosReadDirectory(const std::string& hostPath,
                                                       DosError* error) {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) {
    *error = DosErrorOfErrno(errno, false);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = kDosPathNotFound;
    return nullptr;
  }
  ++cache.clock;
  auto cached = std::find_if(cache.tables.begin(), cache.tables.end(),
                             [&](const CachedTable& c) { return c.table->hostPath == hostPath; });
  if (cached != cache.tables.end() && cached->trusted && Unchanged(*cached, st)) {
    cached->lastUse = cache.clock;
    return cached->table;
  }
  // The old table goes first, so two large ones are never held at once.
  if (cached != cache.tables.end())
    cached->table.reset();
  std::shared_ptr<DirectoryTable> table = Read(hostPath, st, cache.rememberAliases, error);
  if (table == nullptr) {
    if (cached != cache.tables.end())
      cache.tables.erase(cached);
    return nullptr;
  }
  if (cached == cache.tables.end()) {
    if (cache.tables.size() < kCachedTables) {
      cached = cache.tables.emplace(cache.tables.end());
    } else {
      cached = std::min_element(
          cache.tables.begin(), cache.tables.end(),
          [](const CachedTable& a, const CachedTable& b) { return a.lastUse < b.lastUse; });
    }
  }
  *cached = {table,
             st.st_dev,
             st.st_ino,
             st.st_size,
             st.st_nlink,
             st.st_mtim,
             DosTableTrusted(st.st_mtim, now),
             cache.clock};
  if (cached->trusted)
    RecordFilter(*table, st);
  return table;
}

const DirectoryEntry* DosEntryByDosName(const DirectoryTable& table, std::string_view dosName) {
  return ByDosName(table, dosName);
}

bool DosNameSurelyAbsent(const std::string& hostPath, std::string_view name) {
  struct stat st;
  if (!DosSessionActive() || stat(hostPath.c_str(), &st) != 0)
    return false;
  SessionLock lock;
  return NameFilterExcludes(DosNameFilters(), StampOf(st), name);
}

const DirectoryEntry* DosFindEntry(const DirectoryTable& table, std::string_view typed) {
  std::string upper(typed);
  for (char& c : upper)
    c = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
  // A deleted file's alias names nothing, ever.
  auto byDosName = [&table](const std::string& name, bool* retired) {
    const DirectoryEntry* e = ByDosName(table, name);
    *retired = e == nullptr && name.size() <= kDosNameBytes && LooksLikeAlias(name) &&
               Retired(table, name);
    return e;
  };
  bool retired = false;
  if (const DirectoryEntry* e = byDosName(upper, &retired); e != nullptr || retired)
    return e;
  // A host spelling is honoured only when no other name of the directory is
  // the same regardless of case, so the case typed never picks one of them.
  const DirectoryEntry* folded = nullptr;
  int foldedCount = 0;
  for (const DirectoryEntry& e : DirectoryEntries(table)) {
    std::string_view host = e.hostForm == kNameInDos ? DosNameOf(e) : ApartName(table, e);
    if (AsciiEqualIgnoringCase(host, typed)) {
      folded = &e;
      ++foldedCount;
    }
  }
  if (foldedCount == 1)
    return folded;
  std::string canonical;
  if (CanonicalDosName(typed, &canonical) && canonical != upper)
    return byDosName(canonical, &retired);
  return nullptr;
}

void DosRememberAliases(bool remember) {
  cache.rememberAliases = remember;
}

void DosForgetDirectory(const std::string& hostPath) {
  std::erase_if(cache.tables, [&](const CachedTable& c) { return c.table->hostPath == hostPath; });
  DosNoteChange();
}

void DosForgetAllDirectories() {
  cache.tables.clear();
}

uint32_t DosChangeCount() {
  return std::atomic_ref<uint32_t>(DosShared().changeCount).load(std::memory_order_acquire);
}

void DosNoteChange() {
  if (DosSessionActive())
    std::atomic_ref<uint32_t>(DosShared().changeCount).fetch_add(1, std::memory_order_release);
}
