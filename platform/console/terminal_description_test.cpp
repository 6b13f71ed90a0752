/*
 * Checks the description reader against curses itself for the entries installed on the machine,
 * then unknown names, search order and malformed input. The tests read the system's own
 * directories, so they need xterm and the vt100 under /lib/terminfo. The last one changes TERMINFO
 * for the process and puts it back at its end.
 */
#include "platform/console/terminal_description.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <term.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Every entry of a directory tree of compiled descriptions, as TERM names.
std::vector<std::string> EntriesOf(const fs::path& root) {
  std::vector<std::string> names;
  // With an error code, a root that does not exist gives an empty list instead of an exception.
  std::error_code error;
  for (const auto& letter : fs::directory_iterator(root, error)) {
    for (const auto& entry : fs::directory_iterator(letter.path(), error)) {
      if (entry.is_regular_file())
        names.push_back(entry.path().filename());
    }
  }
  return names;
}

// What curses itself answers for every standard capability of each
// installed description, read the way it reads them.
TEST(TerminalDescriptionTest, EveryInstalledEntryAnswersAsCursesDoes) {
  std::vector<std::string> names = EntriesOf("/usr/share/terminfo");
  for (const std::string& name : EntriesOf("/lib/terminfo"))
    names.push_back(name);
  ASSERT_GT(names.size(), 20u) << "the terminal descriptions are not installed";
  int compared = 0;
  for (const std::string& name : names) {
    int error = 0;
    // Given an error pointer, setupterm returns instead of ending the process. Entries it refuses
    // are skipped, so the count at the end shows that enough were compared.
    if (setupterm(name.c_str(), -1, &error) != OK)
      continue;
    // Kept for del_curterm, which must wait until the strings from tigetstr have been compared.
    TERMINAL* described = cur_term;
    TerminalDescription ours;
    ASSERT_TRUE(ReadTerminalDescription(name.c_str(), &ours)) << name;
    for (int i = 0; boolnames[i] != nullptr; ++i)
      EXPECT_EQ(DescriptionFlag(ours, boolnames[i]), tigetflag(boolnames[i]))
          << name << " " << boolnames[i];
    // Curses puts the window's size (here its default) in place of these.
    for (int i = 0; numnames[i] != nullptr; ++i) {
      if (std::strcmp(numnames[i], "cols") == 0 || std::strcmp(numnames[i], "lines") == 0)
        continue;
      EXPECT_EQ(DescriptionNumber(ours, numnames[i]), tigetnum(numnames[i]))
          << name << " " << numnames[i];
    }
    for (int i = 0; strnames[i] != nullptr; ++i) {
      const char* theirs = tigetstr(strnames[i]);
      const char* mine = DescriptionString(ours, strnames[i]);
      if (theirs == nullptr || mine == nullptr)
        EXPECT_EQ(mine, theirs) << name << " " << strnames[i];
      else
        EXPECT_STREQ(mine, theirs) << name << " " << strnames[i];
    }
    del_curterm(described);
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

TEST(TerminalDescriptionTest, NamesThatAreNoCapabilitiesAnswerAsCursesDoes) {
  TerminalDescription ours;
  ASSERT_TRUE(ReadTerminalDescription("xterm", &ours));
  EXPECT_EQ(DescriptionFlag(ours, "nosuch"), -1);
  // A real capability of another kind counts as unknown: cup is a string, so the answer is -2, not
  // the -1 of an absent number.
  EXPECT_EQ(DescriptionNumber(ours, "cup"), -2);
  EXPECT_EQ(DescriptionString(ours, "colors"), reinterpret_cast<const char*>(-1));
}

// $TERMINFO comes first; names that would leave the directory, and files
// that are no compiled entry, give no description.
TEST(TerminalDescriptionTest, TerminfoComesFirstAndBrokenEntriesAreNone) {
  ScratchDir dir("terminfo");
  fs::path terminfo = dir.path() / "terminfo";
  fs::create_directories(terminfo / "x");
  fs::copy_file("/lib/terminfo/v/vt100", terminfo / "x" / "xterm");
  fs::create_directories(terminfo / "b");
  // These 17 bytes pass the 12-byte minimum, so it is the magic number that rejects them.
  std::ofstream(terminfo / "b" / "broken") << "no compiled entry";
  const char* saved = getenv("TERMINFO");
  // Copied before setenv, which may invalidate the pointer from getenv; afterwards `saved` only
  // tells whether the variable was set.
  std::string before = saved == nullptr ? "" : saved;
  setenv("TERMINFO", terminfo.c_str(), 1);

  TerminalDescription found;
  EXPECT_TRUE(ReadTerminalDescription("xterm", &found));
  EXPECT_EQ(DescriptionNumber(found, "colors"), -1) << "the copy of vt100 was not read first";
  EXPECT_FALSE(ReadTerminalDescription("broken", &found));
  // Joined to the directory this would be terminfo/./../terminfo/x/xterm, the copy made above, so
  // only the check of the name refuses it.
  EXPECT_FALSE(ReadTerminalDescription("../terminfo/x/xterm", &found));
  EXPECT_FALSE(ReadTerminalDescription("", &found));

  if (saved == nullptr)
    unsetenv("TERMINFO");
  else
    setenv("TERMINFO", before.c_str(), 1);
}

}  // namespace
