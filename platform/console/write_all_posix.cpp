/*
 * Loops over write(), resuming after the bytes each call accepted.
 */
#include "platform/console/write_all_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Another program may have left the terminal non-blocking.
    if (n < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      // Waits without a timeout; the result goes unused, as the retried write() decides what
      // happens next.
      poll(&ready, 1, -1);
      continue;
    }
    // Zero stops too, since retrying without progress could spin forever.
    if (n <= 0) {
      return;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}
