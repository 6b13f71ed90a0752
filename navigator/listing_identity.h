// What identifies the host file behind each name the navigator listed, so an
// action taken later on a listed name, the highlighted name or a mark acts on
// that file and never on another the name has come to mean (the file was
// removed, or replaced under its name, meanwhile). Identities come from the
// directory search (FoundIdentity) and are checked with StillNamesFile; 0
// means not known and is taken on trust.
#pragma once

#include <cstdint>
#include <string_view>

#include "navigator/navigator_state.h"

uint64_t listingIdentity(int16_t index);
void setListingIdentity(int16_t index, uint64_t identity);
// True when listing entry `index` still names the file it was listed for.
bool entryStillListed(const NavigationPass& pass, int16_t index);

// The identity of the name remembered as the selection of a drive; 0 when
// the remembered name is another than `name`.
void rememberSelectionIdentity(char drive, std::string_view name, uint64_t identity);
uint64_t selectionIdentity(char drive, std::string_view name);

// The identity of a mark, by its full path.
void rememberMarkIdentity(std::string_view path, uint64_t identity);
uint64_t markIdentity(std::string_view path);
