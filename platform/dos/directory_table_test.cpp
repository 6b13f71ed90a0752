#include "platform/dos/directory_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/find.h"

namespace {

TEST(DirectoryTableTrust, ATimeIsTrustedOnlyOnceNoLaterChangeCouldKeepIt) {
  constexpr long kMs = 1000000;
  const timespec readAt = {1000000, 500 * kMs};
  struct Case {
    timespec modified;
    bool trusted;
  } cases[] = {
      {{999999, 500 * kMs + 7}, true},    // a fine-grained time a second before
      {{1000000, 400 * kMs + 7}, true},   // a tenth of a second before
      {{1000000, 490 * kMs + 7}, false},  // within a tick or so
      {{1000000, 600 * kMs + 7}, false},  // later than the reading
      {{999999, 0}, false},               // whole seconds: a second is not enough
      {{999997, 0}, true},
      {{999998, 500 * kMs}, false},  // nor milliseconds
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosTableTrusted(c.modified, readAt), c.trusted)
        << c.modified.tv_sec << "." << c.modified.tv_nsec;
}

class DirectoryTableTest : public DosSessionTest {
 protected:
  std::vector<std::string> Names(const char* pattern) {
    std::vector<std::string> names;
    DosFindRecord record{};
    for (DosError e = DosFindFirst(pattern, 0, &record); e == kDosOk; e = DosFindNext(&record))
      names.push_back(record.name);
    return names;
  }
  void SetModified(const std::string& relative, timespec when) {
    timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), times, 0), 0);
  }
};

// A file added within the timestamp granularity leaves the directory's time
// as it was; a table read while that time was recent must not hide the file.
TEST_F(DirectoryTableTest, AFileAddedWithoutMovingTheTimeIsSeenWhileTheTimeIsRecent) {
  MakeDir("c/d");
  MakeFile("c/d/a");
  BootOnC();
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  // Ahead of the clock (as a file server's may be), so never old enough.
  const timespec recent = {now.tv_sec + 3600, 123};
  SetModified("c/d", recent);
  EXPECT_EQ(Names("C:\\D\\*.*"), std::vector<std::string>{"A"});
  MakeFile("c/d/b");
  SetModified("c/d", recent);
  EXPECT_EQ(Names("C:\\D\\*.*"), (std::vector<std::string>{"A", "B"}));
}

// A plain name keeps no copy of its host name: the host's spelling and
// inode must come back from the entry, in a directory of plain names alone,
// in one where two of them are twins regardless of case (which then need
// aliases), and among names kept apart.
TEST_F(DirectoryTableTest, EveryEntryGivesBackItsHostNameAndInode) {
  struct Case {
    std::vector<std::string> hosts;
    std::vector<std::string> dos;  // sorted
  } cases[] = {
      {{"ReadMe.C", "f000000.txt", "MAKEFILE", "a"}, {"A", "F000000.TXT", "MAKEFILE", "README.C"}},
      {{"Notes.TXT", "notes.txt", "a.txt"}, {"A.TXT", "NOTES~1.TXT", "NOTES~2.TXT"}},
      {{"long name.text", "caf\xC3\xA9.txt", "x.C", ".hidden"},
       {"CAF\x90.TXT", "HIDDEN~1", "LONG_N~1.TEX", "X.C"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = "c/d" + std::to_string(n++);
    MakeDir(dir);
    for (const std::string& host : c.hosts)
      MakeFile(dir + "/" + host);
  }
  BootOnC();
  n = 0;
  for (const Case& c : cases) {
    std::string dir = Host("c/d" + std::to_string(n++));
    DosError error = kDosOk;
    std::shared_ptr<const DirectoryTable> table = DosReadDirectory(dir, &error);
    ASSERT_NE(table, nullptr);
    std::vector<std::string> hosts, dos;
    for (const DirectoryEntry& e : DirectoryEntries(*table)) {
      std::string host = EntryHostName(*table, e);
      struct stat st;
      ASSERT_EQ(lstat((dir + "/" + host).c_str(), &st), 0) << host;
      EXPECT_EQ(EntryInode(*table, e), st.st_ino) << host;
      EXPECT_EQ(EntryDotName(*table, e), host[0] == '.') << host;
      hosts.push_back(host);
      dos.emplace_back(DosNameOf(e));
    }
    std::sort(hosts.begin(), hosts.end());
    std::vector<std::string> expected = c.hosts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hosts, expected);
    EXPECT_EQ(dos, c.dos);
  }
}

// A large table is sorted in parts on several threads: the parts must come
// together in order, with every name once, and twins must still be found.
TEST_F(DirectoryTableTest, ALargeTableIsSortedWithEveryNameOnce) {
  constexpr int kFiles = 20000;
  MakeDir("c/large");
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    snprintf(name, sizeof name, "%c%05d.t", 'a' + i % 26, (i * 7919) % kFiles);
    MakeFile(std::string("c/large/") + name);
  }
  MakeFile("c/large/Z.T");
  BootOnC();
  DosError error = kDosOk;
  std::shared_ptr<const DirectoryTable> table = DosReadDirectory(Host("c/large"), &error);
  ASSERT_NE(table, nullptr);
  std::span<const DirectoryEntry> entries = DirectoryEntries(*table);
  ASSERT_EQ(entries.size(), static_cast<size_t>(kFiles + 1));
  for (size_t i = 1; i < entries.size(); ++i)
    ASSERT_LT(DosNameOf(entries[i - 1]), DosNameOf(entries[i])) << i;
  MakeFile("c/large/z.t");
  table = DosReadDirectory(Host("c/large"), &error);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(DosNameOf(DirectoryEntries(*table).back()), "Z~2.T");
}

}  // namespace
