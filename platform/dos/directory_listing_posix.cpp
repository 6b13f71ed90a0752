#include "platform/dos/directory_listing.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dos/quiet_threads_posix.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
// A small directory's names fit a buffer of twice its size (a listed record
// is at most about twice the one stored) that the heap has at hand, where a
// large buffer would grow the heap and touch fresh pages at both its ends.
constexpr size_t kLeastBufferBytes = 4096;
// The smallest record the host lists (8-aligned, with a name of one byte).
constexpr size_t kSmallestRecord = 24;
constexpr long kExt4Magic = 0xEF53;
// The position of an indexed ext4 directory's entry holds half its hash
// above bit 32 (all but "." lie at or above it); a byte offset lies below.
constexpr uint64_t kHashPositions = uint64_t{1} << 32;
constexpr uint64_t kHalfHashes = uint64_t{1} << 31;
constexpr uint64_t kEnd = UINT64_MAX;
// Below this much directory per thread a thread costs more than it saves.
constexpr off_t kBytesPerSlice = 256 * 1024;
constexpr unsigned kMostSlices = 8;

struct Buffer {
  explicit Buffer(size_t n = kBufferBytes) : size(n), bytes(new char[n]) {}
  size_t size;
  std::unique_ptr<char[]> bytes;
  ssize_t filled = 0;
};

size_t FirstBufferBytes(int64_t knownSize) {
  if (knownSize < 0)
    return kBufferBytes;
  return std::clamp(2 * static_cast<size_t>(knownSize), kLeastBufferBytes, kBufferBytes);
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Lists from `position` (where the descriptor stands, the buffer holding
// what was read there already) up to the entry at position `end`. An
// entry's record gives the position of the entry after it.
bool ListUpTo(int fd, uint64_t position, uint64_t end, Buffer& buffer, const ListedBatch& take) {
  // As long as the most records a reading holds, grown as readings come:
  // a small directory's one reading touches a page of it, not five.
  std::vector<const dirent64*> batch;
  for (;;) {
    if (buffer.filled == 0) {
      buffer.filled = getdents64(fd, buffer.bytes.get(), buffer.size);
      if (buffer.filled <= 0)
        return buffer.filled == 0;
    }
    batch.resize(std::max(batch.size(), static_cast<size_t>(buffer.filled) / kSmallestRecord + 1));
    size_t count = 0;
    bool done = false;
    for (ssize_t at = 0; at < buffer.filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.bytes.get() + at);
      at += entry->d_reclen;
      if (position >= end) {
        done = true;
        break;
      }
      position = static_cast<uint64_t>(entry->d_off);
      if (!IsDotOrDotDot(entry->d_name))
        batch[count++] = entry;
    }
    buffer.filled = 0;
    if (count > 0 && !take(batch.data(), count)) {
      errno = 0;
      return false;
    }
    if (done)
      return true;
  }
}

// How many slices of the hash range to list the directory in: one unless
// it is a large indexed ext4 directory, whose first records show positions
// that are hashes. The size comes first: most directories are too small for
// a second slice, and need neither the file system's kind nor the count of
// processors. A size known already spares the status call.
unsigned SlicesOf(int fd, const Buffer& first, int64_t knownSize) {
  struct statfs fs;
  struct stat st;
  if (knownSize < 0) {
    if (fstat(fd, &st) != 0)
      return 1;
    knownSize = st.st_size;
  }
  if (knownSize / kBytesPerSlice <= 1 || fstatfs(fd, &fs) != 0 || fs.f_type != kExt4Magic)
    return 1;
  static const unsigned processors = std::thread::hardware_concurrency();
  unsigned slices = static_cast<unsigned>(
      std::min<int64_t>({kMostSlices, processors, knownSize / kBytesPerSlice}));
  if (slices <= 1)
    return 1;
  for (ssize_t at = 0; at < first.filled;) {
    const auto* entry = reinterpret_cast<const dirent64*>(first.bytes.get() + at);
    at += entry->d_reclen;
    if (static_cast<uint64_t>(entry->d_off) < kHashPositions)
      return 1;
  }
  return slices;
}

uint64_t SliceStart(unsigned slice, unsigned slices) {
  return slice == slices ? kEnd : (slice * (kHalfHashes / slices)) << 32;
}

struct SliceResult {
  bool started = false;  // its own descriptor was opened and placed
  bool listed = false;
  int error = 0;
};

// One slice on a descriptor of its own; not started when that cannot be had.
void ListSlice(int directory, unsigned slice, unsigned slices, const ListedBatch& take,
               SliceResult* result) {
  int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  uint64_t start = SliceStart(slice, slices);
  if (fd < 0)
    return;
  if (lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0) {
    close(fd);
    return;
  }
  result->started = true;
  Buffer buffer;
  result->listed = ListUpTo(fd, start, SliceStart(slice + 1, slices), buffer, take);
  result->error = errno;
  close(fd);
}

// The first slice here, the others on threads that block every signal (the
// program's business); a slice no thread could take is listed here too.
bool ListInSlices(int fd, unsigned slices, Buffer& first, const ListedBatch& take) {
  std::vector<SliceResult> results(slices);
  std::vector<std::thread> helpers;
  // The slices no thread took are listed here afterwards.
  StartQuietThreads([&] {
    for (unsigned slice = 1; slice < slices; ++slice)
      helpers.emplace_back(ListSlice, fd, slice, slices, std::cref(take), &results[slice]);
  });
  results[0].started = true;
  results[0].listed = ListUpTo(fd, 0, SliceStart(1, slices), first, take);
  results[0].error = errno;
  for (std::thread& helper : helpers)
    helper.join();
  for (unsigned slice = 1; slice < slices; ++slice)
    if (!results[slice].started)
      ListSlice(fd, slice, slices, take, &results[slice]);
  for (const SliceResult& result : results) {
    if (!result.started || !result.listed) {
      errno = result.started ? result.error : EMFILE;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ListHostDirectory(const std::string& hostPath, const ListedBatch& take, int64_t knownSize) {
  // Read by the descriptor into buffers of ours: a directory stream would
  // add a status call and a buffer of its own that nothing reads.
  int fd = openat(AT_FDCWD, hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  Buffer first(FirstBufferBytes(knownSize));
  first.filled = getdents64(fd, first.bytes.get(), first.size);
  bool listed = first.filled >= 0;
  if (listed) {
    unsigned slices = SlicesOf(fd, first, knownSize);
    listed =
        slices > 1 ? ListInSlices(fd, slices, first, take) : ListUpTo(fd, 0, kEnd, first, take);
  }
  int error = errno;
  close(fd);
  errno = error;
  return listed;
}
