// DIR: the listing of a directory as DOS printed it.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/find.h"
#include "platform/shell/command_line.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_paths.h"
#include "platform/text/ascii.h"

namespace {

// The four heading lines count too: with /P the first page holds 19 entries before the pause,
// later pages 23.
constexpr int kLinesPerPage = 23;
// Five 12-column names with four blanks between them take 5 * 12 + 4 * 4 = 76 columns, which fits
// an 80-column screen.
constexpr int kWideColumns = 5;

struct DirOptions {
  bool wide = false;
  bool pause = false;
  std::string path;
};

struct DirListing {
  DirOptions options;
  int linesOnPage = 0;
};

// The pattern DIR lists: a directory means all of it, a name without an
// extension all its extensions, ".EXT" every name with it.
std::string listingPattern(const std::string& path) {
  if (path.empty())
    return "*.*";
  // Asked before the name is looked at, so a directory without an extension is listed itself and
  // does not become "NAME.*".
  if (isDirectory(path))
    return joinDosPath(path, "*.*");
  DirectoryAndName parts = splitDosPath(path);
  std::string name = parts.name;
  if (name.empty()) {
    // The path ended at its directory, so there is no name to complete.
    name = "*.*";
  } else if (name[0] == '.') {
    name = "*" + name;
  } else if (name.find('.') == std::string::npos) {
    name += ".*";
  }
  return parts.directory + name;
}

std::string withoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// Writes a line and, with /P, stops after a full page. Headings, entries and the summary go
// through here to keep the page count right.
void listLine(DirListing& listing, std::string_view line) {
  writeOutputLine(line);
  // The counter moves only with /P, because || skips the increment otherwise.
  if (!listing.options.pause || ++listing.linesOnPage < kLinesPerPage)
    return;
  writeOutput(kMsgPressAnyKey);
  // After Ctrl-C the "^C" that follows ends the line.
  if (readInputKey() >= 0 || !breakRequested())
    writeOutput("\r\n");
  listing.linesOnPage = 0;
}

std::string nameAndExtension(const std::string& name) {
  // "." and ".." are names in themselves; splitting them at the dot would leave the name column
  // empty.
  size_t dot = name == "." || name == ".." ? std::string::npos : name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  char field[16];
  // "README.TXT" becomes "README   TXT". The fixed width of 12 for an 8.3 name is what lines up
  // both the long listing and the /W columns.
  std::snprintf(field, sizeof field, "%-8s %-3s", base.c_str(), ext.c_str());
  return field;
}

std::string entryLine(const FoundEntry& entry) {
  // The date word holds years since 1980 from bit 9 up, then four bits of month and five of day.
  // The remainder keeps two digits: 19 gives 99 and 20 gives 00 for the year 2000.
  int year = ((entry.date >> 9) + 80) % 100;
  int month = (entry.date >> 5) & 0x0F;
  int day = entry.date & 0x1F;
  // Hours start at bit 11 and minutes at bit 5; the seconds below them are not shown. Hour 0
  // prints as 12 with 'a', hour 13 as 1 with 'p'.
  int hour = entry.time >> 11;
  int minute = (entry.time >> 5) & 0x3F;
  char meridian = hour < 12 ? 'a' : 'p';
  int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char size[16];
  if (entry.attribute & kAttrDirectory) {
    std::snprintf(size, sizeof size, "%-8s", "<DIR>");
  } else {
    std::snprintf(size, sizeof size, "%8lu", static_cast<unsigned long>(entry.size));
  }
  char line[80];
  std::snprintf(line, sizeof line, "%s %s  %2d-%02d-%02d  %2d:%02d%c",
                nameAndExtension(entry.name).c_str(), size, month, day, year, hour12, minute,
                meridian);
  return line;
}

// Switches and the path may come in any order. The upper-case copy serves the comparison alone, so
// the path is kept as typed. An unknown switch or a second path stops with a message.
bool parseOptions(std::string_view tail, DirOptions* options) {
  for (const std::string& word : splitArguments(tail)) {
    std::string w = AsciiUpperText(word);
    if (w == "/W") {
      options->wide = true;
    } else if (w == "/P") {
      options->pause = true;
    } else if (w[0] == '/' || !options->path.empty()) {
      writeMessage(kMsgInvalidParameter);
      return false;
    } else {
      options->path = word;
    }
  }
  return true;
}

}  // namespace

bool runDirectory(std::string_view tail) {
  DirListing listing;
  if (!parseOptions(tail, &listing.options))
    return false;
  const std::string& path = listing.options.path;
  // Comes before listingPattern, which already looks at the disk to see whether the path is a
  // directory.
  if (!driveUsable(path))
    return false;
  std::string pattern = listingPattern(path);
  // Taken from the finished pattern and not from the typed path, so that DIR of a directory names
  // that directory in the heading and not its parent. The first character of the full path serves
  // as the drive letter below.
  std::string directory = fullPathOf(splitDosPath(pattern).directory);
  listLine(listing, "");
  listLine(listing, std::string(" Volume in drive ") + directory[0] + kMsgNoLabel);
  listLine(listing, " Directory of " + directory);
  listLine(listing, "");

  std::vector<FoundEntry> entries = findEntries(pattern, kAttrDirectory | kFindDetails, true);
  // The heading is already out by now, so "not found" appears beneath it.
  if (entries.empty()) {
    writeMessage(kMsgFileNotFound);
    return false;
  }
  std::string row;
  int inRow = 0;
  for (const FoundEntry& entry : entries) {
    if (breakRequested())
      return false;
    if (!listing.options.wide) {
      listLine(listing, entryLine(entry));
      continue;
    }
    if (!row.empty())
      row += "    ";
    row += nameAndExtension(entry.name);
    // A full row is written at once and the row starts again. Seven entries give one row of five
    // and, after the loop, one of two.
    if (++inRow == kWideColumns) {
      listLine(listing, withoutTrailingBlanks(row));
      row.clear();
      inRow = 0;
    }
  }
  if (inRow > 0)
    listLine(listing, withoutTrailingBlanks(row));

  uint64_t freeBytes = 0;
  // Drives are numbered from 1 here, so C is 3.
  DosGetDiskFree(static_cast<uint8_t>(directory[0] - 'A' + 1), &freeBytes);
  char count[80];
  // The count takes in the directories found as well as the files.
  std::snprintf(count, sizeof count, "%9zu File(s)  %llu bytes free", entries.size(),
                static_cast<unsigned long long>(freeBytes));
  listLine(listing, count);
  return true;
}
