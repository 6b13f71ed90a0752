// Host names of one directory (one a line) through the alias rules, and
// typed names and wildcard patterns through the DOS name services. Every
// entry must come out with a valid, unique 8.3 name.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::set<std::string> unique;
  std::vector<std::string> lines;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string line(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    lines.push_back(line);
    if (!line.empty() && line.size() <= 255 && line.find('/') == std::string::npos &&
        line.find('\0') == std::string::npos && line != "." && line != "..")
      unique.insert(line);
  }
  std::string block;
  std::vector<DosNamedEntry> entries;
  for (const std::string& name : unique) {
    DosNamedEntry e;
    e.hostOffset = static_cast<uint32_t>(block.size());
    e.hostLength = static_cast<uint8_t>(name.size());
    entries.push_back(e);
    block += name;
  }
  DosNameDirectory(entries.data(), entries.size(), block.data());
  std::set<std::string> given;
  for (const DosNamedEntry& e : entries) {
    std::string dos(DosNameOf(e));
    if (!IsShortName(dos) || !given.insert(dos).second)
      std::abort();
  }
  for (const std::string& line : lines) {
    std::string canonical;
    if (CanonicalDosName(line, &canonical))
      HostNameForDosName(canonical);
    char fields[11];
    if (!DosPatternFields(line, fields))
      continue;
    HasWildcards(line);
    for (const std::string& dos : given)
      DosPatternMatches(fields, dos);
  }
  return 0;
}
