// The session's drives and directories as the internal commands need them:
// the current directory in full ("C:\WORK"), full forms of typed paths, the
// prompt, and the entries a search pattern finds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

char currentDriveLetter();
// "C:\WORK", or "C:\" at the root; empty when the drive is not mapped.
std::string currentDirectoryOf(char drive);
// The full upper-case form of a typed path on its drive (the current drive
// when it names none).
std::string fullPathOf(std::string_view path);
// True for a root or an existing directory.
bool isDirectory(std::string_view path);
// "C:\WORK>"
std::string promptText();

struct FoundEntry {
  std::string name;
  uint8_t attribute = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
};
// Every entry the pattern finds with the attribute mask, "." and ".."
// left out unless asked for; empty when none (or the search failed).
std::vector<FoundEntry> findEntries(std::string_view pattern, uint8_t mask, bool withDots = false);
