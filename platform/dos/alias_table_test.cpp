#include "platform/dos/alias_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/directory_table.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/files.h"

namespace {

using Names = std::map<std::string, std::string>;  // DOS name -> host name

// Sequences of changes made from the DOS side and from outside a directory
// C:\D, asserting after each step which host file every DOS name names: the
// listing and the lookup of every name, and the stale names that must find
// nothing.
class AliasSequenceTest : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    MakeDir("c/d");
  }
  void Files(const std::vector<std::string>& hosts) {
    for (const std::string& host : hosts)
      MakeFile("c/d/" + host, host);
  }
  void RemoveFromOutside(const std::string& host) {
    ASSERT_TRUE(std::filesystem::remove(Host("c/d/" + host))) << host;
  }
  Names Listing() {
    DosError error = kDosOk;
    std::shared_ptr<const DirectoryTable> table = DosReadDirectory(Host("c/d"), &error);
    EXPECT_NE(table, nullptr) << error;
    Names names;
    if (table == nullptr)
      return names;
    for (const DirectoryEntry& e : DirectoryEntries(*table))
      names[std::string(DosNameOf(e))] = EntryHostName(*table, e);
    return names;
  }
  // The listing is what is expected, every listed name (typed in lower case
  // too) opens its own file, and every stale name is not found.
  void Expect(const Names& expected, const std::vector<std::string>& stale = {}) {
    EXPECT_EQ(Listing(), expected);
    for (const auto& [dos, host] : expected) {
      for (std::string typed : {dos, Lower(dos)})
        EXPECT_EQ(Contents("C:\\D\\" + typed), host) << typed;
    }
    for (const std::string& name : stale) {
      DosHandle handle = 0;
      EXPECT_EQ(DosOpenFile("C:\\D\\" + name, DosOpenMode::kRead, &handle), kDosFileNotFound)
          << name;
    }
  }
  static std::string Lower(std::string s) {
    for (char& c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  // Each file holds its own host name, so reading it says which one opened.
  static std::string Contents(const std::string& path) {
    DosHandle handle = 0;
    if (DosOpenFile(path, DosOpenMode::kRead, &handle) != kDosOk)
      return "(not found)";
    char buffer[300];
    uint16_t got = 0;
    DosReadFile(handle, buffer, sizeof buffer, &got);
    DosCloseFile(handle);
    return std::string(buffer, got);
  }
};

TEST_F(AliasSequenceTest, DeletingTheFirstOfThreeLeavesTheOthersTheirAliases) {
  Files({"longname_a.txt", "longname_b.txt", "longname_c.txt"});
  BootOnC();
  Expect({{"LONGNA~1.TXT", "longname_a.txt"},
          {"LONGNA~2.TXT", "longname_b.txt"},
          {"LONGNA~3.TXT", "longname_c.txt"}});
  ASSERT_EQ(DosDeleteFile("C:\\D\\LONGNA~1.TXT"), kDosOk);
  Expect({{"LONGNA~2.TXT", "longname_b.txt"}, {"LONGNA~3.TXT", "longname_c.txt"}},
         {"LONGNA~1.TXT"});
  ASSERT_EQ(DosDeleteFile("C:\\D\\LONGNA~2.TXT"), kDosOk);
  Expect({{"LONGNA~3.TXT", "longname_c.txt"}}, {"LONGNA~1.TXT", "LONGNA~2.TXT"});
  EXPECT_EQ(DosDeleteFile("C:\\D\\LONGNA~1.TXT"), kDosFileNotFound);
  // Nor can a new file take the name: it could never be reached by it.
  DosHandle handle = 0;
  EXPECT_EQ(DosCreateFile("C:\\D\\LONGNA~2.TXT", 0, &handle), kDosAccessDenied);
  // A name that comes back is the same host name, so it gets its alias back.
  Files({"longname_a.txt"});
  Expect({{"LONGNA~1.TXT", "longname_a.txt"}, {"LONGNA~3.TXT", "longname_c.txt"}},
         {"LONGNA~2.TXT"});
}

TEST_F(AliasSequenceTest, AFileDeletedFromOutsideTakesItsAliasAlong) {
  Files({"longname_a.txt", "longname_b.txt", "longname_c.txt"});
  BootOnC();
  Listing();
  RemoveFromOutside("longname_a.txt");
  EXPECT_EQ(DosDeleteFile("C:\\D\\LONGNA~1.TXT"), kDosFileNotFound);
  Expect({{"LONGNA~2.TXT", "longname_b.txt"}, {"LONGNA~3.TXT", "longname_c.txt"}},
         {"LONGNA~1.TXT"});
}

TEST_F(AliasSequenceTest, AFileCreatedFromOutsideTakesTheNextNumberAndRenamesNothing) {
  Files({"longname_b.txt", "longname_c.txt"});
  BootOnC();
  Expect({{"LONGNA~1.TXT", "longname_b.txt"}, {"LONGNA~2.TXT", "longname_c.txt"}});
  Files({"longname_a.txt"});  // sorts first, yet comes last
  Expect({{"LONGNA~1.TXT", "longname_b.txt"},
          {"LONGNA~2.TXT", "longname_c.txt"},
          {"LONGNA~3.TXT", "longname_a.txt"}});
  // A fresh session over the same names numbers them in bytewise order.
  BootOnC();
  Expect({{"LONGNA~1.TXT", "longname_a.txt"},
          {"LONGNA~2.TXT", "longname_b.txt"},
          {"LONGNA~3.TXT", "longname_c.txt"}});
}

TEST_F(AliasSequenceTest, AHostNameOfTheAliasFormKeepsItsNameUnlessTheSessionGaveItAway) {
  Files({"abcdefghij.txt"});
  BootOnC();
  Expect({{"ABCDEF~1.TXT", "abcdefghij.txt"}});
  Files({"abcdef~1.txt"});
  Expect({{"ABCDEF~1.TXT", "abcdefghij.txt"}, {"ABCDEF~2.TXT", "abcdef~1.txt"}});
  // Where nothing was given yet the literal name is kept and its number is
  // out of the stem's pool, now and for names that come later.
  BootOnC();
  Expect({{"ABCDEF~1.TXT", "abcdef~1.txt"}, {"ABCDEF~2.TXT", "abcdefghij.txt"}});
  RemoveFromOutside("abcdef~1.txt");
  Files({"abcdefxyz.txt"});
  Expect({{"ABCDEF~2.TXT", "abcdefghij.txt"}, {"ABCDEF~3.TXT", "abcdefxyz.txt"}}, {"ABCDEF~1.TXT"});
}

TEST_F(AliasSequenceTest, NamesEqualRegardlessOfCaseAreReachedOnlyByTheirAliases) {
  Files({"CASE.TXT", "Case.txt", "case.txt"});
  BootOnC();
  Expect({{"CASE~1.TXT", "CASE.TXT"}, {"CASE~2.TXT", "Case.txt"}, {"CASE~3.TXT", "case.txt"}},
         {"CASE.TXT", "Case.txt", "case.txt"});
  ASSERT_EQ(DosDeleteFile("C:\\D\\CASE~1.TXT"), kDosOk);
  Expect({{"CASE~2.TXT", "Case.txt"}, {"CASE~3.TXT", "case.txt"}},
         {"CASE~1.TXT", "CASE.TXT", "case.txt"});
  RemoveFromOutside("Case.txt");
  // Alone now, the last keeps its alias; its own spelling, unique at last,
  // reaches it too.
  Expect({{"CASE~3.TXT", "case.txt"}}, {"CASE~1.TXT", "CASE~2.TXT"});
  EXPECT_EQ(Contents("C:\\D\\case.txt"), "case.txt");
}

TEST_F(AliasSequenceTest, OfReadmeAndReadmeNeitherSpellingReachesAFile) {
  Files({"README", "Readme"});
  BootOnC();
  Expect({{"README~1", "README"}, {"README~2", "Readme"}}, {"README", "Readme", "readme"});
}

TEST_F(AliasSequenceTest, ARenamedDirectoryKeepsItsAliases) {
  Files({"longname_b.txt", "longname_c.txt"});
  BootOnC();
  Listing();
  Files({"longname_a.txt"});
  Listing();
  std::filesystem::rename(Host("c/d"), Host("c/e"));
  ASSERT_EQ(DosRenameFile("C:\\E\\LONGNA~3.TXT", "C:\\E\\A.TXT"), kDosOk);
  EXPECT_TRUE(std::filesystem::exists(Host("c/e/a.txt")));
  EXPECT_FALSE(std::filesystem::exists(Host("c/e/longname_a.txt")));
}

// The table on its own: what it does when it is full.
struct HeapTable {
  AliasTable* table = static_cast<AliasTable*>(calloc(1, AliasTableBytes()));
  ~HeapTable() { free(table); }
};

bool Name(const AliasDirectory& directory, std::vector<std::string> hosts, Names* names) {
  std::string block;
  std::vector<DosNamedEntry> entries(hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) {
    entries[i].hostOffset = static_cast<uint32_t>(block.size());
    entries[i].hostLength = static_cast<uint8_t>(hosts[i].size());
    block += hosts[i];
  }
  bool ok = DosNameDirectory(entries.data(), entries.size(), block.data(), &directory);
  names->clear();
  for (const DosNamedEntry& e : entries)
    (*names)[std::string(DosNameOf(e))] = block.substr(e.hostOffset, e.hostLength);
  return ok;
}

TEST(AliasTableFull, NoAliasIsGivenThatCannotBeRemembered) {
  HeapTable heap;
  AliasDirectory d{heap.table, 1, 1};
  Names names;
  ASSERT_TRUE(Name(d, {"first long name.txt", "kept.txt"}, &names));
  EXPECT_EQ(names, (Names{{"FIRST_~1.TXT", "first long name.txt"}, {"KEPT.TXT", "kept.txt"}}));
  // Fill the table with names of another directory.
  AliasDirectory other{heap.table, 1, 2};
  char dos[kDosNameBytes] = {};
  uint32_t filled = 1;
  for (;; ++filled) {
    std::string host = "n" + std::to_string(filled);
    snprintf(dos, sizeof dos, "N~%u", filled);
    if (AliasRemember(other, host, dos) != AliasResult::kRemembered)
      break;
  }
  EXPECT_EQ(filled, kAliasRecords);
  EXPECT_FALSE(Name(d, {"first long name.txt", "second long name.txt", "kept.txt"}, &names));
  // What is remembered or needs no alias still reads.
  ASSERT_TRUE(Name(d, {"first long name.txt", "kept.txt", "other.c"}, &names));
  EXPECT_EQ(names, (Names{{"FIRST_~1.TXT", "first long name.txt"},
                          {"KEPT.TXT", "kept.txt"},
                          {"OTHER.C", "other.c"}}));
}

std::array<char, kDosNameBytes> Padded(std::string_view dos) {
  std::array<char, kDosNameBytes> padded{};
  memcpy(padded.data(), dos.data(), dos.size());
  return padded;
}

// A large directory's first reading records all its aliases at once; every
// one of them is then recalled and taken in that directory and no other, and
// a later reading keeps them, retires a deleted one and numbers on.
TEST(AliasTableLarge, TheFirstReadingIsRememberedWhole) {
  HeapTable heap;
  AliasDirectory d{heap.table, 1, 1};
  AliasDirectory other{heap.table, 1, 2};
  std::vector<std::string> hosts;
  for (int i = 0; i < 1500; ++i)
    hosts.push_back("a long name " + std::to_string(i) + ".text");
  hosts.push_back("kept~1.txt");
  Names first;
  ASSERT_TRUE(Name(d, hosts, &first));
  ASSERT_EQ(first.size(), hosts.size());
  for (const auto& [dos, host] : first) {
    char recalled[kDosNameBytes] = {};
    ASSERT_TRUE(AliasRecalled(d, host, recalled)) << host;
    EXPECT_EQ(std::string(recalled, strnlen(recalled, kDosNameBytes)), dos);
    EXPECT_TRUE(AliasTaken(d, Padded(dos).data())) << dos;
    EXPECT_FALSE(AliasTaken(other, Padded(dos).data())) << dos;
    EXPECT_FALSE(AliasRecalled(other, host, recalled)) << host;
  }
  EXPECT_FALSE(AliasTaken(d, Padded("A_~99999.TEX").data()));

  std::vector<std::string> later(hosts.begin() + 1, hosts.end());
  later.push_back("a long name new.text");
  Names again;
  ASSERT_TRUE(Name(d, later, &again));
  for (const auto& [dos, host] : again) {
    if (host != "a long name new.text") {
      EXPECT_EQ(first.at(dos), host);
    }
  }
  EXPECT_EQ(first.at("A_LONG~1.TEX"), hosts[0]);
  EXPECT_EQ(again.count("A_LONG~1.TEX"), 0u);
  EXPECT_EQ(again["A_L~1501.TEX"], "a long name new.text");
}

TEST(AliasTable, NamesOfTheAliasForm) {
  struct Case {
    const char* name;
    bool alias;
  } cases[] = {
      {"A~1", true},       {"LONGNA~1.TXT", true}, {"L~100000", true}, {"~1", true},
      {"A~~1", true},      {"A~1.T~2", true},      {"A~", false},      {"A~1B", false},
      {"A~B1.TXT", false}, {"A1", false},          {"AB.~1", false},   {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LooksLikeAlias(c.name), c.alias) << c.name;
}

}  // namespace
