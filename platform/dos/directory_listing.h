// Listing a host directory's names (internal to platform/dos).
//
// The kernel takes a third of a second to list a directory of a million
// names, and most of that is its own work per name, not waiting. ext4 lists
// an indexed directory in the order of a hash of the names, and a position
// in it is a hash value, so the listing can start anywhere: a large
// directory there is listed by several threads at once, each with its own
// descriptor and its own slice of the hash range. Any other directory is
// listed in one go. The threads live only while the directory is listed.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Hands every entry but "." and ".." to `take`, a buffer's worth at a time.
// `take` runs on several threads at once when the directory is listed in
// slices (each batch is one thread's), so it must be safe for that. False
// (errno set) when the directory cannot be listed, or `take` refused a batch
// (errno then 0); what was taken before stays taken. knownSize is the
// directory's size from a status call the caller has just made, which sizes
// the buffer and spares another call; -1 when unknown.
using ListedBatch = std::function<bool(const dirent64* const* entries, size_t count)>;
bool ListHostDirectory(const std::string& hostPath, const ListedBatch& take,
                       int64_t knownSize = -1);
