// The session's memory of the aliases it gave (internal to platform/dos).
//
// Within one session an alias, once given to a host name of a directory,
// names that host name and no other for as long as the session lives: the
// table records (directory, host name) -> DOS name for every name whose DOS
// name has the alias form NAME~N, whether the session made it up or the host
// name already had that form. A record is never removed, so when its host
// name is deleted the alias is retired with it: the stale name finds nothing
// and no later name of the directory is given it. A directory is its
// device and inode, so a renamed directory keeps its aliases.
//
// The table lives in the session object, which every program of the session
// maps; it is plain data at a fixed place after the shared record, zero when
// the session boots, and changed only under the session's lock.
//
// Bounded: kAliasRecords records and kAliasNameBytes of their host names.
// When either is used up nothing is ever forgotten to make room, because a
// forgotten alias could be given to another file; instead a directory holding
// a name that needs an alias not yet recorded cannot be read for the rest of
// the session (error 8, not enough memory). Directories whose names are all
// recorded, or need no alias, read as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_names.h"

constexpr uint32_t kAliasRecords = 1u << 20;
constexpr uint32_t kAliasNameBytes = 32u << 20;

struct AliasTable;
// The bytes the table takes in the session object.
size_t AliasTableBytes();

// One directory's view of the table; a null table remembers nothing (the
// naming of a fresh session).
struct AliasDirectory {
  AliasTable* table = nullptr;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The DOS name recorded for the host name, or false.
bool AliasRecalled(const AliasDirectory& directory, std::string_view host, char dos[kDosNameBytes]);
// True when the DOS name was recorded for any host name of the directory.
bool AliasTaken(const AliasDirectory& directory, const char dos[kDosNameBytes]);
// Records the host name's DOS name, unless the host name has a record or
// the DOS name is taken already, or the table is full. A null table
// remembers everything.
enum class AliasResult { kRemembered, kTaken, kFull };
AliasResult AliasRemember(const AliasDirectory& directory, std::string_view host,
                          const char dos[kDosNameBytes]);
// Records at once every entry's DOS name of the alias form that is not
// remembered, for a directory the table does not know (so none is taken);
// the entries come sorted by DOS name (their 12 bytes, bytewise). False,
// recording nothing, when they do not all fit.
bool AliasRememberNew(const AliasDirectory& directory, const DosNamedEntry* entries, size_t count,
                      const char* names);
// True when the table knows the directory, as it does from the directory's
// first record on (else no name of it can be recalled or taken).
bool AliasDirectoryKnown(const AliasDirectory& directory);
// True for a DOS name of the alias form: the name ends in '~' and digits.
bool LooksLikeAlias(std::string_view dosName);
