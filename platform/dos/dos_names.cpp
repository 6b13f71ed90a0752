#include "platform/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/dos/alias_table.h"
#include "platform/dos/code_page.h"
#include "platform/dos/devices.h"

namespace {

constexpr std::string_view kForbidden = " \"*+,./:;<=>?[\\]|";
constexpr size_t kStemLength = 6;

// Every character of every name is checked: one look-up each.
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> allowed{};
  for (int c = 0x20; c < 256; ++c)
    allowed[c] = c != 0x7F && kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
  return allowed;
}();

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
  return out;
}

bool AllNameChars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return DosNameChar(c); });
}

std::string Sanitised(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (!DosNameChar(c))
      c = '_';
  return out;
}

// The name and extension an alias is built from: leading dots dropped, the
// extension after the last dot, the other dots removed from the name.
void AliasParts(std::string_view upper, std::string* base, std::string* ext) {
  upper.remove_prefix(std::min(upper.find_first_not_of('.'), upper.size()));
  size_t dot = upper.rfind('.');
  std::string_view name = dot == std::string_view::npos ? upper : upper.substr(0, dot);
  *ext = dot == std::string_view::npos ? "" : Sanitised(upper.substr(dot + 1).substr(0, 3));
  base->clear();
  for (char c : name)
    if (c != '.')
      base->push_back(c);
  *base = Sanitised(*base);
  if (base->empty())
    *base = "_";
}

std::string Alias(const std::string& base, unsigned n, const std::string& ext) {
  std::string suffix = "~" + std::to_string(n);
  size_t keep = suffix.size() < 8 ? 8 - suffix.size() : 0;
  std::string alias = base.substr(0, keep) + suffix;
  if (!ext.empty())
    alias += "." + ext;
  return alias;
}

// The blank-padded fields of a DOS name.
void NameFields(std::string_view name, char fields[11]) {
  memset(fields, ' ', 11);
  if (name == "." || name == "..") {
    memcpy(fields, name.data(), name.size());
    return;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  memcpy(fields, base.data(), std::min<size_t>(base.size(), 8));
  if (dot == std::string_view::npos)
    return;
  std::string_view ext = name.substr(dot + 1);
  memcpy(fields + 8, ext.data(), std::min<size_t>(ext.size(), 3));
}

void SetDos(DosNamedEntry& entry, std::string_view name) {
  memset(entry.dos, 0, kDosNameBytes);
  memcpy(entry.dos, name.data(), std::min(name.size(), kDosNameBytes));
}

constexpr DosNameOrder DosLess;

// Fills the entry's DOS name with the host name in upper case when that is a
// valid 8.3 name in code page 437 and names no device, else leaves it empty.
void SetKeptName(DosNamedEntry& entry, std::string_view host) {
  if (DosDeviceOfName(host) != DosDevice::kNone) {
    SetDos(entry, "");  // the name means the device, so the file needs an alias
    return;
  }
  bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) {
    // Most host names: no conversion, no copy beyond the 12 bytes.
    char upper[kDosNameBytes];
    size_t length = std::min(host.size(), kDosNameBytes);
    for (size_t i = 0; i < length; ++i)
      upper[i] = static_cast<char>(Cp437Upper(static_cast<uint8_t>(host[i])));
    std::string_view name(upper, length);
    SetDos(entry, host.size() <= kDosNameBytes && IsShortName(name) ? name : "");
    return;
  }
  bool exact = true;
  std::string upper = Upper(Cp437FromUtf8(host, &exact));
  SetDos(entry, exact && IsShortName(upper) ? upper : "");
}

// The aliases given so far, by the entries holding them: open addressing
// over a power-of-two table kept at most half full, so a probe ends.
struct GivenAliases {
  static constexpr const DosNamedEntry* kFree = nullptr;
  std::vector<const DosNamedEntry*> slots;

  explicit GivenAliases(size_t count) : slots(std::bit_ceil(2 * count + 1), kFree) {}

  // False when the entry's alias was given already.
  bool Insert(const DosNamedEntry& entry) {
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (char c : entry.dos)
      hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211u;
    size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      if (slots[i] == kFree) {
        slots[i] = &entry;
        return true;
      }
      if (memcmp(slots[i]->dos, entry.dos, kDosNameBytes) == 0)
        return false;
    }
  }
};

}  // namespace

bool DosNameChar(unsigned char c) {
  return kNameChars[c];
}

bool IsShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllNameChars(base))
    return false;
  if (dot == std::string_view::npos)
    return true;
  std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= 3 && AllNameChars(ext);
}

bool DosPlainName(std::string_view host, char dos[kDosNameBytes], uint16_t* lowered) {
  if (host.empty() || host.size() > kDosNameBytes)
    return false;
  uint16_t bits = 0;
  memset(dos, 0, kDosNameBytes);
  for (size_t i = 0; i < host.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(host[i]);
    if (c >= 0x80)
      return false;
    if (c >= 'a' && c <= 'z') {
      c = static_cast<uint8_t>(c - 'a' + 'A');
      bits = static_cast<uint16_t>(bits | 1u << i);
    }
    dos[i] = static_cast<char>(c);
  }
  std::string_view name(dos, host.size());
  if (!IsShortName(name) || DosDeviceOfName(name) != DosDevice::kNone || LooksLikeAlias(name))
    return false;
  *lowered = bits;
  return true;
}

std::string_view DosNameOf(const DosNamedEntry& entry) {
  return {entry.dos, strnlen(entry.dos, kDosNameBytes)};
}

bool DosNameDirectory(DosNamedEntry* entries, size_t count, const char* names,
                      const AliasDirectory* aliases) {
  auto host = [names](const DosNamedEntry& e) {
    return std::string_view(names + e.hostOffset, e.hostLength);
  };
  AliasDirectory none;
  const AliasDirectory& memory = aliases != nullptr ? *aliases : none;
  // A directory the table knows nothing of is named as in a fresh session,
  // and its aliases recorded once all are given.
  const bool known = AliasDirectoryKnown(memory);
  const AliasDirectory& recall = known ? memory : none;
  DosNamedEntry* end = entries + count;
  for (DosNamedEntry* e = entries; e != end; ++e)
    SetKeptName(*e, host(*e));
  std::sort(entries, end, DosLess);
  // Names equal regardless of case all need aliases: none may keep the name.
  for (DosNamedEntry* run = entries; run != end;) {
    DosNamedEntry* next = run + 1;
    while (next != end && !DosLess(*run, *next))
      ++next;
    if (next - run > 1 && run->dos[0] != '\0') {
      for (DosNamedEntry* e = run; e != next; ++e)
        SetDos(*e, "");
    }
    run = next;
  }
  // What the session gave before stays; a kept name of the alias form is
  // recorded, so no alias made up later can take it, unless the table gave
  // that name to another host name already.
  for (DosNamedEntry* e = entries; e != end; ++e) {
    e->remembered = AliasRecalled(recall, host(*e), e->dos);
    if (e->remembered || e->dos[0] == '\0' || !LooksLikeAlias(DosNameOf(*e)))
      continue;
    AliasResult r = AliasRemember(recall, host(*e), e->dos);
    if (r == AliasResult::kFull)
      return false;
    if (r == AliasResult::kTaken)
      SetDos(*e, "");
  }
  std::sort(entries, end, DosLess);
  // The entries without a name come first; the named ones follow, sorted.
  DosNamedEntry* named =
      std::find_if(entries, end, [](const DosNamedEntry& e) { return e.dos[0] != '\0'; });
  if (named == entries)
    return known || AliasRememberNew(memory, entries, count, names);
  std::sort(entries, named,
            [&](const DosNamedEntry& a, const DosNamedEntry& b) { return host(a) < host(b); });
  // Without a table the aliases given in this pass are the only ones taken;
  // with one, recording an alias is what finds it taken.
  GivenAliases given(known ? 0 : static_cast<size_t>(named - entries));
  std::unordered_map<std::string, unsigned> lastNumber;
  std::string base, ext;
  for (DosNamedEntry* e = entries; e != named; ++e) {
    bool exact = true;
    AliasParts(Upper(Cp437FromUtf8(host(*e), &exact)), &base, &ext);
    unsigned& n = lastNumber[base.substr(0, kStemLength) + "." + ext];
    AliasResult r = AliasResult::kTaken;
    do {
      SetDos(*e, Alias(base, ++n, ext));
      if (std::binary_search(named, end, *e, DosLess))
        continue;
      r = known              ? AliasRemember(memory, host(*e), e->dos)
          : given.Insert(*e) ? AliasResult::kRemembered
                             : AliasResult::kTaken;
    } while (r == AliasResult::kTaken);
    if (r == AliasResult::kFull)
      return false;
  }
  std::sort(entries, end, DosLess);
  return known || AliasRememberNew(memory, entries, count, names);
}

bool CanonicalDosName(std::string_view typed, std::string* name) {
  std::string upper = Upper(typed);
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
  if (base.empty() || !AllNameChars(base) || !AllNameChars(ext))
    return false;
  *name = base.substr(0, 8);
  if (!ext.empty())
    *name += "." + ext.substr(0, 3);
  return true;
}

std::string HostNameForDosName(std::string_view dosName) {
  std::string lower(dosName);
  for (char& c : lower)
    c = static_cast<char>(Cp437Lower(static_cast<uint8_t>(c)));
  return Cp437ToUtf8(lower);
}

bool DosPatternFields(std::string_view pattern, char fields[11]) {
  memset(fields, ' ', 11);
  if (pattern == "." || pattern == "..") {
    memcpy(fields, pattern.data(), pattern.size());
    return true;
  }
  if (pattern.empty())
    return false;
  size_t i = 0;
  auto field = [&](int start, int width) {
    int pos = 0;
    for (; i < pattern.size() && pattern[i] != '.'; ++i) {
      uint8_t c = Cp437Upper(static_cast<uint8_t>(pattern[i]));
      if (c == '*') {
        for (; pos < width; ++pos)
          fields[start + pos] = '?';
      } else if (c != '?' && !DosNameChar(c)) {
        return false;
      } else if (pos < width) {
        fields[start + pos++] = static_cast<char>(c);
      }
    }
    return true;
  };
  if (!field(0, 8))
    return false;
  if (i == pattern.size())
    return true;
  ++i;
  return field(8, 3) && i == pattern.size();
}

bool DosPatternMatches(const char fields[11], std::string_view dosName) {
  char name[11];
  NameFields(dosName, name);
  for (int k = 0; k < 11; ++k)
    if (fields[k] != '?' && fields[k] != name[k])
      return false;
  return true;
}

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}
