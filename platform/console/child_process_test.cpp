/*
 * Checks which signal state a child gets from StartChildProcess and that the parent keeps its own.
 * The parent catches one signal, ignores another and blocks a third; the child sends its status
 * through a pipe and then raises the caught one. The parent puts its former signal state back
 * before judging the results.
 */
#include "platform/console/child_process_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

int reportTo = -1;
// The child shares this memory until it ends, so a handler wrongly run in the child would show
// here too.
volatile sig_atomic_t parentHandlerRan = 0;

void ParentHandler(int) {
  parentHandlerRan = 1;
}

// The child sends its own signal state and raises the signal its parent
// catches: at its default, SIGUSR1 ends it.
[[noreturn]] void ReportSignals(void*) {
  char status[4096];
  int fd = open("/proc/self/status", O_RDONLY);
  ssize_t got = fd < 0 ? -1 : read(fd, status, sizeof status);
  if (got > 0) {
    // The parent is suspended until the child ends, so the report, at most 4096 bytes, must fit in
    // the pipe with nobody reading.
    ssize_t ignored = write(reportTo, status, static_cast<size_t>(got));
    (void)ignored;
  }
  kill(getpid(), SIGUSR1);
  // Reached only if the signal did not end the child; the normal exit then fails the WIFSIGNALED
  // check.
  _exit(0);
}

// The 3 skips the newline, colon and tab around the name; the 16 hex digits after them are the
// mask. A missing field gives "", which matches no expected mask.
std::string Field(const std::string& status, const std::string& name) {
  size_t at = status.find("\n" + name + ":\t");
  return at == std::string::npos ? "" : status.substr(at + name.size() + 3, 16);
}

TEST(ChildProcessTest, ChildHasDefaultDispositionsAndTheCallersMask) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  reportTo = ends[1];
  struct sigaction catcher {};
  catcher.sa_handler = ParentHandler;
  struct sigaction oldUsr1 {};
  sigaction(SIGUSR1, &catcher, &oldUsr1);
  void (*oldUsr2)(int) = signal(SIGUSR2, SIG_IGN);
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &before);

  pid_t pid = StartChildProcess(ReportSignals, nullptr);
  ASSERT_GT(pid, 0);
  // While the parent held a write end, the read loop below would never see the end of the pipe.
  close(ends[1]);
  std::string status;
  char buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
    status.append(buffer, static_cast<size_t>(got));
  close(ends[0]);
  int waitStatus = 0;
  ASSERT_EQ(waitpid(pid, &waitStatus, 0), pid);

  sigset_t after;
  sigprocmask(SIG_SETMASK, &before, &after);
  struct sigaction usr1Now {};
  sigaction(SIGUSR1, &oldUsr1, &usr1Now);
  signal(SIGUSR2, oldUsr2);

  EXPECT_EQ(Field(status, "SigIgn"), "0000000000000000") << status;
  EXPECT_EQ(Field(status, "SigCgt"), "0000000000000000") << status;
  // Signal n is bit n - 1, so 28 sets bit 27, which is 0x08000000.
  EXPECT_EQ(Field(status, "SigBlk"), "0000000008000000") << "SIGWINCH (28) alone\n" << status;
  EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGUSR1);
  EXPECT_EQ(parentHandlerRan, 0) << "the parent's handler ran for the child's signal";
  EXPECT_EQ(usr1Now.sa_handler, ParentHandler) << "the parent's own handler was lost";
  EXPECT_TRUE(sigismember(&after, SIGWINCH) && !sigismember(&after, SIGUSR1))
      << "the parent's mask was not given back";
}

}  // namespace
