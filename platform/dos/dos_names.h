// DOS 8.3 names of host names, and DOS wildcard matching (internal to
// platform/dos). Everything here is pure: names in, names out.
//
// A DOS name is code page 437, upper case, "NAME.EXT" with 1-8 name and 0-3
// extension characters. A host name that already is one (and no other name
// of its directory is the same regardless of case) keeps its letters; every
// other gets an alias NAME~N.EXT: characters DOS forbids become '_', then the
// first letters of the name, ~N, and the first three letters of the last
// extension, N counting the names of one alias stem in bytewise order of
// their host names. So the same directory always gives the same aliases, and
// a new name renames only the names of its own stem. Within a session the
// names given are remembered (alias_table.h), so there a name once given
// keeps its alias whatever the directory becomes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A character DOS allows in a name (code page 437): no control character,
// blank, wildcard, dot or one of " + , / : ; < = > [ \ ] |.
bool DosNameChar(unsigned char c);
// True for a valid upper- or lower-case 8.3 name in code page 437.
bool IsShortName(std::string_view name);

// One name of a directory: its host name (UTF-8) lies in a block of names the
// caller owns, its DOS name is padded with NULs (an 8.3 name takes at most 12
// bytes), so comparing the 12 bytes orders DOS names bytewise. hostType,
// hostInode and hostForm are the caller's and travel with the entry. An entry
// stays 24 bytes: a directory of a million names keeps a million of them.
constexpr size_t kDosNameBytes = 12;
struct DosNamedEntry {
  uint32_t hostInode = 0;   // the low half of the inode the host listed
  uint32_t hostOffset = 0;  // of the host name in the caller's block
  uint8_t hostLength = 0;   // host names are at most 255 bytes
  uint8_t hostType = 0;
  bool remembered = false;  // the DOS name came from the session's table
  uint8_t hostForm = 0;
  char dos[kDosNameBytes] = {};
};
static_assert(sizeof(DosNamedEntry) == 24);
std::string_view DosNameOf(const DosNamedEntry& entry);
// Orders entries by their DOS names, bytewise: the 12 bytes compared as two
// numbers, since sorting a large directory compares names millions of times.
struct DosNameOrder {
  static uint64_t High(const DosNamedEntry& e) {
    uint64_t v;
    memcpy(&v, e.dos, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
  }
  static uint32_t Low(const DosNamedEntry& e) {
    uint32_t v;
    memcpy(&v, e.dos + 8, sizeof v);
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
  }
  bool operator()(const DosNamedEntry& a, const DosNamedEntry& b) const {
    uint64_t ah = High(a), bh = High(b);
    return ah != bh ? ah < bh : Low(a) < Low(b);
  }
};

struct AliasDirectory;
// Gives every entry of one directory its DOS name and sorts the entries by
// it. The host names are unique; names holds them at the entries' offsets.
//
// Without aliases (or with a table that knows nothing of the directory) the
// names are those of a fresh session: kept names first, then aliases
// numbered over the host names sorted bytewise, so whatever order the host
// listed them in, the same names give the same aliases. With the session's
// table a name keeps the DOS name recorded for it; a kept name of the alias
// form that the table gave another name is aliased instead; every other name
// gets the next number of its stem that neither a present name nor the table
// holds, and is recorded. So a new name renames nothing and a deleted name's
// alias is never given again. False when the table is full and a name needs
// an alias it cannot record (the names are then unusable).
bool DosNameDirectory(DosNamedEntry* entries, size_t count, const char* names,
                      const AliasDirectory* aliases = nullptr);
// The DOS name of a host name that needs nothing of the rest of its directory
// to be named: plain ASCII, a valid 8.3 name, naming no device and not of the
// alias form NAME~N. Sets the 12 bytes of dos and `lowered`, whose bit i says
// that character i is a lower-case letter (so the host name is the DOS name
// with those letters lowered); false for every other name.
bool DosPlainName(std::string_view host, char dos[kDosNameBytes], uint16_t* lowered);
// A name typed on the DOS side made canonical: upper case, the name cut to 8
// and the extension to 3 characters as DOS does. False for an empty name,
// wildcards, a second dot or a character DOS forbids.
bool CanonicalDosName(std::string_view typed, std::string* name);
// The host name a DOS-side name is created under: lower case, UTF-8.
std::string HostNameForDosName(std::string_view dosName);

// The 11 blank-padded name and extension fields of a search pattern: '*'
// fills the rest of its field with '?', characters after it in the field are
// ignored, and "." and ".." stand for themselves. False when the pattern
// holds a character DOS forbids (it then matches nothing).
bool DosPatternFields(std::string_view pattern, char fields[11]);
// True when the DOS name matches the pattern fields; '?' matches any
// character, the blank padding included.
bool DosPatternMatches(const char fields[11], std::string_view dosName);
// True when the pattern holds '*' or '?'.
bool HasWildcards(std::string_view pattern);
