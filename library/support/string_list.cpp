/*
 * A list of strings is kept in the program heap as one record of references, each naming a
 * separately allocated text block. Callers hold only the record's reference, which changes when
 * the list grows. Indexes run from 1, and a missing record behaves as an empty list. Failures are
 * reported through ListError rather than a return value: 1 for no memory or too many slots, 2 for
 * a bad index.
 */
#include "library/support/string_list.h"

#include <cstring>

// Nothing here sets this back to 0, so a caller that wants the outcome of one call must clear it
// beforehand.
uint16_t ListError = 0;

namespace {

// Record layout: count (u16), capacity (u16), then capacity entry refs (u32).
constexpr uint32_t kHeaderBytes = 4;
constexpr uint32_t kEntryBytes = sizeof(HeapRef);

// Three slots take 4 + 3 * 4 = 16 bytes. HeapFree must be given the same size that was allocated,
// so both sides compute it here.
uint32_t recordBytes(uint16_t capacity) {
  return kHeaderBytes + kEntryBytes * capacity;
}

uint16_t readWord(HeapRef record, uint32_t at) {
  uint16_t v;
  std::memcpy(&v, HeapAddress(record) + at, sizeof v);
  return v;
}

void writeWord(HeapRef record, uint32_t at, uint16_t v) {
  std::memcpy(HeapAddress(record) + at, &v, sizeof v);
}

// A list without a record (never created, freed, or created without memory)
// reads as empty with no slots; the first insertion then creates it.
uint16_t countOf(HeapRef record) {
  return record == kNullRef ? 0 : readWord(record, 0);
}
uint16_t capacityOf(HeapRef record) {
  return record == kNullRef ? 0 : readWord(record, 2);
}
void setCount(HeapRef record, uint16_t count) {
  writeWord(record, 0, count);
}

HeapRef* entries(HeapRef record) {
  return reinterpret_cast<HeapRef*>(HeapAddress(record) + kHeaderBytes);
}

// The index counts from 1 and is not checked; callers establish the range first.
HeapRef entryAt(HeapRef record, uint16_t index) {
  HeapRef ref;
  std::memcpy(&ref, entries(record) + (index - 1), sizeof ref);
  return ref;
}

void setEntry(HeapRef record, uint16_t index, HeapRef ref) {
  std::memcpy(entries(record) + (index - 1), &ref, sizeof ref);
}

// Moves entries first..last by `by` slots (+1 up, -1 down).
void shiftEntries(HeapRef record, uint16_t first, uint16_t last, int by) {
  // Appending, or deleting the last entry, gives first = last + 1 and nothing to move. Inserting
  // at 2 in a list of 4 moves entries 2..4 to 3..5.
  if (first > last)
    return;
  HeapRef* e = entries(record);
  std::memmove(e + (first - 1 + by), e + (first - 1), (last - first + 1) * kEntryBytes);
}

// A text block is its length byte and characters. An entry whose block could
// not be replaced (ListSet out of memory) holds kNullRef and reads as empty.
std::string_view textOf(HeapRef block) {
  if (block == kNullRef)
    return {};
  // The view points into the heap block itself and is good only until that block is released or
  // rewritten.
  const uint8_t* p = HeapAddress(block);
  return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The size is recovered from the length byte, so that byte must still match the allocation when
// the block is released.
uint32_t blockBytes(HeapRef block) {
  return textOf(block).size() + 1;
}

void releaseText(HeapRef block) {
  if (block != kNullRef)
    HeapFree(block, blockBytes(block));
}

void storeText(HeapRef block, std::string_view text) {
  uint8_t* p = HeapAddress(block);
  p[0] = static_cast<uint8_t>(text.size());
  if (!text.empty())
    std::memcpy(p + 1, text.data(), text.size());
}

// A text block for the text cut to 255 characters, or kNullRef.
HeapRef newText(std::string_view text) {
  // The cut comes before the allocation so that the length fits its single byte.
  text = text.substr(0, LongText::kMax);
  HeapRef block = HeapAlloc(text.size() + 1);
  if (block != kNullRef)
    storeText(block, text);
  return block;
}

// A new empty record, or kNullRef with ListError = 1.
HeapRef newRecord(uint16_t capacity) {
  HeapRef record = HeapAlloc(recordBytes(capacity));
  if (record == kNullRef) {
    ListError = 1;
    return kNullRef;
  }
  writeWord(record, 0, 0);
  writeWord(record, 2, capacity);
  return record;
}

bool inUse(HeapRef record, uint16_t index) {
  return index >= 1 && index <= countOf(record);
}

}  // namespace

void ListCreate(StringList& list, uint16_t capacity) {
  if (capacity > kListSlotLimit) {
    ListError = 1;
    return;
  }
  // The old reference is overwritten, not released, so a list that already has a record needs
  // ListFree first. When memory runs out the list is left without a record.
  list.record = newRecord(capacity);
}

void ListFree(StringList& list) {
  if (list.record == kNullRef)
    return;
  uint16_t count = countOf(list.record);
  // The texts go first, because their references are stored in the record.
  for (uint16_t i = 1; i <= count; ++i)
    releaseText(entryAt(list.record, i));
  HeapFree(list.record, recordBytes(capacityOf(list.record)));
  list.record = kNullRef;
}

uint16_t ListCount(StringList& list) {
  return countOf(list.record);
}

uint16_t ListCapacity(StringList& list) {
  return capacityOf(list.record);
}

void ListGrow(StringList& list, uint16_t extra) {
  uint16_t capacity = capacityOf(list.record);
  // Growth must end below kListSlotLimit; a sum that exactly reaches it is refused.
  if (kListSlotLimit - capacity <= extra) {
    ListError = 1;
    return;
  }
  // The new record is allocated while the old one still exists, so both must fit at once; in
  // return, a failure leaves the list unchanged.
  HeapRef grown = newRecord(static_cast<uint16_t>(capacity + extra));
  if (grown == kNullRef)
    return;
  if (list.record != kNullRef) {
    uint16_t count = countOf(list.record);
    setCount(grown, count);
    // Only references are copied. The text blocks stay where they are and now belong to the new
    // record, so they must not be released with the old one.
    std::memcpy(entries(grown), entries(list.record), count * kEntryBytes);
    HeapFree(list.record, recordBytes(capacity));
  }
  list.record = grown;
}

void ListInsert(StringList& list, uint16_t index, std::string_view text) {
  uint16_t count = countOf(list.record);
  if (index < 1 || index > count + 1) {
    ListError = 2;
    return;
  }
  if (count == capacityOf(list.record)) {
    ListGrow(list, 1);
    // The capacity is compared again because ListGrow returns nothing and ListError may hold an
    // older failure.
    if (count == capacityOf(list.record))
      return;
  }
  // The text is allocated before any entry moves, so running out of memory leaves the entries and
  // count as they were, though a slot added above remains.
  HeapRef block = newText(text);
  if (block == kNullRef) {
    ListError = 1;
    return;
  }
  shiftEntries(list.record, index, count, +1);
  setEntry(list.record, index, block);
  setCount(list.record, static_cast<uint16_t>(count + 1));
}

void ListAppend(StringList& list, std::string_view text) {
  ListInsert(list, static_cast<uint16_t>(countOf(list.record) + 1), text);
}

void ListDelete(StringList& list, uint16_t index) {
  if (!inUse(list.record, index)) {
    ListError = 2;
    return;
  }
  uint16_t count = countOf(list.record);
  // This must precede the shift, which overwrites the reference. The capacity is not reduced, so
  // the freed slot serves a later insertion.
  releaseText(entryAt(list.record, index));
  shiftEntries(list.record, static_cast<uint16_t>(index + 1), count, -1);
  setCount(list.record, static_cast<uint16_t>(count - 1));
}

LongText ListGet(StringList& list, uint16_t index) {
  if (!inUse(list.record, index)) {
    ListError = 2;
    return LongText();
  }
  return LongText(textOf(entryAt(list.record, index)));
}

void ListSet(StringList& list, uint16_t index, std::string_view text) {
  if (!inUse(list.record, index)) {
    ListError = 2;
    return;
  }
  // Cutting first makes the length comparison below fair: 300 characters count as 255 and can
  // reuse a block of that length.
  text = text.substr(0, LongText::kMax);
  HeapRef old = entryAt(list.record, index);
  // An entry left without a block already holds the empty text.
  if (textOf(old).size() == text.size()) {
    if (old != kNullRef)
      storeText(old, text);
    return;
  }
  // Releasing first lets the new text use the old one's space, at the price of losing the old text
  // if the allocation fails.
  releaseText(old);
  HeapRef block = newText(text);
  if (block == kNullRef)
    ListError = 1;
  // This runs after a failure too: kNullRef has to replace the released reference, or ListFree
  // would release that block again.
  setEntry(list.record, index, block);
}

// The scan returns the first exact match; 0 is free to mean "not found" because indexes start at
// 1. An empty text also matches an entry that has no block.
uint16_t ListFind(StringList& list, std::string_view text) {
  uint16_t count = countOf(list.record);
  for (uint16_t i = 1; i <= count; ++i)
    if (textOf(entryAt(list.record, i)) == text)
      return i;
  return 0;
}

bool ListContains(StringList& list, std::string_view text) {
  return ListFind(list, text) != 0;
}
