// Looking one name up in a directory without reading it (internal to
// platform/dos).
//
// A typed 8.3 name that is not of the alias form names the one host name
// equal to it regardless of ASCII case, when there is exactly one. Where the
// session's filter of the directory (name_filter.h) is current by the
// directory's look (directory_table.h) and says that no name or at most one
// can be that, a status call for each of the
// name's likely spellings (as typed, lower case, upper case, capitalised)
// answers the lookup: a program need not read a directory of a million
// names to open one of them. When the filter says nothing, or none of those
// spellings is there, the caller reads the directory as before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/name_filter.h"

enum class NameProbe {
  kUnknown,  // read the directory to know
  kAbsent,   // no host name of the directory is the typed name
  kFound,    // *found says which one is
};

struct ProbedName {
  std::string dos;         // the canonical DOS name
  std::string host;        // the host spelling found
  bool directory = false;  // a directory, or a link to one
  uint64_t inode = 0;      // of the name itself, as a listing gives it
  uint8_t type = 0;        // DT_REG, DT_LNK, ... as a listing gives it
};

// The identity and times of a directory that its filter is kept under.
struct stat;
DirectoryStamp DosStampOf(const struct stat& st);

// `spell` false asks the filter alone: kAbsent or kUnknown, no status call
// (for a caller that holds the directory's current table already).
struct DirectoryLook;
NameProbe DosProbeName(const DirectoryLook& look, std::string_view typed, ProbedName* found,
                       bool spell = true);
