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
#include "platform/console/terminal_modes.h"
#include "platform/console/video_memory.h"
#include "platform/console/write_all_posix.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long start-up waits for the terminal to answer its questions. Every
// terminal answers at once; one that does not costs this once.
constexpr int kQueryTimeoutMs = 1000;
// How long after that answers may still come (a loaded machine): bytes that
// may as well be a key (a lone Esc) wait for a reply's rest only so long.
constexpr int kLateRepliesMs = 2000;
// How long the start of a reply waits for its rest, which only a broken
// terminal never sends.
constexpr int kReplyRestMs = 5000;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGPIPE};

struct TerminalState {
  bool open = false;
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  termios original{};
  termios raw{};
  bool extendedKeys = false;
  FoundModes found;
  // Bytes that came with the replies at start-up (keys typed meanwhile), and
  // keys typed while the terminal was too small: nobody could see what they
  // would do, so they wait until the screen shows.
  std::string typedAhead;
  // The start of a reply a read ended in, and whatever came after it: held
  // back from the keyboard until the next read brings the rest. Since when
  // the last byte came, and until when replies are still to come (bytes that
  // may as well be keys wait only that long).
  std::string heldReply;
  Clock::time_point heldSince{};
  Clock::time_point repliesDue{};
  bool metaAsked = false;
  // Set up at the first need (HostOpen's `screenLater`): curses' screen, the
  // start-up answers awaited, the later questions asked.
  bool screenOpen = false;
  bool answersTaken = false;
  bool asked = false;
  Clock::time_point answersDeadline{};
  ConsoleMode mode = ConsoleMode::kAuto;
  const char* term = nullptr;  // the description the probe found: nullptr $TERM
  int rows = 0;
  int columns = 0;
  bool sizeTaken = false;  // rows and columns as the start-up questions found them
  // The rows asked of a terminal one row short, and the rows to give back
  // when it complied (0: not asked).
  int askedRows = 0;
  int originalRows = 0;
  // The modes a child program has the terminal in (HostSetChildModes).
  std::string childModes;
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
  char leave[1024] = {};
  size_t leaveLength = 0;
  char enter[1024] = {};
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

// What takes back the modes of a child's `modes`: each private mode set
// reset, the application keypad numeric again, in the opposite order.
std::string UndoChildModes(const std::string& modes) {
  std::string undo;
  for (size_t start = 0; start < modes.size();) {
    size_t end = modes.find('\x1b', start + 1);
    std::string sequence = modes.substr(start, end - start);
    if (sequence == "\x1b=") {
      sequence = "\x1b>";
    } else if (!sequence.empty() && sequence.back() == 'h') {
      sequence.back() = 'l';
    }
    undo.insert(0, sequence);
    start = end;
  }
  return undo;
}

std::string SizeSequence(int rows) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(terminal.columns) + "t";
}

// Only where the terminal complied: a size its user chose since stays.
std::string SizeBack() {
  if (terminal.askedRows == 0 || terminal.rows != terminal.askedRows) {
    return {};
  }
  return SizeSequence(terminal.originalRows);
}

// What follows curses' own leave: the modes as found, and the size.
std::string AfterLeave() {
  return TerminalRestoreAfterLeave(terminal.found) + SizeBack();
}

// The stop and continue handlers must not read a half-written sequence.
void PrepareSequences() {
  sigset_t previous = HoldStopSignals();
  std::string leave = UndoChildModes(terminal.childModes);
  std::string enter = PresenterEnterSequence() + TerminalTakeSequence() + terminal.childModes;
  if (terminal.extendedKeys) {
    leave += ExtendedKeysOffSequence(terminal.found);
    enter += ExtendedKeysOnSequence(terminal.found);
  }
  leave += TerminalRestoreBeforeLeave(terminal.found);
  leave += PresenterLeaveSequence();
  leave += AfterLeave();
  // Given back at a stop, the row is asked for again at the continue.
  if (!SizeBack().empty()) {
    enter += SizeSequence(terminal.askedRows);
  }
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

// Puts `action` in place of `signal`'s disposition, unless the parent set it
// to be ignored (SIGINT of a background job, SIGHUP under nohup): that stays.
// One call where it was not ignored. The caller blocks the signals that can
// come from outside, so none is caught in between, and giving back SIG_IGN
// discards one that came meanwhile.
void TakeSignalUnlessIgnored(int signal, const struct sigaction& action,
                             struct sigaction* previous) {
  sigaction(signal, &action, previous);
  if (previous->sa_handler == SIG_IGN) {
    sigaction(signal, previous, nullptr);
  }
}

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigset_t previous = HoldSignals({SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE});
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    TakeSignalUnlessIgnored(kFatalSignals[i], action, &terminal.previousFatal[i]);
  }
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = OnResize;
  sigaction(SIGWINCH, &resize, &terminal.previousResize);
  ReleaseSignals(previous);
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

// Takes a size the terminal told, unless it is none.
bool TakeTerminalSize(const winsize& size) {
  if (size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  terminal.rows = size.ws_row;
  terminal.columns = size.ws_col;
  return true;
}

// The terminal's size, when the terminal tells it.
bool ReadTerminalSize() {
  winsize size{};
  return ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0 && TakeTerminalSize(size);
}

// Gives the presenter the terminal's size, when the terminal tells it.
void FollowTerminalSize() {
  if (ReadTerminalSize()) {
    PresenterResize(terminal.rows, terminal.columns);
  }
}

void WriteString(const std::string& bytes) {
  WriteAll(terminal.outFd, bytes.data(), bytes.size());
}

// The terminal answers the questions in the order of the bytes it gets, so
// what is written after them cannot change what they find: the set-up goes on
// while the answers travel. False when nothing was asked.
bool AskModes() {
  terminal.found = FoundModes();
  terminal.typedAhead.clear();
  terminal.heldReply.clear();
  terminal.repliesDue = {};
  terminal.metaAsked = false;
  winsize size{};
  terminal.sizeTaken = false;
  if (ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0) {
    terminal.found.rows = size.ws_row;
    terminal.sizeTaken = TakeTerminalSize(size);
  }
  // The Linux console knows no status string requests and would print
  // their text on the shell's screen; the modes there stay unknown.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strncmp(term, "linux", 5) == 0) {
    return false;
  }
  WriteString(TerminalModesQuery());
  return true;
}

// The replies are taken out of the input; what else came is kept for the
// keyboard. Without an answer, the modes stay unknown.
void AwaitReplies(Clock::time_point deadline) {
  while (!terminal.found.answered) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd{terminal.inFd, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      if (errno == EINTR && left.count() > 0) {
        continue;
      }
      break;
    }
    char buffer[1024];
    ssize_t n = read(terminal.inFd, buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    TakeTerminalRepliesFromRead(terminal.heldReply,
                                std::string_view(buffer, static_cast<size_t>(n)),
                                terminal.typedAhead, terminal.found);
    terminal.heldSince = Clock::now();
  }
}

bool RepliesDue(Clock::time_point now) {
  bool allCame = terminal.found.answered && (!terminal.metaAsked || terminal.found.laterAnswered);
  return !allCame && now < terminal.repliesDue;
}

// Milliseconds the held reply may still wait for its rest; -1 when none is
// held. Bytes no key sends wait for their rest; those that may be keys (a
// lone Esc) only while replies are still to come, after which the
// keyboard's own Esc delay decides.
int HeldReplyWaitMs(Clock::time_point now) {
  if (terminal.heldReply.empty()) {
    return -1;
  }
  Clock::time_point until = terminal.heldSince + std::chrono::milliseconds(kReplyRestMs);
  if (HeldReplyMayBeKey(terminal.heldReply)) {
    until = RepliesDue(now) ? terminal.repliesDue : now;
  }
  return static_cast<int>(
      std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
}

// What waited in vain for the rest of a reply goes to the keyboard.
void ReleaseHeldReply() {
  if (HeldReplyWaitMs(Clock::now()) == 0) {
    terminal.typedAhead += terminal.heldReply;
    terminal.heldReply.clear();
  }
}

// A terminal one row short of the screen is asked for the row; where it
// complies, the size is given back at the end.
void AskForTheScreenRow() {
  terminal.askedRows = 0;
  if (terminal.rows == kScreenRows - 1 && terminal.columns >= kScreenColumns) {
    terminal.askedRows = kScreenRows;
    terminal.originalRows = terminal.rows;
    WriteString(SizeSequence(kScreenRows));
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
    PrepareSequences();
  }
  // Drawn now, not at the next key: the terminal may not tell its size.
  if (repaint) {
    PresenterShow();
  }
}

bool OpenWakePipe() {
  return pipe2(terminal.wakePipe, O_NONBLOCK | O_CLOEXEC) == 0;
}

void CloseWakePipe() {
  for (int& fd : terminal.wakePipe) {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
}

// The answers to the start-up questions, awaited: they must reach neither a
// child program nor the shell. The later questions (sent after the request
// they ask about) follow once the first ones were answered, unless the
// terminal is about to be given back.
void TakeAnswers(bool askLater) {
  if (terminal.answersTaken) {
    return;
  }
  terminal.answersTaken = true;
  if (!terminal.asked) {
    return;
  }
  AwaitReplies(terminal.answersDeadline);
  // A loaded machine may answer later still; so may the questions below.
  terminal.repliesDue = Clock::now() + std::chrono::milliseconds(kLateRepliesMs);
  if (askLater && terminal.found.answered) {
    // The answers come with the keys; MetaSetsEighthBit is known from then.
    WriteString(MetaModeQuery());
    terminal.metaAsked = true;
  }
}

// Curses' screen on the terminal, and the answers the modes are given back
// by; the first present, bell or key takes them. A first present
// (`presenting`) puts its screen on the terminal before curses' set-up where
// it can: the terminal shows it sooner.
void OpenScreen(bool presenting = false) {
  if (!terminal.open || terminal.screenOpen) {
    return;
  }
  terminal.screenOpen = true;
  if (presenting && PresenterShowFirst(stdout, terminal.mode, 0, 0)) {
    PrepareSequences();  // the alternate screen is to be left from now on
  }
  PresenterOpen(stdout, stdin, terminal.term, terminal.mode, 0, 0);
  TakeAnswers(true);
  PrepareSequences();
}

// The video mode of the terminal's description, $TERM's or else xterm's;
// 0 when neither is known. With `probeOnly` curses' screen is not set up.
uint8_t TakeDescription(ConsoleMode mode, bool probeOnly) {
  terminal.mode = mode;
  for (const char* term : {static_cast<const char*>(nullptr), "xterm"}) {
    terminal.term = term;
    uint8_t videoMode =
        probeOnly ? PresenterProbe(term, mode) : PresenterOpen(stdout, stdin, term, mode, 0, 0);
    if (videoMode != 0) {
      terminal.screenOpen = !probeOnly;
      return videoMode;
    }
  }
  return 0;
}

}  // namespace

bool HostTerminalAvailable() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

uint8_t HostOpen(ConsoleMode mode, bool screenLater) {
  if (tcgetattr(terminal.inFd, &terminal.original) != 0 || !OpenWakePipe()) {
    return 0;
  }
  InstallSignalHandlers();
  // Asked before anything is changed, in raw mode: the replies must not be
  // echoed, nor wait for a line.
  EnterRawMode();
  terminal.answersDeadline = Clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
  terminal.asked = AskModes();
  terminal.answersTaken = false;
  terminal.screenOpen = false;
  uint8_t videoMode = TakeDescription(mode, screenLater);
  if (videoMode == 0) {
    TakeAnswers(false);  // no answer may reach the shell
    tcsetattr(terminal.inFd, TCSANOW, &terminal.original);
    RemoveSignalHandlers();
    CloseWakePipe();
    return 0;
  }
  terminal.open = true;
  terminal.extendedKeys = false;
  WriteString(TerminalTakeSequence());
  if (screenLater) {
    terminal.repliesDue = terminal.answersDeadline + std::chrono::milliseconds(kLateRepliesMs);
  } else {
    TakeAnswers(true);
  }
  // The presenter takes the same size as it opens; the first screen is the
  // program's own, drawn when it presents. The size the questions were asked
  // at holds unless the terminal was resized since.
  if (!terminal.sizeTaken || terminal.resized) {
    ReadTerminalSize();
  }
  AskForTheScreenRow();
  PrepareSequences();
  InstallStopHandlers();
  return videoMode;
}

void HostClose() {
  if (!terminal.open) {
    return;
  }
  RemoveStopHandlers();
  TakeAnswers(false);
  HostSetChildModes("");
  HostSetExtendedKeys(false);
  WriteString(TerminalRestoreBeforeLeave(terminal.found));
  PresenterClose();
  WriteString(AfterLeave());
  tcsetattr(terminal.inFd, TCSANOW, &terminal.original);
  RemoveSignalHandlers();
  CloseWakePipe();
  terminal.open = false;
}

void HostPresent() {
  if (!terminal.open) {
    return;
  }
  OpenScreen(true);
  // Also empties the wake-up pipe, which callers may be polling.
  HandleResize();
  PresenterShow();
}

void HostRingBell() {
  if (terminal.open) {
    OpenScreen();
    PresenterBell();
  }
}

bool HostReadBytes(std::string& input, int timeoutMs) {
  if (!terminal.open) {
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    ReleaseHeldReply();
    if (!terminal.typedAhead.empty() && !PresenterTooSmall()) {
      input += terminal.typedAhead;
      terminal.typedAhead.clear();
      return true;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    int held = HeldReplyWaitMs(Clock::now());
    int pollWait = held >= 0 && (wait < 0 || held < wait) ? held : wait;
    pollfd fds[2] = {{terminal.inFd, POLLIN, 0}, {terminal.wakePipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, pollWait);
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
        // Replies that came after start-up stopped waiting for them.
        if (TakeTerminalRepliesFromRead(terminal.heldReply,
                                        std::string_view(buffer, static_cast<size_t>(n)),
                                        terminal.typedAhead, terminal.found)) {
          PrepareSequences();
        }
        terminal.heldSince = Clock::now();
        continue;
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

HostPictureSupport HostPictures() {
  HostPictureSupport support;
  if (!terminal.open) {
    return support;
  }
  OpenScreen();  // the answers tell
  support.sixels = terminal.found.sixels;
  support.cellWidth = terminal.found.cellWidth;
  support.cellHeight = terminal.found.cellHeight;
  winsize size{};
  if ((support.cellWidth <= 0 || support.cellHeight <= 0) &&
      ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    support.cellWidth = size.ws_xpixel / size.ws_col;
    support.cellHeight = size.ws_ypixel / size.ws_row;
  }
  return support;
}

bool HostHoldsPartialReply() {
  return terminal.open && !terminal.heldReply.empty();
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
  // The sequences depend on the answers.
  OpenScreen();
  std::string sequence =
      on ? ExtendedKeysOnSequence(terminal.found) : ExtendedKeysOffSequence(terminal.found);
  // Whatever standard output still buffers goes first.
  fflush(stdout);
  WriteString(sequence);
  terminal.extendedKeys = on;
  PrepareSequences();
}

bool HostScreenCell(int terminalRow, int terminalColumn, int* row, int* column) {
  return PresenterScreenCell(terminalRow, terminalColumn, row, column);
}

void HostSetChildModes(const std::string& modes) {
  if (!terminal.open || terminal.childModes == modes) {
    return;
  }
  std::string change = UndoChildModes(terminal.childModes) + modes;
  fflush(stdout);
  WriteAll(terminal.outFd, change.data(), change.size());
  terminal.childModes = modes;
  PrepareSequences();
}

void HostOpenScreen() {
  OpenScreen();
}

bool HostMetaSetsEighthBit() {
  return terminal.open && MetaSetsEighthBit(terminal.found);
}
