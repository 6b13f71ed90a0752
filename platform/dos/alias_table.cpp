#include "platform/dos/alias_table.h"

#include <cstring>

namespace {

// Two open-addressing indexes over the records, by host name and by DOS
// name, each at most half full so every probe ends. A slot holds a record's
// number plus one (0 is free) and, apart, a fragment of its hash, so a probe
// seldom visits a record that is not the one sought.
constexpr uint32_t kSlots = 2 * kAliasRecords;
static_assert((kSlots & (kSlots - 1)) == 0);

struct AliasRecord {
  uint64_t device;
  uint64_t inode;
  uint32_t hostOffset;
  uint8_t hostLength;
  char dos[kDosNameBytes];
};

struct Slot {
  uint32_t record;
  uint32_t check;
};

}  // namespace

struct AliasTable {
  uint32_t records;
  uint32_t nameBytes;
  Slot byHost[kSlots];
  Slot byDos[kSlots];
  AliasRecord record[kAliasRecords];
  char names[kAliasNameBytes];
};

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDu;
}

uint64_t HashBytes(uint64_t h, const char* bytes, size_t length) {
  for (; length >= 8; bytes += 8, length -= 8) {
    uint64_t word;
    memcpy(&word, bytes, 8);
    h = Mix(h, word);
  }
  uint64_t tail = 0;
  memcpy(&tail, bytes, length);
  return Mix(h, tail ^ (uint64_t{length} << 56));
}

uint64_t DirectoryHash(const AliasDirectory& d) {
  return Mix(Mix(0x243F6A8885A308D3u, d.device), d.inode);
}

uint64_t HostHash(const AliasDirectory& d, std::string_view host) {
  return HashBytes(DirectoryHash(d), host.data(), host.size());
}

uint64_t DosHash(const AliasDirectory& d, const char dos[kDosNameBytes]) {
  return HashBytes(DirectoryHash(d) ^ 1, dos, kDosNameBytes);
}

bool InDirectory(const AliasRecord& r, const AliasDirectory& d) {
  return r.device == d.device && r.inode == d.inode;
}

// The record the index holds for the hash that `matches` accepts, or null;
// *free is the slot where a new one would go.
template <typename Matches>
const AliasRecord* Probe(const AliasTable& table, const Slot* index, uint64_t hash,
                         Matches matches, uint32_t* free) {
  uint32_t check = static_cast<uint32_t>(hash >> 32);
  for (uint32_t i = static_cast<uint32_t>(hash) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
    const Slot& slot = index[i];
    if (slot.record == 0) {
      *free = i;
      return nullptr;
    }
    if (slot.check == check && matches(table.record[slot.record - 1]))
      return &table.record[slot.record - 1];
  }
}

const AliasRecord* ByHost(const AliasDirectory& d, std::string_view host, uint32_t* free) {
  const AliasTable& t = *d.table;
  auto matches = [&](const AliasRecord& r) {
    return InDirectory(r, d) && r.hostLength == host.size() &&
           memcmp(t.names + r.hostOffset, host.data(), host.size()) == 0;
  };
  return Probe(t, t.byHost, HostHash(d, host), matches, free);
}

const AliasRecord* ByDos(const AliasDirectory& d, const char dos[kDosNameBytes], uint32_t* free) {
  auto matches = [&](const AliasRecord& r) {
    return InDirectory(r, d) && memcmp(r.dos, dos, kDosNameBytes) == 0;
  };
  return Probe(*d.table, d.table->byDos, DosHash(d, dos), matches, free);
}

}  // namespace

size_t AliasTableBytes() {
  return sizeof(AliasTable);
}

bool AliasRecalled(const AliasDirectory& directory, std::string_view host,
                   char dos[kDosNameBytes]) {
  if (directory.table == nullptr)
    return false;
  uint32_t free = 0;
  const AliasRecord* r = ByHost(directory, host, &free);
  if (r == nullptr)
    return false;
  memcpy(dos, r->dos, kDosNameBytes);
  return true;
}

bool AliasTaken(const AliasDirectory& directory, const char dos[kDosNameBytes]) {
  uint32_t free = 0;
  return directory.table != nullptr && ByDos(directory, dos, &free) != nullptr;
}

bool AliasRemember(const AliasDirectory& directory, std::string_view host,
                   const char dos[kDosNameBytes]) {
  if (directory.table == nullptr)
    return true;
  AliasTable& t = *directory.table;
  if (t.records >= kAliasRecords || host.size() > kAliasNameBytes - t.nameBytes)
    return false;
  uint32_t hostSlot = 0, dosSlot = 0;
  if (ByHost(directory, host, &hostSlot) != nullptr || ByDos(directory, dos, &dosSlot) != nullptr)
    return false;
  // The record and its name are written before any index names them, so a
  // program that dies half way leaves at most an unused record behind.
  AliasRecord& r = t.record[t.records];
  r.device = directory.device;
  r.inode = directory.inode;
  r.hostOffset = t.nameBytes;
  r.hostLength = static_cast<uint8_t>(host.size());
  memcpy(r.dos, dos, kDosNameBytes);
  memcpy(t.names + t.nameBytes, host.data(), host.size());
  t.nameBytes += static_cast<uint32_t>(host.size());
  uint32_t number = ++t.records;
  t.byHost[hostSlot] = {number, static_cast<uint32_t>(HostHash(directory, host) >> 32)};
  t.byDos[dosSlot] = {number, static_cast<uint32_t>(DosHash(directory, dos) >> 32)};
  return true;
}

bool LooksLikeAlias(std::string_view dosName) {
  std::string_view base = dosName.substr(0, dosName.find('.'));
  size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == base.size())
    return false;
  for (char c : base.substr(tilde + 1))
    if (c < '0' || c > '9')
      return false;
  return true;
}
