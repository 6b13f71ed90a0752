/*
 * Holds identities in three stores shared by the whole program: by listing index, by drive for the
 * remembered selection, and by full path for marks. entryStillListed joins the current directory
 * and the listed name, then checks that path against the number stored at the same index. A lookup
 * that finds nothing yields 0.
 */
#include "navigator/listing_identity.h"

#include <map>
#include <string>

#include "library/dos/dos_search.h"
#include "platform/text/ascii.h"

namespace {

// Apart from the rest, with no constructor to clear it: a static array is
// zero from the start, and its 40 KB are touched only as a listing fills them.
uint64_t listingIdentities[kListingEntries];

struct Identities {
  std::string selectionNames[26];
  uint64_t selections[26] = {};
  // std::less<> lets markIdentity search with a string_view without building a string.
  std::map<std::string, uint64_t, std::less<>> marks;
};
Identities identities;

int driveIndex(char drive) {
  int i = AsciiUpper(drive) - 'A';
  // 'c' and 'C' both give 2; a character outside A to Z uses slot 0.
  return i >= 0 && i < 26 ? i : 0;
}

}  // namespace

uint64_t listingIdentity(int16_t index) {
  return index >= 0 && index < kListingEntries ? listingIdentities[index] : 0;
}

void setListingIdentity(int16_t index, uint64_t identity) {
  if (index >= 0 && index < kListingEntries)
    listingIdentities[index] = identity;
}

bool entryStillListed(const NavigationPass& pass, int16_t index) {
  LongText path = navigator.currentDirectory + listingEntry(pass, index);
  return StillNamesFile(path.view(), listingIdentity(index));
}

void rememberSelectionIdentity(char drive, std::string_view name, uint64_t identity) {
  identities.selectionNames[driveIndex(drive)] = name;
  identities.selections[driveIndex(drive)] = identity;
}

uint64_t selectionIdentity(char drive, std::string_view name) {
  int i = driveIndex(drive);
  return identities.selectionNames[i] == name ? identities.selections[i] : 0;
}

void rememberMarkIdentity(std::string_view path, uint64_t identity) {
  // Marking a path again replaces its old identity.
  identities.marks[std::string(path)] = identity;
}

uint64_t markIdentity(std::string_view path) {
  auto found = identities.marks.find(path);
  return found == identities.marks.end() ? 0 : found->second;
}
