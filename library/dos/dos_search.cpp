#include "library/dos/dos_search.h"

#include <cstring>

#include "library/dos/dos_services.h"
#include "platform/dos/find.h"

namespace {

// The search state is kept whatever the outcome; the entry only when found.
void FromDos(const DosFindRecord& dos, SearchRecord& record) {
  std::memcpy(record.fill, dos.reserved, sizeof record.fill);
  if (LastDosError != kDosOk)
    return;
  record.attr = dos.attribute;
  record.time = uint32_t{dos.date} << 16 | dos.time;
  record.size = dos.size;
  std::string_view name(dos.name, sizeof dos.name);
  record.name = name.substr(0, name.find('\0'));
}

// The search state travels in the reserved bytes; the rest is what the last
// call found, given back as DOS would find it in its transfer area.
DosFindRecord ToDos(const SearchRecord& record) {
  DosFindRecord dos{};
  std::memcpy(dos.reserved, record.fill, sizeof dos.reserved);
  dos.attribute = record.attr;
  dos.time = static_cast<uint16_t>(record.time);
  dos.date = static_cast<uint16_t>(record.time >> 16);
  dos.size = record.size;
  std::memcpy(dos.name, record.name.data(), record.name.length());
  return dos;
}

}  // namespace

static_assert(sizeof(SearchRecord::fill) == sizeof(DosFindRecord::reserved));

void FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record) {
  DosFindRecord dos{};
  LastDosError = DosFindFirst(pattern, attributeMask, &dos);
  FromDos(dos, record);
}

void FindNext(SearchRecord& record) {
  DosFindRecord dos = ToDos(record);
  LastDosError = DosFindNext(&dos);
  FromDos(dos, record);
}

uint64_t FoundIdentity(const SearchRecord& record) {
  return DosFoundIdentity(ToDos(record));
}

bool StillNamesFile(std::string_view path, uint64_t identity) {
  if (identity == 0)
    return true;
  return DosPathHasIdentity(path, identity);
}
