// The host terminal: raw input, the presenter's screen, and giving the
// terminal back exactly as found on every exit, fatal signals included.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/console/console_host.h"
#include "platform/console/presenter.h"
#include "platform/console/stop_signals_posix.h"
#include "platform/console/write_all_posix.h"

namespace {

// Ask for modified keys to be reported (xterm's modifyOtherKeys, then the
// CSI u form), and to stop again.
constexpr char kExtendedKeysOn[] = "\x1b[>4;1m\x1b[>1u";
constexpr char kExtendedKeysOff[] = "\x1b[<u\x1b[>4;0m";

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGPIPE};

struct TerminalState {
  bool open = false;
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  termios original{};
  termios raw{};
  bool extendedKeys = false;
  int wakePipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
  // Set when the program continues after a stop: the terminal shows
  // something else, and the screen must be drawn whole.
  volatile sig_atomic_t repaint = 0;
  // Counts the continues: the stop handler takes the terminal again itself
  // only when no continue came, i.e. when the stop was not carried out.
  volatile sig_atomic_t continues = 0;
  // Written by the signal handlers, which can call no curses: prepared while
  // the terminal is taken, fixed buffers so the handlers only read them.
  char leave[256] = {};
  size_t leaveLength = 0;
  char enter[256] = {};
  size_t enterLength = 0;
  struct sigaction previousFatal[sizeof kFatalSignals / sizeof kFatalSignals[0]]{};
  struct sigaction previousResize {};
  struct sigaction previousStop {};
  struct sigaction previousContinue {};
};

TerminalState terminal;

void Keep(const std::string& sequence, char* buffer, size_t size, size_t* length) {
  *length = std::min(sequence.size(), size);
  std::memcpy(buffer, sequence.data(), *length);
}

// The stop and continue handlers must not read a half-written sequence.
void PrepareSequences() {
  sigset_t previous = HoldStopSignals();
  std::string leave;
  std::string enter = PresenterEnterSequence();
  if (terminal.extendedKeys) {
    leave += kExtendedKeysOff;
    enter += kExtendedKeysOn;
  }
  leave += PresenterLeaveSequence();
  Keep(leave, terminal.leave, sizeof terminal.leave, &terminal.leaveLength);
  Keep(enter, terminal.enter, sizeof terminal.enter, &terminal.enterLength);
  ReleaseStopSignals(previous);
}

void Wake() {
  char byte = 0;
  if (write(terminal.wakePipe[1], &byte, 1) < 0) {
    // The pipe is full: a wake-up is pending anyway.
  }
}

void OnFatalSignal(int signal) {
  int saved = errno;
  WriteAll(terminal.outFd, terminal.leave, terminal.leaveLength);
  tcsetattr(terminal.inFd, TCSANOW, &terminal.original);
  errno = saved;
  // The handler was installed to run once: raising again ends the process
  // the way the signal would have.
  raise(signal);
}

void OnResize(int) {
  int saved = errno;
  terminal.resized = 1;
  Wake();
  errno = saved;
}

// Takes the terminal again after a stop; the screen is drawn whole from the
// main loop. The size may have changed meanwhile.
void Resume() {
  tcsetattr(terminal.inFd, TCSANOW, &terminal.raw);
  WriteAll(terminal.outFd, terminal.enter, terminal.enterLength);
  terminal.repaint = 1;
  terminal.resized = 1;
  Wake();
}

// A stop asked for from outside (keys never raise it: the terminal is raw):
// the shell gets its terminal back as it was, then the stop happens.
void OnStop(int) {
  int saved = errno;
  WriteAll(terminal.outFd, terminal.leave, terminal.leaveLength);
  tcsetattr(terminal.inFd, TCSANOW, &terminal.original);
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sig_atomic_t before = terminal.continues;
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // A group without a parent shell ignores the stop: nothing continued us.
  if (terminal.continues == before) {
    Resume();
  }
  errno = saved;
}

// Also after a stop that could not be caught, while which the shell may
// have set the terminal its own way.
void OnContinue(int) {
  int saved = errno;
  terminal.continues = terminal.continues + 1;
  Resume();
  errno = saved;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    sigaction(kFatalSignals[i], nullptr, &terminal.previousFatal[i]);
    // A signal the parent set to be ignored (SIGINT of a background job,
    // SIGHUP under nohup) stays ignored.
    if (terminal.previousFatal[i].sa_handler != SIG_IGN) {
      sigaction(kFatalSignals[i], &action, nullptr);
    }
  }
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = OnResize;
  sigaction(SIGWINCH, &resize, &terminal.previousResize);
}

// Only once the terminal is taken and the sequences are prepared: before,
// there would be nothing to give back or take again.
void InstallStopHandlers() {
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = OnStop;
  // Raising the stop inside the handler must take effect at once.
  stop.sa_flags = SA_NODEFER;
  sigaction(SIGTSTP, nullptr, &terminal.previousStop);
  if (terminal.previousStop.sa_handler != SIG_IGN) {
    sigaction(SIGTSTP, &stop, nullptr);
  }
  struct sigaction resume {};
  sigemptyset(&resume.sa_mask);
  resume.sa_handler = OnContinue;
  sigaction(SIGCONT, &resume, &terminal.previousContinue);
}

void RemoveSignalHandlers() {
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    sigaction(kFatalSignals[i], &terminal.previousFatal[i], nullptr);
  }
  sigaction(SIGWINCH, &terminal.previousResize, nullptr);
}

void RemoveStopHandlers() {
  sigaction(SIGTSTP, &terminal.previousStop, nullptr);
  sigaction(SIGCONT, &terminal.previousContinue, nullptr);
}

// Every key reaches the program, Ctrl-C, Ctrl-S, Ctrl-Z and Ctrl-Q included,
// and nothing is translated on the way in.
void EnterRawMode() {
  termios raw = terminal.original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal.raw = raw;
  tcsetattr(terminal.inFd, TCSANOW, &raw);
}

// Gives the presenter the terminal's size, when the terminal tells it.
void FollowTerminalSize() {
  winsize size{};
  if (ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
    PresenterResize(size.ws_row, size.ws_col);
  }
}

void HandleResize() {
  char drain[64];
  while (read(terminal.wakePipe[0], drain, sizeof drain) > 0) {
  }
  bool repaint = terminal.repaint != 0;
  if (repaint) {
    terminal.repaint = 0;
    PresenterForgetScreen();
  }
  if (terminal.resized) {
    terminal.resized = 0;
    FollowTerminalSize();
  }
  // Drawn now, not at the next key: the terminal may not tell its size.
  if (repaint) {
    PresenterShow();
  }
}

bool OpenWakePipe() {
  if (pipe(terminal.wakePipe) != 0) {
    return false;
  }
  for (int fd : terminal.wakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void CloseWakePipe() {
  for (int& fd : terminal.wakePipe) {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
}

}  // namespace

bool HostTerminalAvailable() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

uint8_t HostOpen(ConsoleMode mode) {
  if (tcgetattr(terminal.inFd, &terminal.original) != 0 || !OpenWakePipe()) {
    return 0;
  }
  InstallSignalHandlers();
  uint8_t videoMode = PresenterOpen(stdout, stdin, nullptr, mode, 0, 0);
  if (videoMode == 0) {
    videoMode = PresenterOpen(stdout, stdin, "xterm", mode, 0, 0);
  }
  if (videoMode == 0) {
    RemoveSignalHandlers();
    CloseWakePipe();
    return 0;
  }
  terminal.open = true;
  EnterRawMode();
  FollowTerminalSize();
  PrepareSequences();
  InstallStopHandlers();
  return videoMode;
}

void HostClose() {
  if (!terminal.open) {
    return;
  }
  RemoveStopHandlers();
  HostSetExtendedKeys(false);
  PresenterClose();
  tcsetattr(terminal.inFd, TCSANOW, &terminal.original);
  RemoveSignalHandlers();
  CloseWakePipe();
  terminal.open = false;
}

void HostPresent() {
  if (!terminal.open) {
    return;
  }
  // Also empties the wake-up pipe, which callers may be polling.
  HandleResize();
  PresenterShow();
}

void HostRingBell() {
  if (terminal.open) {
    PresenterBell();
  }
}

bool HostReadBytes(std::string& input, int timeoutMs) {
  if (!terminal.open) {
    return false;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    pollfd fds[2] = {{terminal.inFd, POLLIN, 0}, {terminal.wakePipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, wait);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      HandleResize();
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      ssize_t n = read(terminal.inFd, buffer, sizeof buffer);
      if (n > 0) {
        input.append(buffer, static_cast<size_t>(n));
        return true;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone: end as a hang-up would. Where hang-ups are
        // ignored (nohup) we still end: no key can ever come, and polling a
        // hung-up terminal would only spin.
        raise(SIGHUP);
        std::exit(128 + SIGHUP);
      }
    }
    if (wait == 0) {
      return false;
    }
  }
}

int HostInputDescriptor() {
  return terminal.open ? terminal.inFd : -1;
}

int HostResizeDescriptor() {
  return terminal.open ? terminal.wakePipe[0] : -1;
}

void HostSetExtendedKeys(bool on) {
  if (!terminal.open || terminal.extendedKeys == on) {
    return;
  }
  const char* sequence = on ? kExtendedKeysOn : kExtendedKeysOff;
  // Whatever standard output still buffers goes first.
  fflush(stdout);
  WriteAll(terminal.outFd, sequence, std::strlen(sequence));
  terminal.extendedKeys = on;
  PrepareSequences();
}

const char* HostKeyCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
    return nullptr;
  }
  return value;
}
