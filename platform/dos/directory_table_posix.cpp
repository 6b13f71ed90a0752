#include "platform/dos/directory_table.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/alias_table.h"
#include "platform/dos/code_page.h"
#include "platform/dos/directory_listing.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/name_filter.h"
#include "platform/dos/name_probe.h"
#include "platform/dos/quiet_threads_posix.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"

namespace {

// Enough tables for the walk along a usual PATH (every directory on the way
// to each entry), which starting each host program takes; but no more
// entries than a million-name directory and some small ones hold.
constexpr size_t kCachedTables = 48;
constexpr size_t kCachedEntries = 1200000;
constexpr size_t kHostNameMax = 255;
constexpr int64_t kNanoseconds = 1000000000;
// Whole seconds (or FAT's two) and the kernel's coarse clock, behind the
// real-time clock by a scheduler tick (10 ms at the slowest), with room.
constexpr int64_t kCoarseSlack = 3 * kNanoseconds;
constexpr int64_t kFineSlack = kNanoseconds / 20;
// Below this many entries a sorting thread costs more than it saves; at
// most 2^kSortLevels threads sort.
constexpr size_t kSortedAlone = 16384;
constexpr int kSortLevels = 3;

struct CachedTable {
  std::shared_ptr<const DirectoryTable> table;
  DirectoryStamp stamp;  // the directory's when the table was read
  bool trusted = false;
  uint64_t lastUse = 0;
};

struct DirectoryCache {
  std::vector<CachedTable> tables;
  uint64_t clock = 0;
  bool rememberAliases = true;
};
DirectoryCache cache;

// Drops the tables used longest ago until a table of `count` entries more
// fits both bounds.
void MakeRoom(size_t count) {
  auto entries = [] {
    size_t total = 0;
    for (const CachedTable& c : cache.tables)
      total += c.table->count;
    return total;
  };
  while (!cache.tables.empty() &&
         (cache.tables.size() >= kCachedTables || entries() + count > kCachedEntries))
    cache.tables.erase(std::min_element(
        cache.tables.begin(), cache.tables.end(),
        [](const CachedTable& a, const CachedTable& b) { return a.lastUse < b.lastUse; }));
}

bool Unchanged(const CachedTable& c, const DirectoryStamp& now) {
  const DirectoryStamp& then = c.stamp;
  return then.device == now.device && then.inode == now.inode && then.size == now.size &&
         then.links == now.links && then.modifiedSeconds == now.modifiedSeconds &&
         then.modifiedNanoseconds == now.modifiedNanoseconds;
}

timespec ModifiedOf(const DirectoryStamp& stamp) {
  return {static_cast<time_t>(stamp.modifiedSeconds), static_cast<long>(stamp.modifiedNanoseconds)};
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

// Keeps a plain entry's host name apart.
bool KeepApart(DirectoryTable& table, DirectoryEntry& entry, std::string_view name) {
  if (!HostPagesReserve(table.names, table.nameBytes + name.size() + 1))
    return false;
  char* at = Names(table) + table.nameBytes;
  memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  entry.hostOffset = static_cast<uint32_t>(table.nameBytes);
  entry.hostForm = kNameApart;
  table.nameBytes += name.size() + 1;
  return true;
}

// An entry of a listed name, with the name kept apart (its offset counted
// in `apart`) unless it is plain; false for a name no host call could take.
bool Convert(const dirent64& e, DirectoryEntry* entry, std::string* apart) {
  std::string_view name = e.d_name;
  if (name.size() > kHostNameMax)
    return false;
  *entry = DirectoryEntry{};
  entry->hostType = e.d_type;
  entry->hostInode = static_cast<uint32_t>(e.d_ino);
  entry->hostLength = static_cast<uint8_t>(name.size());
  uint32_t inodeHigh = static_cast<uint32_t>(e.d_ino >> 32);
  uint16_t lowered = 0;
  if (inodeHigh == 0 && DosPlainName(name, entry->dos, &lowered)) {
    entry->hostOffset = lowered;
    entry->hostForm = kNameInDos;
    return true;
  }
  entry->hostOffset = static_cast<uint32_t>(apart->size());
  entry->hostForm = inodeHigh != 0 ? kWideInode : kNameApart;
  apart->append(name);
  apart->push_back('\0');
  if (inodeHigh != 0)
    apart->append(reinterpret_cast<const char*>(&inodeHigh), sizeof inodeHigh);
  return true;
}

// The listing hands its batches in from several threads: each is converted
// on its own and then appended under the lock.
struct Taking {
  DirectoryTable& table;
  std::mutex lock;
  bool room = true;
};

bool Take(Taking& taking, const dirent64* const* listed, size_t count) {
  std::vector<DirectoryEntry> entries(count);
  std::string apart;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i)
    kept += Convert(*listed[i], &entries[kept], &apart) ? 1 : 0;
  DirectoryTable& table = taking.table;
  std::lock_guard<std::mutex> hold(taking.lock);
  if (!HostPagesReserve(table.entries, (table.count + kept) * sizeof(DirectoryEntry)) ||
      !HostPagesReserve(table.names, table.nameBytes + apart.size())) {
    taking.room = false;
    return false;
  }
  DirectoryEntry* to = Entries(table) + table.count;
  for (size_t i = 0; i < kept; ++i) {
    to[i] = entries[i];
    if (to[i].hostForm != kNameInDos)
      to[i].hostOffset += static_cast<uint32_t>(table.nameBytes);
  }
  if (!apart.empty())  // no names may have been mapped yet
    memcpy(Names(table) + table.nameBytes, apart.data(), apart.size());
  table.count += kept;
  table.nameBytes += apart.size();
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
    if (!KeepApart(table, entry, name.view()))
      return false;
  }
  return true;
}

// Sorts by DOS name. A large table is split about the median of a few of
// its entries and the parts sorted on threads of their own, which block
// every signal (the program's business) and end with the sorting.
void SortEntries(DirectoryEntry* first, DirectoryEntry* last, int levels) {
  constexpr DosNameOrder less;
  size_t count = static_cast<size_t>(last - first);
  if (levels == 0 || count < kSortedAlone) {
    std::sort(first, last, less);
    return;
  }
  DirectoryEntry sample[9];
  for (size_t i = 0; i < 9; ++i)
    sample[i] = first[i * (count - 1) / 8];
  std::nth_element(sample, sample + 4, sample + 9, less);
  const DirectoryEntry pivot = sample[4];
  DirectoryEntry* middle =
      std::partition(first, last, [&](const DirectoryEntry& e) { return less(e, pivot); });
  std::thread other;
  // Without a thread this one sorts both parts.
  StartQuietThreads([&] { other = std::thread(SortEntries, middle, last, levels - 1); });
  SortEntries(first, middle, levels - 1);
  if (other.joinable())
    other.join();
  else
    SortEntries(middle, last, levels - 1);
}

// Sorts a table of plain names; false when two are twins regardless of case.
bool SortPlain(DirectoryTable& table) {
  DirectoryEntry* entries = Entries(table);
  SortEntries(entries, entries + table.count, kSortLevels);
  constexpr DosNameOrder less;
  for (size_t i = 1; i < table.count; ++i)
    if (!less(entries[i - 1], entries[i]))
      return false;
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

std::shared_ptr<DirectoryTable> Read(const std::string& hostPath, const DirectoryStamp& stamp,
                                     bool remember, DosError* error) {
  auto table = std::make_shared<DirectoryTable>();
  table->hostPath = hostPath;
  table->modified = ModifiedOf(stamp);
  Taking taking{*table, {}, true};
  auto take = [&taking](const dirent64* const* listed, size_t count) {
    return Take(taking, listed, count);
  };
  if (!ListHostDirectory(hostPath, take, stamp.size)) {
    *error = !taking.room ? kDosNotEnoughMemory : DosErrorOfErrno(errno, false);
    return nullptr;
  }
  table->device = stamp.device;
  table->inode = stamp.inode;
  if (!DosNameTable(*table, remember)) {
    *error = kDosNotEnoughMemory;
    return nullptr;
  }
  return table;
}

// Leaves the filter of a table's names in the session.
void RecordFilter(const DirectoryTable& table, const DirectoryStamp& stamp) {
  if (!DosSessionActive())
    return;
  SessionLock lock;
  NameFilterSlot slot = NameFilterBegin(DosNameFilters(), stamp, table.count);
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
    if (!known && SortPlain(table))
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

DirectoryLook DosLookAtDirectory(const std::string& hostPath) {
  DirectoryLook look;
  look.hostPath = hostPath;
  clock_gettime(CLOCK_REALTIME, &look.before);
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) {
    look.error = errno;
    return look;
  }
  look.directory = S_ISDIR(st.st_mode);
  look.stamp = DosStampOf(st);
  return look;
}

std::shared_ptr<const DirectoryTable> DosReadDirectory(const std::string& hostPath,
                                                       DosError* error) {
  return DosReadDirectory(DosLookAtDirectory(hostPath), error);
}

std::shared_ptr<const DirectoryTable> DosCachedDirectory(const DirectoryLook& look) {
  if (look.error != 0 || !look.directory)
    return nullptr;
  auto cached = std::find_if(cache.tables.begin(), cache.tables.end(), [&](const CachedTable& c) {
    return c.table->hostPath == look.hostPath;
  });
  if (cached == cache.tables.end() || !cached->trusted || !Unchanged(*cached, look.stamp))
    return nullptr;
  cached->lastUse = ++cache.clock;
  return cached->table;
}

std::shared_ptr<const DirectoryTable> DosReadDirectory(const DirectoryLook& look, DosError* error) {
  if (look.error != 0) {
    *error = DosErrorOfErrno(look.error, false);
    return nullptr;
  }
  if (!look.directory) {
    *error = kDosPathNotFound;
    return nullptr;
  }
  if (std::shared_ptr<const DirectoryTable> table = DosCachedDirectory(look))
    return table;
  ++cache.clock;
  auto cached = std::find_if(cache.tables.begin(), cache.tables.end(), [&](const CachedTable& c) {
    return c.table->hostPath == look.hostPath;
  });
  // The old table goes first, so two large ones are never held at once.
  if (cached != cache.tables.end())
    cached->table.reset();
  std::shared_ptr<DirectoryTable> table =
      Read(look.hostPath, look.stamp, cache.rememberAliases, error);
  if (cached != cache.tables.end())
    cache.tables.erase(cached);
  if (table == nullptr)
    return nullptr;
  MakeRoom(table->count);
  bool trusted = DosTableTrusted(table->modified, look.before);
  cache.tables.push_back(CachedTable{table, look.stamp, trusted, cache.clock});
  if (trusted)
    RecordFilter(*table, look.stamp);
  return table;
}

const DirectoryEntry* DosEntryByDosName(const DirectoryTable& table, std::string_view dosName) {
  return ByDosName(table, dosName);
}

std::shared_ptr<const DirectoryTable> DosProbedTable(const DirectoryLook& look,
                                                     const ProbedName& probed, DosError* error) {
  if (look.error != 0) {
    *error = DosErrorOfErrno(look.error, false);
    return nullptr;
  }
  auto table = std::make_shared<DirectoryTable>();
  table->hostPath = look.hostPath;
  table->modified = ModifiedOf(look.stamp);
  table->device = look.stamp.device;
  table->inode = look.stamp.inode;
  dirent64 listed{};
  listed.d_ino = probed.inode;
  listed.d_type = probed.type;
  memcpy(listed.d_name, probed.host.c_str(),
         std::min(probed.host.size() + 1, sizeof listed.d_name));
  const dirent64* one = &listed;
  Taking taking{*table, {}, true};
  if (!Take(taking, &one, 1) || !DosNameTable(*table, cache.rememberAliases)) {
    *error = kDosNotEnoughMemory;
    return nullptr;
  }
  return table;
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
