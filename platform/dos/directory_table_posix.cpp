#include "platform/dos/directory_table.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>

#include "platform/dos/code_page.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_errors.h"

namespace {

constexpr size_t kCachedTables = 8;
// Coarser than any file system's timestamp granularity we meet.
constexpr time_t kTimestampSlack = 2;

struct CachedTable {
  std::shared_ptr<const DirectoryTable> table;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified = {};
  bool trusted = false;
  uint64_t lastUse = 0;
};

struct DirectoryCache {
  std::vector<CachedTable> tables;
  uint64_t clock = 0;
};
DirectoryCache cache;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::shared_ptr<DirectoryTable> Read(const std::string& hostPath, DosError* error) {
  DIR* dir = opendir(hostPath.c_str());
  if (dir == nullptr) {
    *error = DosErrorOfErrno(errno, false);
    return nullptr;
  }
  auto table = std::make_shared<DirectoryTable>();
  table->hostPath = hostPath;
  while (dirent* e = readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..")
      continue;
    table->entries.push_back({std::string(name), {}, e->d_type});
  }
  closedir(dir);
  std::vector<std::string_view> names;
  names.reserve(table->entries.size());
  for (const DirectoryEntry& e : table->entries)
    names.push_back(e.host);
  std::vector<std::string> dosNames = DosNamesOfDirectory(names);
  for (size_t i = 0; i < dosNames.size(); ++i)
    table->entries[i].dos = std::move(dosNames[i]);
  std::sort(table->entries.begin(), table->entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.dos < b.dos; });
  return table;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

const DirectoryEntry* ByDosName(const DirectoryTable& table, const std::string& dosName) {
  auto it = std::lower_bound(
      table.entries.begin(), table.entries.end(), dosName,
      [](const DirectoryEntry& e, const std::string& name) { return e.dos < name; });
  return it != table.entries.end() && it->dos == dosName ? &*it : nullptr;
}

}  // namespace

std::shared_ptr<const DirectoryTable> DosReadDirectory(const std::string& hostPath,
                                                       DosError* error) {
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
  if (cached != cache.tables.end() && cached->trusted && cached->device == st.st_dev &&
      cached->inode == st.st_ino && SameTime(cached->modified, st.st_mtim)) {
    cached->lastUse = cache.clock;
    return cached->table;
  }
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::shared_ptr<DirectoryTable> table = Read(hostPath, error);
  if (table == nullptr)
    return nullptr;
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
             st.st_mtim,
             st.st_mtim.tv_sec + kTimestampSlack < now.tv_sec,
             cache.clock};
  return table;
}

const DirectoryEntry* DosFindEntry(const DirectoryTable& table, std::string_view typed) {
  std::string upper(typed);
  for (char& c : upper)
    c = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
  if (const DirectoryEntry* e = ByDosName(table, upper))
    return e;
  const DirectoryEntry* folded = nullptr;
  int foldedCount = 0;
  for (const DirectoryEntry& e : table.entries) {
    if (e.host == typed)
      return &e;
    if (EqualIgnoringAsciiCase(e.host, typed)) {
      folded = &e;
      ++foldedCount;
    }
  }
  if (foldedCount == 1)
    return folded;
  std::string canonical;
  if (CanonicalDosName(typed, &canonical) && canonical != upper)
    return ByDosName(table, canonical);
  return nullptr;
}

void DosForgetDirectory(const std::string& hostPath) {
  std::erase_if(cache.tables, [&](const CachedTable& c) { return c.table->hostPath == hostPath; });
}

void DosForgetAllDirectories() {
  cache.tables.clear();
}
