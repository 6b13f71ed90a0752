#include "platform/dos/name_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The filter never leaves out a name the directory holds, in any case, and
// answers only for the directory as it was.
TEST(NameFilterTest, HoldsEveryNameAndAnswersOnlyForTheSameDirectory) {
  auto memory = std::make_unique<char[]>(NameFiltersBytes());
  auto* filters = reinterpret_cast<NameFilters*>(memory.get());
  std::fill_n(memory.get(), NameFiltersBytes(), 0);
  constexpr int kNames = 100000;
  DirectoryStamp stamp{1, 2, 4096, 2, 1000, 5};
  NameFilterSlot slot = NameFilterBegin(filters, stamp, kNames);
  for (int i = 0; i < kNames; ++i)
    NameFilterAdd(slot, "File" + std::to_string(i) + ".Txt");
  int excluded = 0;
  for (int i = 0; i < kNames; ++i) {
    ASSERT_FALSE(NameFilterExcludes(filters, stamp, "FILE" + std::to_string(i) + ".TXT")) << i;
    excluded += NameFilterExcludes(filters, stamp, "OTHER" + std::to_string(i) + ".TXT");
  }
  EXPECT_GT(excluded, kNames * 99 / 100) << "absent names are known absent";
  DirectoryStamp changed = stamp;
  changed.modifiedNanoseconds = 6;
  EXPECT_FALSE(NameFilterExcludes(filters, changed, "OTHER1.TXT"));
  DirectoryStamp unknown{1, 3, 4096, 2, 1000, 5};
  EXPECT_FALSE(NameFilterExcludes(filters, unknown, "OTHER1.TXT"));

  // Bounded: in each pool one directory more than there are slots replaces
  // the filter written first; a directory filtered again keeps one slot. The
  // small directories have a pool of their own, and never push out a large
  // one's filter.
  struct Pool {
    size_t names;
    size_t slots;
  } pools[] = {{kFilteredNames - 1, kSmallFilterSlots}, {kFilteredNames, kNameFilterSlots}};
  for (const Pool& pool : pools) {
    DirectoryStamp first{2, 10, 4096, 2, 1000, 5};
    NameFilterAdd(NameFilterBegin(filters, first, pool.names), "a");
    for (uint64_t inode = 11; inode < 11 + pool.slots; ++inode) {
      DirectoryStamp other{2, inode, 4096, 2, 1000, 5};
      NameFilterAdd(NameFilterBegin(filters, other, pool.names), "a");
      NameFilterAdd(NameFilterBegin(filters, other, pool.names), "a");
    }
    EXPECT_FALSE(NameFilterExcludes(filters, first, "b")) << pool.names << ": forgotten";
    DirectoryStamp last{2, 11 + pool.slots - 1, 4096, 2, 1000, 5};
    EXPECT_TRUE(NameFilterExcludes(filters, last, "b")) << pool.names;
  }
  EXPECT_FALSE(NameFilterExcludes(filters, stamp, "OTHER1.TXT")) << "replaced in its pool";
}

// The filter folds ASCII capitals and nothing else, in every byte of a name
// (it hashes a word of eight at a time): the characters either side of the
// capitals, and those of code page 437 above ASCII, stay what they are.
TEST(NameFilterTest, FoldsTheAsciiCapitalsAlone) {
  auto memory = std::make_unique<char[]>(NameFiltersBytes());
  auto* filters = reinterpret_cast<NameFilters*>(memory.get());
  std::fill_n(memory.get(), NameFiltersBytes(), 0);
  DirectoryStamp stamp{1, 2, 4096, 2, 1000, 5};
  const std::string stem = "abcdefghijklmnop";  // two words
  NameFilterSlot slot = NameFilterBegin(filters, stamp, 16);
  for (size_t at = 0; at < stem.size(); at += 5)
    for (const char* c : {"a", "@", "[", "\xE1"})
      NameFilterAdd(slot, stem.substr(0, at) + c + stem.substr(at + 1));
  struct Case {
    const char* asked;
    bool held;
  } cases[] = {{"A", true}, {"a", true},  {"Z", false},   {"@", true},    {"`", false},
               {"[", true}, {"{", false}, {"\xE1", true}, {"\xC1", false}};
  for (size_t at = 0; at < stem.size(); at += 5) {
    for (const Case& c : cases) {
      std::string name = stem.substr(0, at) + c.asked + stem.substr(at + 1);
      EXPECT_EQ(!NameFilterExcludes(filters, stamp, name), c.held) << at << " " << c.asked;
    }
  }
}

// A name with a twin is never answered "at most one"; nor is any name once
// more twins came than the filter keeps, in either pool. A directory whose
// filter moved to the large pool is answered by the new filter alone.
TEST(NameFilterTest, KnowsWhichNamesHaveATwin) {
  auto memory = std::make_unique<char[]>(NameFiltersBytes());
  auto* filters = reinterpret_cast<NameFilters*>(memory.get());
  std::fill_n(memory.get(), NameFiltersBytes(), 0);
  DirectoryStamp stamp{1, 2, 4096, 2, 1000, 5};
  NameFilterSlot slot = NameFilterBegin(filters, stamp, 3);
  NameFilterAdd(slot, "README", true);
  NameFilterAdd(slot, "Readme", true);
  NameFilterAdd(slot, "notes.txt");
  EXPECT_EQ(NameFilterLookup(filters, stamp, "readme"), FilterAnswer::kUnknown);
  EXPECT_EQ(NameFilterLookup(filters, stamp, "NOTES.TXT"), FilterAnswer::kAtMostOne);
  EXPECT_EQ(NameFilterLookup(filters, stamp, "OTHER.TXT"), FilterAnswer::kAbsent);

  for (size_t twins : {kSmallFilterTwins, kNameFilterTwins}) {
    slot = NameFilterBegin(filters, stamp, twins == kSmallFilterTwins ? 40 : kNameFilterTwins + 2);
    NameFilterAdd(slot, "notes.txt");
    for (size_t i = 0; i < twins; ++i)
      NameFilterAdd(slot, "T" + std::to_string(i), true);
    EXPECT_EQ(NameFilterLookup(filters, stamp, "NOTES.TXT"), FilterAnswer::kAtMostOne) << twins;
    EXPECT_EQ(NameFilterLookup(filters, stamp, "README"), FilterAnswer::kAbsent) << twins;
    NameFilterAdd(slot, "T" + std::to_string(twins), true);
    EXPECT_EQ(NameFilterLookup(filters, stamp, "NOTES.TXT"), FilterAnswer::kUnknown) << twins;
  }
}

}  // namespace
