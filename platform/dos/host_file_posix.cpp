/*
 * Truncates or creates the file, writes the text in as many calls as the host needs, and returns
 * the first failure as a DOS code.
 */
#include "platform/dos/host_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/dos/host_errors.h"

DosError DosWriteHostFile(std::string_view hostPath, std::string_view text) {
  if (hostPath.empty() || hostPath.front() != '/')
    return kDosPathNotFound;
  std::string path(hostPath);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  // With O_CREAT, ENOENT means a missing directory, so it must become kDosPathNotFound.
  if (fd < 0)
    return DosErrorOfErrno(errno, errno != ENOENT);
  DosError error = kDosOk;
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in for it.
      error = DosErrorOfErrno(n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A file system may report a failed write only at the close.
  if (close(fd) != 0 && error == kDosOk && errno != EINTR)
    error = DosErrorOfErrno(errno);
  return error;
}
