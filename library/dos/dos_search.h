// The directory search as the programs use it: find first / find next over a
// search record; the outcome of every call is left in LastDosError (0 found,
// 18 no more entries, any other code a failure that also ends the search).
#pragma once

#include <cstdint>
#include <string_view>

#include "library/support/text.h"

struct SearchRecord {
  uint8_t fill[21] = {};  // kept for DOS between calls
  uint8_t attr = 0;
  uint32_t time = 0;  // packed DOS date (high word) and time (low word)
  uint32_t size = 0;
  Text<12> name;
};

void FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record);
void FindNext(SearchRecord& record);

// The identity of the host file the record's last find found (0 for "." and
// ".."): a name listed now may mean another file later, and the identity says
// whether it still means the listed one.
uint64_t FoundIdentity(const SearchRecord& record);
// True when the path still names the file of that identity; an identity of 0
// (not known) is taken on trust.
bool StillNamesFile(std::string_view path, uint64_t identity);
