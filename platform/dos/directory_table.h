// The DOS view of one host directory (internal to platform/dos): its entries
// with their DOS names, sorted by DOS name, without "." and "..".
//
// A table is two arrays in pages of their own: fixed-size entries and, apart,
// the host names one after another, each ended by a NUL so it can go to the
// host as it is. Most host names are plain 8.3 names (DosPlainName) and are
// not kept apart: the DOS name and which of its letters the host spells in
// lower case give the host name back. A table of 100,000 such names takes
// 2.4 MB.
//
// Tables are cached per process, keyed by host path and checked against the
// directory's identity, size and modification time; one read at a trusted
// time also leaves a filter of its names in the session, which spares the
// session's other programs reading it to look a name up. A table read while the
// directory's time was too recent to trust (DosTableTrusted) is read again at
// its next use, because a change within the file system's timestamp
// granularity would not move that time; our own changes drop the table at
// once (DosForgetDirectory).
#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/alias_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/errors.h"
#include "platform/dos/host_pages.h"
#include "platform/dos/name_filter.h"

// hostType is the d_type the host reported (DT_UNKNOWN when it did not, until
// a search learns the type: DosLearnEntryType); hostInode the low half of its
// d_ino (EntryInode gives all of it); hostForm says where its host name is.
using DirectoryEntry = DosNamedEntry;

struct DirectoryTable {
  std::string hostPath;
  uint64_t device = 0;  // the directory's identity, which its aliases are kept under
  uint64_t inode = 0;
  // The directory's modification time just before its names were read: a
  // file born later was not among them (file_info.h's DosListedIdentity).
  timespec modified = {};
  size_t count = 0;
  size_t nameBytes = 0;
  HostPages entries;  // count DirectoryEntry records, sorted by DOS name
  HostPages names;    // the host names kept apart, which entries point into
};

// An entry's host name, NUL-terminated: in the table's pages, or spelled out
// here from its DOS name. A copy is as good as the original.
struct EntryName {
  const char* stored = nullptr;
  uint8_t length = 0;
  char spelled[kDosNameBytes + 1] = {};
  std::string_view view() const { return {c_str(), length}; }
  const char* c_str() const { return stored != nullptr ? stored : spelled; }
  operator std::string() const { return std::string(view()); }
};

std::span<const DirectoryEntry> DirectoryEntries(const DirectoryTable& table);
EntryName EntryHostName(const DirectoryTable& table, const DirectoryEntry& entry);
// True when the host name begins with a dot (a hidden file), without
// spelling it out.
bool EntryDotName(const DirectoryTable& table, const DirectoryEntry& entry);
uint64_t EntryInode(const DirectoryTable& table, const DirectoryEntry& entry);
// Keeps the type a status call found for an entry the host listed as
// DT_UNKNOWN, so the cached table needs no second call for it. The entry's
// type is the only thing that changes in a table once read; an entry is
// written by one thread at a time.
void DosLearnEntryType(const DirectoryTable& table, const DirectoryEntry& entry, uint8_t type);

// One look at a directory: the real-time clock, then its status. Every step
// of one lookup (is the drive there, what the session's filter says, is the
// cached table current, may a table read now be trusted) goes by the same
// look, so a lookup asks the directory's status once, not once a step.
struct DirectoryLook {
  std::string hostPath;
  int error = 0;  // errno of the status call; 0 when it answered
  bool directory = false;
  DirectoryStamp stamp;
  timespec before = {};  // the real-time clock just before the status call
};
DirectoryLook DosLookAtDirectory(const std::string& hostPath);

// The table of a host directory; null with *error set when it cannot be read.
std::shared_ptr<const DirectoryTable> DosReadDirectory(const std::string& hostPath,
                                                       DosError* error);
std::shared_ptr<const DirectoryTable> DosReadDirectory(const DirectoryLook& look, DosError* error);
// The cached table of the directory when the look finds it current and it
// was read at a trusted time; null otherwise (nothing is read).
std::shared_ptr<const DirectoryTable> DosCachedDirectory(const DirectoryLook& look);
// Whether the tables read from now on are named with the session's alias
// table (the default) or as a fresh session names them; for measurements.
void DosRememberAliases(bool remember);
// The entry whose DOS name is the canonical dosName; null when none is.
const DirectoryEntry* DosEntryByDosName(const DirectoryTable& table, std::string_view dosName);
// A table of the directory's one name a probe found (name_probe.h), named
// as the whole directory names it: a name the probe finds has no alias form
// and shares its folding with no other, so it keeps its letters. Not cached.
struct ProbedName;
std::shared_ptr<const DirectoryTable> DosProbedTable(const DirectoryLook& look,
                                                     const ProbedName& probed, DosError* error);
// The entry a DOS-side name refers to: the entry of that DOS name (typed in
// any case), else the only host name equal to it regardless of ASCII case
// (so of README and Readme neither is reached by its spelling), else the
// entry of the name cut to 8.3. Null when there is none, and for an alias the
// session gave to a name the directory no longer holds.
const DirectoryEntry* DosFindEntry(const DirectoryTable& table, std::string_view typed);
// True when the canonical DOS name is the alias of a host name the directory
// no longer holds.
bool DosAliasRetired(const DirectoryTable& table, const std::string& dosName);
// Names the table's entries and sorts them: with the session's alias table
// when `remember` is set and a session is running, as DosNameDirectory does.
// Plain names alone, in a directory the alias table does not know, are only
// sorted; otherwise their host names are first kept apart like the others.
// False when the alias table is full or the host has no memory left.
bool DosNameTable(DirectoryTable& table, bool remember);
// The directory's view of the session's alias table.
AliasDirectory DosAliasDirectory(const DirectoryTable& table);
// Whether a table may be reused while the directory keeps the modification
// time it had when the table was read at readAt (read from the real-time
// clock before the directory was stat'ed).
bool DosTableTrusted(const timespec& modified, const timespec& readAt);
// Drops the cached table of a directory we have just changed.
void DosForgetDirectory(const std::string& hostPath);
// Drops every cached table.
void DosForgetAllDirectories();

// A count of the changes the session's programs made to files through the
// platform (created, written, deleted, renamed, directories made or removed),
// shared by the programs of the session. What was read of a file before the
// count moved may be stale.
uint32_t DosChangeCount();
void DosNoteChange();
