// The DOS view of one host directory (internal to platform/dos): its entries
// with their DOS names, sorted by DOS name, without "." and "..".
//
// Tables are cached per process, keyed by host path and checked against the
// directory's identity and modification time. A directory changed in the
// last seconds before it was read is read again on every use, because a
// change within the file system's timestamp granularity would not move its
// time; our own changes drop the table at once (DosForgetDirectory).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

struct DirectoryEntry {
  std::string host;  // the host name, UTF-8
  std::string dos;   // its DOS name
  uint8_t hostType;  // the d_type the host reported (DT_UNKNOWN when it did not)
};

struct DirectoryTable {
  std::string hostPath;
  std::vector<DirectoryEntry> entries;  // sorted by DOS name, bytewise
};

// The table of a host directory; null with *error set when it cannot be read.
std::shared_ptr<const DirectoryTable> DosReadDirectory(const std::string& hostPath,
                                                       DosError* error);
// The entry a DOS-side name refers to: the entry of that DOS name (typed in
// any case), else the entry of that exact host name, else the only host name
// equal to it regardless of ASCII case. Null when there is none.
const DirectoryEntry* DosFindEntry(const DirectoryTable& table, std::string_view typed);
// Drops the cached table of a directory we have just changed.
void DosForgetDirectory(const std::string& hostPath);
// Drops every cached table.
void DosForgetAllDirectories();
