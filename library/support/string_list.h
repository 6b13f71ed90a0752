// StringList: a 1-based list of texts on the program heap (heap.h).
//
// A list is one reference to a heap record {count, capacity, entry refs...};
// each text lives in its own heap block of length + 1 bytes. Inserting into a
// full list grows it by one slot. Every operation takes the list variable by
// reference, because growing replaces the record. Failures never show
// anything: they set ListError (1 no room, 2 index out of range), which no
// operation clears.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/support/heap.h"
#include "library/support/text.h"

struct StringList {
  HeapRef record = kNullRef;
};

extern uint16_t ListError;

constexpr uint16_t kListSlotLimit = 16384;

void ListCreate(StringList& list, uint16_t capacity);
void ListFree(StringList& list);
uint16_t ListCount(StringList& list);
uint16_t ListCapacity(StringList& list);
void ListGrow(StringList& list, uint16_t extra);
void ListInsert(StringList& list, uint16_t index, std::string_view text);
void ListAppend(StringList& list, std::string_view text);
void ListDelete(StringList& list, uint16_t index);
LongText ListGet(StringList& list, uint16_t index);
void ListSet(StringList& list, uint16_t index, std::string_view text);
uint16_t ListFind(StringList& list, std::string_view text);
bool ListContains(StringList& list, std::string_view text);
