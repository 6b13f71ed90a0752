// Running part of a test as an unprivileged user. Root may read and search
// any directory, so a test of what permissions refuse would show nothing
// when run as root: there the body runs in a child process as the user
// "nobody" (its gtest expectations are reported through its exit status);
// as any other user it runs in this process.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

// True when the body's expectations held.
inline bool AsUnprivilegedUser(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return !::testing::Test::HasFailure();
  }
  pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
      _exit(2);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
