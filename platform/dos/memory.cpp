// Conventional memory: a chain of 16-byte memory control blocks, each followed
// by its block. Segment s is byte s * 16 of the session's 640 KB; segments
// below kFirstMcb stand for the DOS kernel and are never handed out, and the
// last block ends exactly at A000.
#include "platform/dos/memory.h"

#include <cstring>

#include "platform/dos/session_shared.h"

namespace {

constexpr uint16_t kFirstMcb = 0x0060;
constexpr uint16_t kArenaEnd = 0xA000;
constexpr char kMiddle = 'M';
constexpr char kLast = 'Z';
constexpr uint32_t kFree = 0;

// The control block as stored: type, owner (a process id, 0 = free), size in
// paragraphs, the rest reserved.
struct Mcb {
  char type = kLast;
  uint32_t owner = kFree;
  uint16_t size = 0;
};

uint8_t* Paragraph(uint16_t segment) {
  return DosShared().memory + uint32_t{segment} * 16;
}

Mcb Load(uint16_t segment) {
  const uint8_t* p = Paragraph(segment);
  Mcb m;
  m.type = static_cast<char>(p[0]);
  memcpy(&m.owner, p + 1, sizeof m.owner);
  memcpy(&m.size, p + 5, sizeof m.size);
  return m;
}

void Store(uint16_t segment, const Mcb& m) {
  uint8_t* p = Paragraph(segment);
  memset(p, 0, 16);
  p[0] = static_cast<uint8_t>(m.type);
  memcpy(p + 1, &m.owner, sizeof m.owner);
  memcpy(p + 5, &m.size, sizeof m.size);
}

uint32_t End(uint16_t segment, const Mcb& m) {
  return uint32_t{segment} + 1 + m.size;
}

bool Sound(uint16_t segment, const Mcb& m) {
  if (m.type != kMiddle && m.type != kLast)
    return false;
  uint32_t end = End(segment, m);
  return m.type == kLast ? end == kArenaEnd : end < kArenaEnd;
}

// Walks the chain, calling visit(segment, mcb) until it returns true; false
// when the chain is broken.
template <typename Visit>
bool Walk(Visit visit) {
  uint16_t segment = kFirstMcb;
  for (;;) {
    Mcb m = Load(segment);
    if (!Sound(segment, m))
      return false;
    if (visit(segment, m) || m.type == kLast)
      return true;
    segment = static_cast<uint16_t>(End(segment, m));
  }
}

// Merges every run of adjacent free blocks into one.
bool Coalesce() {
  return Walk([](uint16_t segment, Mcb& m) {
    while (m.owner == kFree && m.type == kMiddle) {
      uint16_t next = static_cast<uint16_t>(End(segment, m));
      Mcb n = Load(next);
      if (!Sound(next, n) || n.owner != kFree)
        break;
      m.size = static_cast<uint16_t>(m.size + 1 + n.size);
      m.type = n.type;
      Store(segment, m);
    }
    return false;
  });
}

uint16_t LargestFree() {
  uint16_t largest = 0;
  Walk([&](uint16_t, const Mcb& m) {
    if (m.owner == kFree && m.size > largest)
      largest = m.size;
    return false;
  });
  return largest;
}

// Cuts block `segment` to `paragraphs`, the rest becoming a free block.
void Split(uint16_t segment, Mcb& m, uint16_t paragraphs) {
  if (m.size == paragraphs)
    return;
  Mcb rest{m.type, kFree, static_cast<uint16_t>(m.size - paragraphs - 1)};
  Store(static_cast<uint16_t>(segment + 1 + paragraphs), rest);
  m.type = kMiddle;
  m.size = paragraphs;
  Store(segment, m);
}

// The control block of the block at `segment`, if the chain has one there.
bool FindBlock(uint16_t segment, uint16_t* mcbSegment, Mcb* mcb, bool* sound) {
  bool found = false;
  *sound = Walk([&](uint16_t s, const Mcb& m) {
    if (uint32_t{s} + 1 != segment)
      return false;
    *mcbSegment = s;
    *mcb = m;
    found = true;
    return true;
  });
  return found;
}

// True when a block was freed. The caller holds the session lock.
bool FreeOrphans() {
  bool freed = false;
  Walk([&](uint16_t s, Mcb& m) {
    if (m.owner != kFree && !DosOwnerAlive(m.owner)) {
      m.owner = kFree;
      Store(s, m);
      freed = true;
    }
    return false;
  });
  if (freed)
    Coalesce();
  return freed;
}

void SetLargest(uint16_t* largest, uint16_t value) {
  if (largest != nullptr)
    *largest = value;
}

}  // namespace

void DosInitConventionalMemory(SharedSession& session) {
  uint8_t* p = session.memory + uint32_t{kFirstMcb} * 16;
  Mcb all{kLast, kFree, static_cast<uint16_t>(kArenaEnd - kFirstMcb - 1)};
  p[0] = static_cast<uint8_t>(all.type);
  memcpy(p + 1, &all.owner, sizeof all.owner);
  memcpy(p + 5, &all.size, sizeof all.size);
}

DosError DosAllocateMemory(uint16_t paragraphs, uint16_t* segment, uint16_t* largest) {
  SessionLock lock;
  if (!Coalesce())
    return kDosArenaTrashed;
  uint32_t owner = DosCurrentOwner();
  bool done = false;
  Walk([&](uint16_t s, Mcb& m) {
    if (m.owner != kFree || m.size < paragraphs)
      return false;
    Split(s, m, paragraphs);
    m.owner = owner;
    Store(s, m);
    *segment = static_cast<uint16_t>(s + 1);
    done = true;
    return true;
  });
  if (done)
    return kDosOk;
  if (FreeOrphans())
    return DosAllocateMemory(paragraphs, segment, largest);
  SetLargest(largest, LargestFree());
  return kDosNotEnoughMemory;
}

DosError DosFreeMemory(uint16_t segment) {
  SessionLock lock;
  uint16_t s = 0;
  Mcb m;
  bool sound = true;
  if (!FindBlock(segment, &s, &m, &sound))
    return sound ? kDosInvalidBlock : kDosArenaTrashed;
  if (m.owner == kFree)
    return kDosInvalidBlock;
  m.owner = kFree;
  Store(s, m);
  Coalesce();
  return kDosOk;
}

DosError DosResizeMemory(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
  SessionLock lock;
  if (!Coalesce())
    return kDosArenaTrashed;
  uint16_t s = 0;
  Mcb m;
  bool sound = true;
  if (!FindBlock(segment, &s, &m, &sound) || m.owner == kFree)
    return kDosInvalidBlock;
  uint32_t room = m.size;
  uint16_t next = static_cast<uint16_t>(End(s, m));
  Mcb n;
  bool nextFree = m.type == kMiddle && (n = Load(next)).owner == kFree;
  if (nextFree)
    room += 1 + n.size;
  if (paragraphs > room) {
    SetLargest(largest, static_cast<uint16_t>(room));
    return kDosNotEnoughMemory;
  }
  if (nextFree) {
    m.size = static_cast<uint16_t>(room);
    m.type = n.type;
  }
  Split(s, m, paragraphs);
  Store(s, m);
  Coalesce();
  return kDosOk;
}

uint8_t* DosSegmentAddress(uint16_t segment) {
  return segment < kArenaEnd ? Paragraph(segment) : nullptr;
}

void DosFreeOwnerBlocks(uint32_t owner) {
  if (owner == kFree)
    return;
  SessionLock lock;
  Walk([&](uint16_t s, Mcb& m) {
    if (m.owner == owner) {
      m.owner = kFree;
      Store(s, m);
    }
    return false;
  });
  Coalesce();
}

DosError DosFindBlockHolding(uint16_t segment, uint16_t* block, uint16_t* paragraphs) {
  SessionLock lock;
  bool found = false;
  bool sound = Walk([&](uint16_t s, const Mcb& m) {
    if (segment <= s || segment >= End(s, m))
      return segment <= s;
    if (m.owner == kFree)
      return true;
    *block = static_cast<uint16_t>(s + 1);
    *paragraphs = m.size;
    found = true;
    return true;
  });
  if (!sound)
    return kDosArenaTrashed;
  return found ? kDosOk : kDosInvalidBlock;
}

void DosFreeOrphanBlocks() {
  SessionLock lock;
  FreeOrphans();
}
