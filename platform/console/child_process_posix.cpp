#include "platform/console/child_process_posix.h"

#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct Child {
  ChildProcessStart start;
  void* context;
  sigset_t mask;
};

// The child runs on it only until its exec, while the parent waits: one
// stack serves every start.
alignas(64) char childStack[64 * 1024];

// What the kernel's rt_sigaction takes: called directly, because the C
// library's (or a sanitizer's) wrapper may keep tables in the memory the
// child shares with its parent.
struct KernelAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};

int RunChild(void* argument) {
  const Child& child = *static_cast<const Child*>(argument);
  // Every disposition goes back to its default while all signals are still
  // blocked: a handler of the parent's would run on the parent's data, and a
  // signal the parent ignores would stay ignored across the exec.
  KernelAction defaults{SIG_DFL, 0, nullptr, 0};
  for (int sig = 1; sig < NSIG; ++sig) {
    syscall(SYS_rt_sigaction, sig, &defaults, nullptr, sizeof defaults.mask);
  }
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &child.mask, nullptr, sizeof defaults.mask);
  child.start(child.context);
  _exit(127);
}

}  // namespace

pid_t StartChildProcess(ChildProcessStart start, void* context) {
  Child child{start, context, {}};
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &child.mask);
#if defined(__SANITIZE_ADDRESS__)
  // The last child's frames ended in an exec, never returned, and left
  // their guard marks behind.
  ASAN_UNPOISON_MEMORY_REGION(childStack, sizeof childStack);
#endif
  pid_t pid =
      clone(RunChild, childStack + sizeof childStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &child);
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &child.mask, nullptr);
  errno = error;
  return pid;
}
