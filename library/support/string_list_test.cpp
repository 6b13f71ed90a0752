/*
 * Checks the string list by running operations on a freshly initialised heap and comparing four
 * things afterwards: the texts, the capacity, the error code and, where a list is released, the
 * free heap bytes. Heap and ListError are global state shared by the tests, so the fixture resets
 * both before each test and the table loop resets them before each case. Because ListError is
 * sticky, a test that provokes several failures sets it back to 0 before the next step whose code
 * it checks. Lists are plain references without a destructor, so a test that compares free bytes
 * must call ListFree first.
 */
#include "library/support/string_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Reads only indices 1 to the count, so it does not set ListError itself and can run before the
// error code is compared. The 16-bit index cannot wrap, because the slot limit keeps the count far
// below 65535.
Texts contents(StringList& list) {
  Texts t;
  for (uint16_t i = 1; i <= ListCount(list); ++i)
    t.push_back(ListGet(list, i).str());
  return t;
}

// The returned struct is a copy of the heap reference, not of the record, so the caller takes over
// the list and has to free it. Texts beyond the capacity make the list grow by one slot each, and
// a failure shows up only in ListError.
StringList makeList(uint16_t capacity, const Texts& texts) {
  StringList list;
  ListCreate(list, capacity);
  for (const std::string& s : texts)
    ListAppend(list, s);
  return list;
}

class StringListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeapInit(8176);
    ListError = 0;
  }
};

TEST_F(StringListTest, OperationsLeaveTheExpectedListAndError) {
  // The operation runs on a list holding the texts in before; error is the ListError value
  // expected once it is done. Operations that return a value check it inside their own lambda.
  struct Case {
    const char* what;
    uint16_t capacity;
    Texts before;
    std::function<void(StringList&)> op;
    Texts after;
    uint16_t capacityAfter;
    uint16_t error;
  };
  // Insertion accepts indices 1 to count + 1, so with two entries 3 appends and 4 is refused with
  // error 2. Delete, set and get accept only 1 to count. A refused operation must leave both the
  // texts and the capacity as they were.
  const Case cases[] = {
      {"insert at count + 1 appends",
       5,
       {"a", "b"},
       [](StringList& l) { ListInsert(l, 3, "c"); },
       {"a", "b", "c"},
       5,
       0},
      {"insert at 1 shifts all",
       5,
       {"a", "b"},
       [](StringList& l) { ListInsert(l, 1, "z"); },
       {"z", "a", "b"},
       5,
       0},
      {"insert in the middle",
       5,
       {"a", "b"},
       [](StringList& l) { ListInsert(l, 2, "m"); },
       {"a", "m", "b"},
       5,
       0},
      {"insert at 0 refused",
       5,
       {"a", "b"},
       [](StringList& l) { ListInsert(l, 0, "z"); },
       {"a", "b"},
       5,
       2},
      {"insert at count + 2 refused",
       5,
       {"a", "b"},
       [](StringList& l) { ListInsert(l, 4, "z"); },
       {"a", "b"},
       5,
       2},
      {"append to a full list grows one slot",
       5,
       {"1", "2", "3", "4", "5"},
       [](StringList& l) { ListAppend(l, "6"); },
       {"1", "2", "3", "4", "5", "6"},
       6,
       0},
      {"insert at 1 into a full list",
       2,
       {"a", "b"},
       [](StringList& l) { ListInsert(l, 1, "z"); },
       {"z", "a", "b"},
       3,
       0},
      {"append to a list created with no slots",
       0,
       {},
       [](StringList& l) { ListAppend(l, "x"); },
       {"x"},
       1,
       0},
      {"append cuts at 255",
       5,
       {},
       [](StringList& l) { ListAppend(l, std::string(300, 'q')); },
       {std::string(255, 'q')},
       5,
       0},
      {"delete the last",
       5,
       {"a", "b", "c"},
       [](StringList& l) { ListDelete(l, 3); },
       {"a", "b"},
       5,
       0},
      {"delete the first",
       5,
       {"a", "b", "c"},
       [](StringList& l) { ListDelete(l, 1); },
       {"b", "c"},
       5,
       0},
      {"delete from an empty list refused",
       5,
       {},
       [](StringList& l) { ListDelete(l, 1); },
       {},
       5,
       2},
      {"delete at 0 refused", 5, {"a"}, [](StringList& l) { ListDelete(l, 0); }, {"a"}, 5, 2},
      {"delete past count refused", 5, {"a"}, [](StringList& l) { ListDelete(l, 2); }, {"a"}, 5, 2},
      {"set same length",
       5,
       {"abc", "x"},
       [](StringList& l) { ListSet(l, 1, "xyz"); },
       {"xyz", "x"},
       5,
       0},
      {"set other length",
       5,
       {"abc", "x"},
       [](StringList& l) { ListSet(l, 2, "a much longer text"); },
       {"abc", "a much longer text"},
       5,
       0},
      {"set to empty", 5, {"abc"}, [](StringList& l) { ListSet(l, 1, ""); }, {""}, 5, 0},
      {"set at count + 1 refused",
       5,
       {"abc"},
       [](StringList& l) { ListSet(l, 2, "x"); },
       {"abc"},
       5,
       2},
      {"set at 0 refused", 5, {"abc"}, [](StringList& l) { ListSet(l, 0, "x"); }, {"abc"}, 5, 2},
      {"grow by 3", 2, {"a"}, [](StringList& l) { ListGrow(l, 3); }, {"a"}, 5, 0},
      {"get past count",
       5,
       {"a"},
       [](StringList& l) { EXPECT_EQ(ListGet(l, 2), ""); },
       {"a"},
       5,
       2},
      {"get at 0", 5, {"a"}, [](StringList& l) { EXPECT_EQ(ListGet(l, 0), ""); }, {"a"}, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets the whole heap back, so a block lost in one case cannot disturb the byte
    // count of the next.
    HeapInit(8176);
    ListError = 0;
    StringList list = makeList(c.capacity, c.before);
    // Stops here if building the list failed: the sticky code would otherwise be taken for the
    // result of the operation.
    ASSERT_EQ(ListError, 0);
    c.op(list);
    EXPECT_EQ(contents(list), c.after);
    EXPECT_EQ(ListCapacity(list), c.capacityAfter);
    EXPECT_EQ(ListError, c.error);
    ListFree(list);
    // The full size returns only if the entry texts, the record and any smaller record replaced by
    // growth have all been given back.
    EXPECT_EQ(HeapMemAvail(), 8176u) << "every block released";
  }
}

TEST_F(StringListTest, FindIsExactAndReturnsTheFirstMatch) {
  // "abc" stands at 2 and 4, so the search must report 2. "ab" is merely the start of an entry and
  // must not be found.
  StringList list = makeList(4, {"ABC", "abc", "x", "abc"});
  EXPECT_EQ(ListFind(list, "abc"), 2);
  EXPECT_EQ(ListFind(list, "ABC"), 1);
  EXPECT_EQ(ListFind(list, "ab"), 0);
  EXPECT_TRUE(ListContains(list, "x"));
  EXPECT_FALSE(ListContains(list, "X"));
  StringList empty = makeList(3, {});
  // An unsuccessful search returns 0 and is no failure, which is why ListError is still 0 at the
  // end, even after looking for an empty text in an empty list.
  EXPECT_EQ(ListFind(empty, ""), 0);
  EXPECT_EQ(ListError, 0);
}

TEST_F(StringListTest, SetOfTheSameLengthReusesTheBlock) {
  StringList list = makeList(2, {"abcdefghij"});  // 11 bytes: a 16-byte block
  // Measured after the list is built, so any later difference comes from the block of the one
  // entry.
  uint32_t free = HeapMemAvail();
  ListSet(list, 1, "0123456789");
  EXPECT_EQ(HeapMemAvail(), free);
  ListSet(list, 1, "0123456789abcdef");  // 17 bytes: 24
  EXPECT_EQ(HeapMemAvail(), free - 8);
  EXPECT_EQ(ListGet(list, 1), "0123456789abcdef");
}

TEST_F(StringListTest, SlotLimits) {
  // A record of 16384 slots cannot fit into the fixture's 8176 bytes; with the largest heap, a
  // refusal comes from the slot limit and not from lack of memory.
  HeapInit(kHeapMaxBytes);
  StringList big;
  ListCreate(big, 16384);
  EXPECT_EQ(ListError, 0);
  EXPECT_EQ(ListCapacity(big), 16384);
  ListFree(big);

  StringList kept = makeList(3, {"a"});
  // Holds a valid reference beforehand, so a failed creation that overwrote the variable would be
  // noticed.
  StringList refused = kept;
  ListCreate(refused, 16385);
  EXPECT_EQ(ListError, 1);
  EXPECT_EQ(refused.record, kept.record) << "variable untouched";

  struct GrowCase {
    uint16_t capacity;
    uint16_t extra;
    uint16_t capacityAfter;
    uint16_t error;
  };
  // Creation allows 16384 slots, but growth has to stay below that: 16382 + 1 = 16383 succeeds,
  // while 16383 + 1 and 100 + 16284, both 16384, are refused and leave the capacity alone.
  for (GrowCase g :
       {GrowCase{16383, 1, 16383, 1}, GrowCase{16382, 1, 16383, 0}, GrowCase{16382, 2, 16382, 1},
        GrowCase{100, 16283, 16383, 0}, GrowCase{100, 16284, 100, 1}, GrowCase{1, 16383, 1, 1}}) {
    // The refused creation above and the refused growths in this loop leave error 1 behind, which
    // would spoil the next case.
    ListError = 0;
    StringList list = makeList(g.capacity, {"keep"});
    ListGrow(list, g.extra);
    EXPECT_EQ(ListCapacity(list), g.capacityAfter) << g.capacity << " + " << g.extra;
    EXPECT_EQ(ListError, g.error) << g.capacity << " + " << g.extra;
    EXPECT_EQ(contents(list), Texts{"keep"});
    ListFree(list);
  }

  // A list that cannot grow refuses the insertion and keeps its entries.
  ListError = 0;
  StringList full = makeList(16383, {});
  for (int i = 0; i < 16383; ++i)
    ListAppend(full, "n");
  ASSERT_EQ(ListError, 0);
  // All 16383 slots are taken, so this insertion needs a 16384th, which growth refuses. The entry
  // at 1 must not have been shifted by then.
  ListInsert(full, 1, "extra");
  EXPECT_EQ(ListError, 1);
  EXPECT_EQ(ListCount(full), 16383);
  EXPECT_EQ(ListGet(full, 1), "n");
}

TEST_F(StringListTest, FullHeapRefusesAppendAndKeepsTheListUsable) {
  StringList marks = makeList(256, {});
  int appended = 0;
  char name[32];
  // Ends only through ListError, which is 0 on entry. The failed append is not counted, so
  // appended equals the number of stored names.
  for (;;) {
    std::snprintf(name, sizeof name, "FILE%04d.TXT", appended);
    ListAppend(marks, name);
    if (ListError != 0)
      break;
    ++appended;
  }
  EXPECT_EQ(ListError, 1);
  ASSERT_GT(appended, 256) << "the list grew past its first capacity";
  ASSERT_EQ(ListCount(marks), appended);
  // Samples every 37th entry. File numbers start at 0 and list positions at 1, so number i is
  // expected at i + 1.
  for (int i = 0; i < appended; i += 37) {
    std::snprintf(name, sizeof name, "FILE%04d.TXT", i);
    EXPECT_EQ(ListGet(marks, i + 1), name);
    EXPECT_EQ(ListFind(marks, name), i + 1);
  }

  // Deleting gives back a slot and the block of a 12-character name, so the shorter "NEW.TXT" fits
  // without growth. The count is back at its old value and FILE0001.TXT has moved up to position
  // 1.
  ListDelete(marks, 1);
  ListAppend(marks, "NEW.TXT");
  EXPECT_EQ(ListCount(marks), appended);
  EXPECT_EQ(ListGet(marks, appended), "NEW.TXT");
  EXPECT_EQ(ListGet(marks, 1), "FILE0001.TXT");

  // ListError stays as the failure left it; other lists keep working.
  StringList other = makeList(1, {});
  ListFree(marks);
  ListAppend(other, "ok");
  EXPECT_EQ(contents(other), Texts{"ok"});
  EXPECT_EQ(ListError, 1);
}

TEST_F(StringListTest, SetWithoutMemoryEmptiesTheEntry) {
  StringList list = makeList(2, {"a", "b"});
  // Takes the largest free block; the assertion below confirms that nothing else is left, so the
  // next allocation can use only what the list itself gives back.
  uint32_t fillerBytes = HeapMaxAvail();
  HeapRef filler = HeapAlloc(fillerBytes);
  ASSERT_EQ(HeapMaxAvail(), 0u);
  // The new text needs 36 bytes, but the old "a" gives back just its own small block. That block
  // is released before the new one is requested, so the failure leaves an empty entry instead of
  // the old text.
  ListSet(list, 1, "a text too long for the freed block");
  EXPECT_EQ(ListError, 1);
  EXPECT_EQ(contents(list), (Texts{"", "b"}));
  EXPECT_EQ(ListFind(list, ""), 1);
  // Still no memory (the block given back is taken too): setting the emptied
  // entry to an empty text needs no block and is no failure.
  uint32_t restBytes = HeapMaxAvail();
  HeapRef rest = HeapAlloc(restBytes);
  ListError = 0;
  ListSet(list, 1, "");
  EXPECT_EQ(ListError, 0);
  EXPECT_EQ(contents(list), (Texts{"", "b"}));
  // HeapFree is told the size, so both sizes were kept from the allocation.
  HeapFree(rest, restBytes);
  HeapFree(filler, fillerBytes);
  ListSet(list, 1, "back");
  EXPECT_EQ(contents(list), (Texts{"back", "b"}));
  ListFree(list);
  EXPECT_EQ(HeapMemAvail(), 8176u);
}

TEST_F(StringListTest, AListWithoutARecordReadsEmptyAndIsCreatedByItsFirstInsertion) {
  // Occupies the entire heap, so creation fails and leaves the list without a record.
  HeapRef filler = HeapAlloc(8176);
  StringList list;
  ListCreate(list, 20);
  EXPECT_EQ(ListError, 1);
  EXPECT_EQ(list.record, kNullRef);

  ListError = 0;
  EXPECT_EQ(ListCount(list), 0);
  EXPECT_EQ(ListCapacity(list), 0);
  EXPECT_EQ(ListFind(list, ""), 0);
  // With no record the count is 0, so index 1 is out of range and the code is 2, not 1.
  EXPECT_EQ(ListGet(list, 1), "");
  EXPECT_EQ(ListError, 2);
  ListError = 0;
  ListDelete(list, 1);
  EXPECT_EQ(ListError, 2);
  ListError = 0;
  ListAppend(list, "x");  // still no memory
  EXPECT_EQ(ListError, 1);
  EXPECT_EQ(list.record, kNullRef);

  HeapFree(filler, 8176);
  ListError = 0;
  ListAppend(list, "x");
  ListAppend(list, "y");
  EXPECT_EQ(ListError, 0);
  EXPECT_EQ(contents(list), (Texts{"x", "y"}));
  // The 20 slots asked for in the failed creation are not remembered: the first append makes a
  // record with one slot and the second grows it to two.
  EXPECT_EQ(ListCapacity(list), 2);

  ListFree(list);
  EXPECT_EQ(list.record, kNullRef);
  // The first call reset the reference to kNullRef, so freeing again must change nothing.
  ListFree(list);
  EXPECT_EQ(ListCount(list), 0);
  EXPECT_EQ(HeapMemAvail(), 8176u);
}

}  // namespace
