#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos/code_page.h"

namespace {

constexpr std::string_view kForbidden = " \"*+,./:;<=>?[\\]|";
constexpr size_t kStemLength = 6;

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

}  // namespace

bool DosNameChar(unsigned char c) {
  return c >= 0x20 && c != 0x7F && kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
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

std::vector<std::string> DosNamesOfDirectory(const std::vector<std::string_view>& hostNames) {
  size_t count = hostNames.size();
  std::vector<std::string> upper(count);
  std::vector<std::string> names(count);
  std::vector<size_t> kept;
  for (size_t i = 0; i < count; ++i) {
    bool exact = true;
    upper[i] = Upper(Cp437FromUtf8(hostNames[i], &exact));
    if (exact && IsShortName(upper[i]))
      kept.push_back(i);
  }
  // Names equal regardless of case all need aliases: none may keep the name.
  std::sort(kept.begin(), kept.end(), [&](size_t a, size_t b) { return upper[a] < upper[b]; });
  std::unordered_set<std::string> taken;
  for (size_t k = 0; k < kept.size(); ++k) {
    bool clash = (k > 0 && upper[kept[k - 1]] == upper[kept[k]]) ||
                 (k + 1 < kept.size() && upper[kept[k + 1]] == upper[kept[k]]);
    if (clash)
      continue;
    names[kept[k]] = upper[kept[k]];
    taken.insert(upper[kept[k]]);
  }
  std::vector<size_t> aliased;
  for (size_t i = 0; i < count; ++i)
    if (names[i].empty())
      aliased.push_back(i);
  std::sort(aliased.begin(), aliased.end(),
            [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  std::unordered_map<std::string, unsigned> lastNumber;
  std::string base, ext;
  for (size_t i : aliased) {
    AliasParts(upper[i], &base, &ext);
    unsigned& n = lastNumber[base.substr(0, kStemLength) + "." + ext];
    do {
      names[i] = Alias(base, ++n, ext);
    } while (!taken.insert(names[i]).second);
  }
  return names;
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
