// The child terminal's pseudo-terminal: the start, the child's side of the tty, and
// the loop that carries output to the interpreter and keys to the child.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/console/child_process_posix.h"
#include "platform/console/child_terminal.h"
#include "platform/console/child_terminal_keys.h"
#include "platform/console/child_terminal_offer.h"
#include "platform/console/console.h"
#include "platform/console/console_host.h"
#include "platform/console/key_decoder.h"
#include "platform/console/video_memory.h"

namespace {

// Without a descriptor to wait on (keyboard or child), the loop looks again
// this often.
constexpr int kKeyPollMilliseconds = 10;
// After input came, the loop looks again this soon even if nothing more
// arrives: a lone ESC turns into the Esc key only once the keyboard's short
// delay has passed.
constexpr int kEscSettleMilliseconds = 30;
constexpr int kMostChunksAfterEnd = 64;

// Keys typed and the terminal's replies on their way to the child. The
// master never blocks: a child that reads no input must not stop the loop
// that carries its output and notices its end.
struct ToChild {
  int master = -1;
  std::string pending;
  // While a burst of input is handed over unit by unit (a paste), or the
  // child's output is read (the answers to a program's questions about the
  // terminal): written once at its end, not once a unit.
  bool holding = false;
};

// What a child that reads nothing can be owed; keys beyond it are lost, as
// they are when a PC's keyboard buffer is full.
constexpr size_t kMostPendingInput = 64 * 1024;

void WritePending(ToChild& to) {
  while (!to.pending.empty()) {
    ssize_t written = write(to.master, to.pending.data(), to.pending.size());
    if (written > 0) {
      to.pending.erase(0, static_cast<size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      return;
    } else {
      to.pending.clear();  // the child has gone; its keys go nowhere
      return;
    }
  }
}

// What a burst is held to before it is written all the same.
constexpr size_t kHeldInput = 4096;

void QueueForChild(const char* bytes, size_t length, void* context) {
  ToChild& to = *static_cast<ToChild*>(context);
  if (to.pending.size() + length <= kMostPendingInput) {
    to.pending.append(bytes, length);
  }
  if (!to.holding || to.pending.size() >= kHeldInput) {
    WritePending(to);
  }
}

// What the child's side needs, made before the start: the child shares the
// parent's memory until its exec and writes none of it.
struct ChildSide {
  int master;
  int slave;
  ChildTerminalStart start;
  void* context;
};

[[noreturn]] void BecomeChild(void* argument) {
  const ChildSide& side = *static_cast<const ChildSide*>(argument);
  close(side.master);
  setsid();
  ioctl(side.slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) {
    dup2(side.slave, fd);
  }
  if (side.slave > 2) {
    close(side.slave);
  }
  // A parent that died before the tty became ours hung it up while it had no
  // session to signal: the child would run on unseen, so it goes as a
  // hang-up would have taken it. A later death signals it as usual.
  pollfd tty{0, POLLIN, 0};
  if (poll(&tty, 1, 0) > 0 && (tty.revents & POLLHUP) != 0) {
    _exit(128 + SIGHUP);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  side.start(side.context);
  _exit(127);
}

// What one pass of the loop takes from a child that writes without pause
// before the screen is shown again: a burst is presented every so many bytes,
// not after every read.
constexpr size_t kMostOutputPerPresent = 64 * 1024;

bool ReadOutput(int master) {
  char buffer[4096];
  for (size_t taken = 0; taken < kMostOutputPerPresent;) {
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      ChildTerminalFeed(buffer, static_cast<size_t>(got));
      taken += static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return got < 0 && errno == EAGAIN;
    }
  }
  return true;
}

// Reads what the child wrote; false once the tty is closed on its side.
bool CarryOutput(ToChild& to) {
  to.holding = true;
  bool open = ReadOutput(to.master);
  to.holding = false;
  WritePending(to);
  return open;
}

// As many keys as the PC's keyboard buffer holds: what a program left of a
// longer burst was lost there too.
constexpr size_t kMostUnreadKeys = 15;

// What the tty still holds for the child: it is gone, so its line editing
// no longer waits for a line end. `mapsReturn` tells whether the tty turned
// typed returns into line feeds on the way in.
std::string UnreadInput(int slave, bool* mapsReturn) {
  struct termios modes {};
  *mapsReturn = false;
  if (tcgetattr(slave, &modes) == 0) {
    *mapsReturn = (modes.c_iflag & ICRNL) != 0;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &modes);
  }
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  std::string unread;
  char buffer[4096];
  ssize_t got;
  while ((got = read(slave, buffer, sizeof buffer)) > 0 && unread.size() < kMostPendingInput) {
    unread.append(buffer, static_cast<size_t>(got));
  }
  return unread;
}

// The keys the child did not read, back as the keys they were: first what
// the tty holds, then what never reached it. The encoder speaks xterm,
// whose sequences the built-in table knows.
std::vector<BiosKey> UnreadKeys(int slave, const std::string& pending) {
  static const KeyTable table = BuildKeyTable(nullptr);
  bool mapsReturn = false;
  std::string bytes = UnreadInput(slave, &mapsReturn);
  size_t fromTty = bytes.size();
  bytes += pending;
  std::vector<BiosKey> keys;
  std::string_view rest = bytes;
  while (!rest.empty() && keys.size() < kMostUnreadKeys) {
    bool wasReturn = mapsReturn && rest[0] == '\n' && bytes.size() - rest.size() < fromTty;
    DecodedKey decoded = DecodeKey(table, wasReturn ? std::string_view("\r") : rest, true);
    if (decoded.hasKey) {
      keys.push_back(decoded.key);
    }
    rest.remove_prefix(std::max<size_t>(decoded.length, 1));
  }
  return keys;
}

void CarryInput(ToChild& to) {
  std::string bytes;
  DecodedKey decoded;
  to.holding = true;
  while (ConsoleReadChildInput(&bytes, &decoded)) {
    ChildTerminalInput(bytes, decoded);
  }
  to.holding = false;
  WritePending(to);
}

// A pseudo-terminal of the PC's screen size: the master non-blocking, both
// ends closed on exec, each made so as it is opened rather than changed
// after (fewer calls on the way to a child's start).
bool OpenTerminalPair(int* master, int* slave) {
  *slave = -1;
  *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (*master < 0) {
    return false;
  }
  if (unlockpt(*master) == 0) {
    *slave = ioctl(*master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*slave < 0) {
      // A kernel older than the peer request: the slave by its name.
      char name[64];
      if (ptsname_r(*master, name, sizeof name) == 0) {
        *slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
      }
    }
  }
  struct winsize size {};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  if (*slave < 0 || ioctl(*slave, TIOCSWINSZ, &size) != 0) {
    int error = errno;
    close(*master);
    if (*slave >= 0) {
      close(*slave);
    }
    errno = error;
    return false;
  }
  return true;
}

}  // namespace

void ChildTerminalAdjustEnvironment(std::vector<std::string>& environment) {
  std::erase_if(environment, [](const std::string& entry) {
    return entry.starts_with("TERM=") || entry.starts_with("LINES=") ||
           entry.starts_with("COLUMNS=") || entry.starts_with(kChildTerminalVariable);
  });
  environment.push_back(std::string("TERM=") + kChildTerminalType);
  environment.push_back(std::string(kChildTerminalVariable) + "=1");
}

int ChildTerminalRun(ChildTerminalStart start, void* context, int* pid, int* waitStatus) {
  int master = -1;
  int slave = -1;
  if (!OpenTerminalPair(&master, &slave)) {
    return errno;
  }
  // DOS has no job control: Ctrl-Z reaches the child as the character it is.
  struct termios modes {};
  if (tcgetattr(slave, &modes) == 0) {
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(slave, TCSANOW, &modes);
  }
  ChildSide side{master, slave, start, context};
  pid_t child = StartChildProcess(BecomeChild, &side);
  if (child < 0) {
    int error = errno;
    close(master);
    close(slave);
    return error;
  }
  // Kept open to take back, once the child has ended, the keys it did not read.
  *pid = child;

  ConsoleSuspend();
  ToChild toChild{master, {}};
  ChildTerminalBegin(QueueForChild, &toChild);
  ConsolePresent();
  bool ttyOpen = true;
  int status = 0;
  // Readable once the child has ended (glibc's own wrapper lacks C linkage).
  int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  int keyboard = ConsoleInputDescriptor();
  bool inputCame = false;
  for (;;) {
    short toTty = static_cast<short>(POLLIN | (toChild.pending.empty() ? 0 : POLLOUT));
    pollfd waits[4] = {{ended, POLLIN, 0},
                       {keyboard, POLLIN, 0},
                       {ttyOpen ? master : -1, toTty, 0},
                       {HostResizeDescriptor(), POLLIN, 0}};
    int timeout = ended < 0 || keyboard < 0               ? kKeyPollMilliseconds
                  : inputCame || ConsoleHoldsPartialKey() ? kEscSettleMilliseconds
                                                          : -1;
    int ready = poll(waits, 4, timeout);
    if (ready > 0 && (waits[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ttyOpen = CarryOutput(toChild);
      HostSetChildModes(ChildTerminalTerminalModes());
      ConsolePresent();
    }
    if (ready > 0 && (waits[2].revents & POLLOUT) != 0) {
      WritePending(toChild);
    }
    // A resize that came while the loop was busy, not while it waited.
    if (ready > 0 && (waits[3].revents & POLLIN) != 0) {
      ConsolePresent();
    }
    inputCame = ready > 0 && waits[1].revents != 0;
    CarryInput(toChild);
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
  for (int chunk = 0; ttyOpen && chunk < kMostChunksAfterEnd; ++chunk) {
    char buffer[4096];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    ChildTerminalFeed(buffer, static_cast<size_t>(got));
  }
  ChildTerminalEnd();
  HostSetChildModes("");
  ConsolePresent();
  ConsoleResume();
  ConsoleUnreadKeys(UnreadKeys(slave, toChild.pending));
  close(slave);
  close(master);
  *waitStatus = status;
  return 0;
}

const ChildTerminalOffer kChildTerminal{ChildTerminalAdjustEnvironment, ChildTerminalRun};
