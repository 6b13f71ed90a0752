// The child terminal's pseudo-terminal: fork, the child's side of the tty, and
// the loop that carries output to the interpreter and keys to the child.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/console/child_terminal.h"
#include "platform/console/console.h"
#include "platform/console/video.h"

namespace {

// Without a descriptor to wait on (keyboard or child), the loop looks again
// this often.
constexpr int kKeyPollMilliseconds = 10;
// After input came, the loop looks again this soon even if nothing more
// arrives: a lone ESC turns into the Esc key only once the keyboard's short
// delay has passed.
constexpr int kEscSettleMilliseconds = 30;
constexpr int kMostChunksAfterEnd = 64;

struct SavedSignals {
  struct sigaction interrupt {};
  struct sigaction quit {};
};

// Ctrl-C and Ctrl-\ are for the child: the parent must survive them even
// when they reach it another way than through the child's tty.
SavedSignals IgnoreInterrupts() {
  SavedSignals saved;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved.interrupt);
  sigaction(SIGQUIT, &ignore, &saved.quit);
  return saved;
}

void RestoreSignals(const SavedSignals& saved) {
  sigaction(SIGINT, &saved.interrupt, nullptr);
  sigaction(SIGQUIT, &saved.quit, nullptr);
}

void WriteToMaster(const char* bytes, size_t length, void* context) {
  int master = *static_cast<int*>(context);
  while (length > 0) {
    ssize_t written = write(master, bytes, length);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        pollfd out = {master, POLLOUT, 0};
        poll(&out, 1, kKeyPollMilliseconds);
        continue;
      }
      return;  // the child has gone; its keys go nowhere
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

[[noreturn]] void BecomeChild(int slave, ChildTerminalStart start, void* context) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) {
    dup2(slave, fd);
  }
  if (slave > 2) {
    close(slave);
  }
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  start(context);
  _exit(127);
}

// Reads what the child wrote; false once the tty is closed on its side.
bool CarryOutput(int master) {
  char buffer[4096];
  ssize_t got = read(master, buffer, sizeof buffer);
  if (got > 0) {
    ChildTerminalFeed(buffer, static_cast<size_t>(got));
    return true;
  }
  return got < 0 && (errno == EINTR || errno == EAGAIN);
}

void CarryKeys() {
  BiosKey key{};
  while (ConsoleReadKey(&key, 0)) {
    ChildTerminalKey(key);
  }
}

}  // namespace

void ChildTerminalAdjustEnvironment(std::vector<std::string>& environment) {
  std::erase_if(environment, [](const std::string& entry) {
    return entry.starts_with("TERM=") || entry.starts_with("LINES=") ||
           entry.starts_with("COLUMNS=");
  });
  environment.push_back(std::string("TERM=") + kChildTerminalType);
}

int ChildTerminalRun(ChildTerminalStart start, void* context, int* pid, int* waitStatus) {
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    return errno;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // DOS has no job control: Ctrl-Z reaches the child as the character it is.
  struct termios modes {};
  if (tcgetattr(slave, &modes) == 0) {
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(slave, TCSANOW, &modes);
  }
  SavedSignals saved = IgnoreInterrupts();
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    RestoreSignals(saved);
    close(master);
    close(slave);
    return error;
  }
  if (child == 0) {
    close(master);
    BecomeChild(slave, start, context);
  }
  close(slave);
  *pid = child;

  ConsoleSuspend();
  ChildTerminalBegin(WriteToMaster, &master);
  ConsolePresent();
  bool ttyOpen = true;
  int status = 0;
  // Readable once the child has ended (glibc's own wrapper lacks C linkage).
  int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  int keyboard = ConsoleInputDescriptor();
  bool inputCame = false;
  for (;;) {
    pollfd waits[3] = {
        {ended, POLLIN, 0}, {keyboard, POLLIN, 0}, {ttyOpen ? master : -1, POLLIN, 0}};
    int timeout = ended < 0 || keyboard < 0 ? kKeyPollMilliseconds
                  : inputCame               ? kEscSettleMilliseconds
                                            : -1;
    int ready = poll(waits, 3, timeout);
    if (ready > 0 && (waits[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ttyOpen = CarryOutput(master);
      ConsolePresent();
    }
    inputCame = ready > 0 && waits[1].revents != 0;
    CarryKeys();
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) {
      break;
    }
  }
  if (ended >= 0) {
    close(ended);
  }
  // What the child wrote just before it ended is still in the tty; a
  // descendant that goes on writing is not waited for.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  for (int chunk = 0; ttyOpen && chunk < kMostChunksAfterEnd; ++chunk) {
    char buffer[4096];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    ChildTerminalFeed(buffer, static_cast<size_t>(got));
  }
  ChildTerminalEnd();
  ConsolePresent();
  ConsoleResume();
  close(master);
  RestoreSignals(saved);
  *waitStatus = status;
  return 0;
}
