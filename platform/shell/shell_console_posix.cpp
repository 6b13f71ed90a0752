#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/console/cp437.h"
#include "platform/console/key_decoder.h"
#include "platform/shell/line_input.h"
#include "platform/shell/shell_console.h"

namespace {

constexpr char kEndOfFileMark = 26;
// How long the rest of a key's escape sequence may take to come.
constexpr int kEscapeDelayMs = 25;
constexpr int kTimedOut = -2;

// The terminal's modes: as found; lent to the programs started (the suspend
// key off: a DOS session has no job control); and the
// command processor's own, without echo or line editing, which its line
// input does itself, so that keys typed while a command runs are shown once,
// when they are read.
struct TerminalModes {
  bool taken = false;
  bool lent = false;
  termios found{};
  termios forChild{};
  termios own{};
};
TerminalModes modes;

volatile sig_atomic_t continuedFlag = 0;
// True while a line is typed: after a stop it is shown again.
bool editingLine = false;

volatile sig_atomic_t breakFlag = 0;
bool outputCutShort = false;
volatile sig_atomic_t breakEchoedFlag = 0;

// The line typed last is the next one's template; the column the terminal's
// cursor stands at decides how wide a typed tab is.
LineInput typedLine;
int outputColumn = 0;

// A terminal in its usual mode shows "^C" for the key; one whose echo is
// off (while PAUSE waits for a key) shows nothing.
bool terminalEchoesBreak() {
  termios current{};
  return tcgetattr(STDIN_FILENO, &current) == 0 && (current.c_lflag & ECHO) != 0 &&
         (current.c_lflag & ECHOCTL) != 0;
}

void onContinue(int) {
  continuedFlag = 1;
}

void applyModes(const termios& wanted) {
  tcsetattr(STDIN_FILENO, TCSANOW, &wanted);
}

void writeEcho(std::string_view text);

// The shell that continued us may have set the terminal its own way, and
// shown its own lines over the one being typed.
void resumeAfterStop() {
  continuedFlag = 0;
  if (modes.taken)
    applyModes(modes.lent ? modes.forChild : modes.own);
  if (editingLine)
    writeEcho("\r\n" + LineInputRetype(typedLine, 0));
}

void onBreak(int) {
  int savedErrno = errno;
  breakFlag = 1;
  breakEchoedFlag = terminalEchoesBreak();
  errno = savedErrno;
}

// One byte of standard input: 1, 0 at its end, -1 on Ctrl-C or an error,
// kTimedOut when `timeoutMs` (-1: no limit) passed without one. Ctrl-C is
// held back while the flag is looked at and let in only inside the wait, so
// one that comes just before the wait ends it too instead of being slept
// through.
int readByte(char* c, int timeoutMs = -1) {
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, &previous);
  sigset_t waiting = previous;
  sigdelset(&waiting, SIGINT);
  int result = -1;
  timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  while (!breakRequested()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &waiting);
    if (ready < 0 && errno == EINTR) {
      if (continuedFlag)
        resumeAfterStop();
      continue;
    }
    if (ready < 0)
      break;
    if (ready == 0) {
      result = kTimedOut;
      break;
    }
    ssize_t n = read(STDIN_FILENO, c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    result = n > 0 ? 1 : n == 0 ? 0 : -1;
    break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

bool keepsEffect(uint8_t c) {
  return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == 7;
}

// `cursorMoves`: the line editor's own ESC sequences act too; no text it
// shows holds an ESC, since it shows typed control characters as ^ and a
// letter.
std::string forTerminal(std::string_view text, bool cursorMoves = false) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if ((c >= 0x20 && c < 0x7F) || keepsEffect(c) || (cursorMoves && c == 0x1B)) {
      out += ch;
    } else {
      AppendUtf8(out, Cp437ToUnicode(c));
    }
  }
  return out;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == ENOSPC)
      outputCutShort = true;
    if (n <= 0)
      return;  // a closed pipe goes on silently; a full disk is told after the command
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void followColumn(std::string_view text) {
  bool inSequence = false;
  for (char c : text) {
    if (inSequence) {
      inSequence = !(c >= '@' && c <= '~' && c != '[');
    } else if (c == 0x1B) {
      inSequence = true;
    } else if (c == '\r' || c == '\n')
      outputColumn = 0;
    else if (c == '\b')
      outputColumn = outputColumn > 0 ? outputColumn - 1 : 0;
    else if (c == '\t')
      outputColumn += 8 - outputColumn % 8;
    else if (c != 7)
      ++outputColumn;
  }
}

void writeTo(int fd, std::string_view text) {
  if (isatty(fd)) {
    followColumn(text);
    writeAll(fd, forTerminal(text));
  } else {
    writeAll(fd, text);
  }
}

// What the line editor shows, its cursor moves included.
void writeEcho(std::string_view text) {
  if (isatty(STDOUT_FILENO)) {
    followColumn(text);
    writeAll(STDOUT_FILENO, forTerminal(text, true));
  } else {
    writeAll(STDOUT_FILENO, text);
  }
}

int terminalWidth() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
}

}  // namespace

void writeOutput(std::string_view text) {
  writeTo(STDOUT_FILENO, text);
}

void writeOutputLine(std::string_view text) {
  writeOutput(text);
  writeOutput("\r\n");
}

void writeMessage(std::string_view message) {
  std::string line(message);
  line += "\r\n";
  writeTo(STDERR_FILENO, line);
}

void writeMessageText(std::string_view text) {
  writeTo(STDERR_FILENO, text);
}

bool outputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

void clearScreen() {
  if (outputIsTerminal())
    writeAll(STDOUT_FILENO, "\x1b[H\x1b[2J");
}

namespace {

// The next key typed at the terminal; false at the end of input or on
// Ctrl-C (`result` says which).
bool readTypedKey(std::string* pending, BiosKey* key, InputResult* result) {
  static const KeyTable table = KeyTableForTerminalType(std::getenv("TERM"));
  for (;;) {
    if (pending->empty()) {
      char c;
      int n = readByte(&c);
      if (n <= 0) {
        *result = n < 0 && breakRequested() ? InputResult::kBreak : InputResult::kEnd;
        return false;
      }
      *pending += c;
    }
    DecodedKey decoded = DecodeKey(table, *pending, false);
    if (decoded.length == 0) {
      char c;
      int n = readByte(&c, kEscapeDelayMs);
      if (n == 1) {
        *pending += c;
        continue;
      }
      if (n != kTimedOut) {
        *result = n < 0 && breakRequested() ? InputResult::kBreak : InputResult::kEnd;
        return false;
      }
      decoded = DecodeKey(table, *pending, true);
    }
    pending->erase(0, decoded.length);
    if (decoded.hasKey) {
      *key = decoded.key;
      return true;
    }
  }
}

// A line typed at the terminal, edited as DOS edits it; the terminal shows
// nothing of its own meanwhile.
InputResult readTerminalLine(std::string* line) {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0)
    return InputResult::kEnd;
  termios editing = saved;
  editing.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  editing.c_cc[VMIN] = 1;
  editing.c_cc[VTIME] = 0;
  // Ctrl-Z is a character of the line (the end-of-file mark), also for a
  // program that reads its lines here without the command processor.
  editing.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &editing);
  typedLine.screenWidth = terminalWidth();
  LineInputStart(typedLine, outputColumn);
  editingLine = true;
  std::string pending;
  InputResult result = InputResult::kLine;
  for (;;) {
    BiosKey key{0, 0};
    if (!readTypedKey(&pending, &key, &result))
      break;
    std::string echo;
    LineStep step = LineInputKey(typedLine, key.code, key.scan, &echo);
    writeEcho(echo);
    if (step == LineStep::kDone)
      break;
  }
  editingLine = false;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (result == InputResult::kBreak) {
    writeOutput("^C");
    breakEchoedFlag = 1;
  }
  if (result == InputResult::kEnd && !typedLine.line.empty())
    result = InputResult::kLine;
  *line = result == InputResult::kLine ? typedLine.line : "";
  return result;
}

}  // namespace

void setInputTemplate(std::string_view text) {
  typedLine.templ = std::string(text);
}

InputResult readInputLine(std::string* line) {
  if (inputIsTerminal())
    return readTerminalLine(line);
  line->clear();
  for (;;) {
    char c;
    int n = readByte(&c);
    if (n < 0 && breakRequested())
      return InputResult::kBreak;
    if (n <= 0) {
      if (line->empty())
        return InputResult::kEnd;
      break;
    }
    if (c == '\n')
      break;
    if (c != '\r')
      *line += c;
  }
  return InputResult::kLine;
}

namespace {

// COPY CON at a terminal: lines typed as at the prompt (F6 types the mark),
// each ending in CR LF, up to the end-of-file mark.
InputResult readConsoleLines(std::string* text) {
  for (;;) {
    std::string line;
    InputResult result = readTerminalLine(&line);
    if (result != InputResult::kLine)
      return result == InputResult::kBreak ? result : InputResult::kLine;
    size_t mark = line.find(kEndOfFileMark);
    if (mark != std::string::npos) {
      *text += line.substr(0, mark);
      return InputResult::kLine;
    }
    *text += line + "\r\n";
  }
}

}  // namespace

InputResult readConsoleText(std::string* text) {
  text->clear();
  if (inputIsTerminal())
    return readConsoleLines(text);
  InputResult result = InputResult::kLine;
  for (;;) {
    char c;
    int n = readByte(&c);
    if (n < 0 && breakRequested()) {
      result = InputResult::kBreak;
      break;
    }
    if (n <= 0 || c == kEndOfFileMark)
      break;
    *text += c;
  }
  return result;
}

int readInputKey() {
  termios saved{};
  bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  int result = -1;
  if (terminal) {
    // A whole key, however many bytes the terminal sends for it.
    std::string pending;
    BiosKey key{0, 0};
    InputResult ended = InputResult::kLine;
    if (readTypedKey(&pending, &key, &ended))
      result = key.code;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  } else {
    char c = 0;
    if (readByte(&c) == 1)
      result = static_cast<unsigned char>(c);
  }
  return result;
}

bool inputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

void takeTerminal() {
  termios found{};
  // Started in the background, changing the modes would stop it (SIGTTOU).
  if (tcgetattr(STDIN_FILENO, &found) != 0 || tcgetpgrp(STDIN_FILENO) != getpgrp())
    return;
  modes.found = found;
  modes.forChild = found;
  modes.forChild.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.own = modes.forChild;
  modes.own.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Ctrl-\ is a character to DOS, not the end of the command processor.
  modes.own.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.own.c_cc[VMIN] = 1;
  modes.own.c_cc[VTIME] = 0;
  modes.taken = true;
  applyModes(modes.own);
  struct sigaction action {};
  action.sa_handler = onContinue;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);
}

void releaseTerminal() {
  if (modes.taken)
    applyModes(modes.found);
}

void lendTerminal() {
  modes.lent = true;
  if (modes.taken)
    applyModes(modes.forChild);
}

void reclaimTerminal() {
  modes.lent = false;
  if (modes.taken)
    applyModes(modes.own);
  if (isatty(STDOUT_FILENO))
    writeAll(STDOUT_FILENO, "\x1b[4l\x1b[?25h");
}

void installBreakHandler() {
  struct sigaction action {};
  action.sa_handler = onBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a waiting read returns and sees the request
  sigaction(SIGINT, &action, nullptr);
}

bool takeOutputCutShort() {
  bool cut = outputCutShort;
  outputCutShort = false;
  return cut;
}

bool breakRequested() {
  return breakFlag != 0;
}

void clearBreak() {
  breakFlag = 0;
}

void requestBreak() {
  breakFlag = 1;
  breakEchoedFlag = terminalEchoesBreak();
}

bool breakEchoed() {
  return breakEchoedFlag != 0;
}
