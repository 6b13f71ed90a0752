// Inside the console: writing a whole buffer to a descriptor.
#pragma once

#include <cstddef>

// Writes all `length` bytes, again after an interruption and, on a
// non-blocking descriptor, once it takes more; gives up silently when the
// descriptor fails (a terminal that hung up). Async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t length);
