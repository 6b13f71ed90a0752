/*
 * Checks the naming and matching rules as tables of inputs and expected results, with no session
 * and no files. Whole directories go through a helper that builds the entries, has them named
 * without an alias table and returns the result by host name, so numbering starts afresh in each
 * call. The other tests call the single-name and pattern functions directly, and the plain-name
 * test also compares its answers with the helper's.
 */
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The DOS names of one directory's host names, by host name; the entries
// must come back sorted by DOS name.
std::map<std::string, std::string> NamesOf(const std::vector<std::string>& hostNames) {
  std::string block;
  std::vector<DosNamedEntry> entries(hostNames.size());
  for (size_t i = 0; i < hostNames.size(); ++i) {
    // The offset is taken before the name is appended, so it points at the name's first byte.
    // Names lie end to end without terminators, which is why the length is stored too; it must fit
    // in 8 bits.
    entries[i].hostOffset = static_cast<uint32_t>(block.size());
    entries[i].hostLength = static_cast<uint8_t>(hostNames[i].size());
    block += hostNames[i];
  }
  // The block's address is taken only now, since appending may have moved its bytes.
  DosNameDirectory(entries.data(), entries.size(), block.data());
  std::map<std::string, std::string> byHost;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(DosNameOf(entries[i - 1]), DosNameOf(entries[i]));
    }
    // Naming sorts the entries, so index i no longer matches hostNames[i]; the host name has to be
    // read back through the offset.
    byHost[block.substr(entries[i].hostOffset, entries[i].hostLength)] =
        std::string(DosNameOf(entries[i]));
  }
  return byHost;
}

// Numbers are counted per six-letter stem and extension together, so the two CMAKEL names both get
// ~1. Iterating the map yields the host names in bytewise order.
const std::map<std::string, std::string> kAliases = {
    {"readme", "README"},
    {"Makefile", "MAKEFILE"},
    {"CMakeLists.txt", "CMAKEL~1.TXT"},
    {"cmakelists.txt.in", "CMAKEL~1.IN"},
    {"Notes.TXT", "NOTES~1.TXT"},  // equal regardless of case: both get aliases,
    {"notes.txt", "NOTES~2.TXT"},  // numbered in bytewise order
    {"a+b,c;d=e[f]g h.txt", "A_B_C_~1.TXT"},
    {"archive.tar.gz", "ARCHIV~1.GZ"},
    {"index.html", "INDEX~1.HTM"},
    {"caf\xC3\xA9.txt", "CAF\x90.TXT"},            // e acute is in the code page
    {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},  // CJK is not
    {"bad\xFF.c", "BAD_~1.C"},                     // nor a byte that is no UTF-8
    {".bashrc", "BASHRC~1"},
    {"trailing.", "TRAILI~1"},
    {"PAGE~1.HTM", "PAGE~1.HTM"},  // a real name wins over an alias,
    {"page.html", "PAGE~2.HTM"},   // which moves on to the next number
};

TEST(DosNames, AliasTable) {
  std::vector<std::string> hosts;
  for (const auto& [host, dos] : kAliases)
    hosts.push_back(host);
  EXPECT_EQ(NamesOf(hosts), kAliases);
}

TEST(DosNames, AliasesDependOnTheNamesNotOnTheirOrderAndSurviveUnrelatedNames) {
  std::vector<std::string> hosts;
  for (const auto& [host, dos] : kAliases)
    hosts.push_back(host);
  // The reversed order must change nothing, and the two added names have stems of their own, so
  // they take no number from the others.
  std::reverse(hosts.begin(), hosts.end());
  hosts.push_back("zebra crossing.txt");
  hosts.push_back("0001 first.txt");
  std::map<std::string, std::string> names = NamesOf(hosts);
  for (const auto& [host, dos] : kAliases)
    EXPECT_EQ(names[host], dos) << host;
  EXPECT_EQ(names["zebra crossing.txt"], "ZEBRA_~1.TXT");
  EXPECT_EQ(names["0001 first.txt"], "0001_F~1.TXT");
}

// The counter belongs to the first six letters, LONGNA, and runs on while the visible part shrinks
// to keep eight characters: number 1 leaves six letters, number 10 five and number 100 four. All
// the suffixes have four digits, so bytewise order is numeric order.
TEST(DosNames, ManyNamesOfOneStemShortenTheirStem) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 120; ++i)
    hosts.push_back("longname" + std::to_string(1000 + i));
  std::map<std::string, std::string> names = NamesOf(hosts);
  EXPECT_EQ(names["longname1000"], "LONGNA~1");
  EXPECT_EQ(names["longname1009"], "LONGN~10");
  EXPECT_EQ(names["longname1099"], "LONG~100");
}

// A plain name is named alone, so it must be named as the whole directory
// would name it, and its letters' case must give the host name back.
TEST(DosNames, PlainNamesAreNamedAsTheirDirectoryWouldName) {
  // Bit i of lowered stands for character i, dot included. ReadMe.C has lower-case letters at 1,
  // 2, 3 and 5, giving 2 + 4 + 8 + 32 = 0x2E.
  struct Case {
    const char* host;
    const char* dos;  // null: not plain
    uint16_t lowered;
  } cases[] = {
      {"readme.txt", "README.TXT", 0x3BF},
      {"ReadMe.C", "README.C", 0x2E},
      {"MAKEFILE", "MAKEFILE", 0},
      {"f000000.txt", "F000000.TXT", 0x701},
      {"a$b!1.{x}", "A$B!1.{X}", 0x85},
      {"con", nullptr, 0},
      {"Con.txt", nullptr, 0},
      {"page~1.htm", nullptr, 0},
      {"caf\xC3\xA9.txt", nullptr, 0},
      {"index.html", nullptr, 0},
      {"a b", nullptr, 0},
      {".bashrc", nullptr, 0},
      {"trailing.", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const Case& c : cases) {
    char dos[kDosNameBytes];
    // Starts at a value no plain name can produce, as twelve characters set at most twelve bits,
    // so a result left unwritten would fail.
    uint16_t lowered = 0xFFFF;
    bool plain = DosPlainName(c.host, dos, &lowered);
    ASSERT_EQ(plain, c.dos != nullptr) << c.host;
    if (!plain)
      continue;
    EXPECT_EQ(std::string(dos, strnlen(dos, kDosNameBytes)), c.dos) << c.host;
    EXPECT_EQ(lowered, c.lowered) << c.host;
    EXPECT_EQ(NamesOf({c.host, "some long name.txt", "README.TXT.bak"})[c.host], c.dos);
  }
}

// A trailing dot is accepted here and dropped, whereas a host name ending in one needs an alias.
TEST(DosNames, CanonicalNamesOfTypedNames) {
  struct Case {
    const char* typed;
    const char* canonical;  // null: refused
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"verylongname.text", "VERYLONG.TEX"},
      {"foo.", "FOO"},
      {"a+b", nullptr},
      {"*.txt", nullptr},
      {"a.b.c", nullptr},
      {".txt", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string name;
    bool ok = CanonicalDosName(c.typed, &name);
    EXPECT_EQ(ok, c.canonical != nullptr) << c.typed;
    // A failed EXPECT lets the loop go on, so the null check keeps a wrongly accepted name from
    // being compared with a null string.
    if (ok && c.canonical != nullptr) {
      EXPECT_EQ(name, c.canonical) << c.typed;
    }
  }
  EXPECT_EQ(HostNameForDosName("CAF\x90.TXT"), "caf\xC3\xA9.txt");
}

TEST(DosNames, WildcardTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.TXT", true},
      {"*", "README", true},
      {"*", "A.TXT", false},
      {"????????.???", "README", true},
      {"????????.???", "A.TXT", true},
      {"FOO??", "FOO", true},
      {"FOO??", "FOOBA", true},
      {"FOO??", "FOOBAR", false},
      {"A*B.TXT", "AXYZ.TXT", true},
      {"A*B.TXT", "A.TXT", true},
      {"A*B.TXT", "B.TXT", false},
      {"a*.t?t", "ABC.TXT", true},
      {"*.", "README", true},
      {"*.", "A.TXT", false},
      {"*.T", "A.TXT", false},
      {"*.*", "..", true},
      {"..", "..", true},
      {".", "..", false},
      {"verylongname.txt", "VERYLONG.TXT", true},
  };
  for (const Case& c : cases) {
    char fields[11];
    ASSERT_TRUE(DosPatternFields(c.pattern, fields)) << c.pattern;
    EXPECT_EQ(DosPatternMatches(fields, c.name), c.matches) << c.pattern << " on " << c.name;
  }
  // A.B.C is refused because the extension field stops at the second dot with characters still
  // left over.
  for (const char* refused : {"A+B.TXT", "[X]", "A;B", "A.B.C", "A B", ""}) {
    char fields[11];
    EXPECT_FALSE(DosPatternFields(refused, fields)) << refused;
  }
}

}  // namespace
