/*
 * Drives /dev/tty through one shared record, `con`, whose fd of -1 means closed. Opening saves the
 * terminal's modes and turns off line input and echo; closing, normal exit and the handled signals
 * put them back. Text goes out as UTF-8, and bytes read gather in `pending` until the key decoder
 * can make a key of them. Until an open succeeds, writes do nothing and key reads return false.
 */
#include "platform/console/con_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/console/cp437.h"
#include "platform/console/key_decoder.h"
#include "platform/console/write_all_posix.h"

namespace {

// How long the rest of an escape sequence may take to follow its ESC.
constexpr int kEscapeDelayMs = 25;

struct ConDevice {
  int fd = -1;
  termios saved{};
  bool modesTaken = false;
  std::string pending;  // bytes read but not yet decoded
};
ConDevice con;

void restoreModes() {
  if (con.fd >= 0 && con.modesTaken)
    tcsetattr(con.fd, TCSANOW, &con.saved);
}

void onEndSignal(int signal) {
  // Modes go back first, because the default action set next ends the process when the signal is
  // raised again.
  restoreModes();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

bool keepsEffect(uint8_t c) {
  return c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == 7;
}

// One byte within timeoutMs (-1: no limit): 1, 0 on time-out, -1 when gone.
int readByte(char* c, int timeoutMs) {
  for (;;) {
    pollfd input{con.fd, POLLIN, 0};
    int ready = poll(&input, 1, timeoutMs);
    // A signal restarts the wait with the full timeout.
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return ready == 0 ? 0 : -1;
    ssize_t n = read(con.fd, c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    return n == 1 ? 1 : -1;
  }
}

winsize terminalSize() {
  winsize size{};
  if (con.fd < 0 || ioctl(con.fd, TIOCGWINSZ, &size) != 0)
    size = winsize{};
  return size;
}

}  // namespace

bool ConDeviceOpen() {
  if (con.fd >= 0)
    return true;
  con.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (con.fd < 0)
    return false;
  if (tcgetattr(con.fd, &con.saved) == 0) {
    termios raw = con.saved;
    // Without ISIG, Ctrl-C arrives as byte 3; without ICRNL, Enter stays CR.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    con.modesTaken = tcsetattr(con.fd, TCSANOW, &raw) == 0;
    std::atexit(restoreModes);
    for (int s : {SIGHUP, SIGTERM, SIGQUIT})
      signal(s, onEndSignal);
  }
  return true;
}

void ConDeviceClose() {
  if (con.fd < 0)
    return;
  restoreModes();
  close(con.fd);
  con = ConDevice{};
}

void ConDeviceWrite(std::string_view text) {
  if (con.fd < 0)
    return;
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    // Other control codes become glyphs, so an ESC (1B) in the text cannot start a sequence.
    if ((c >= 0x20 && c < 0x7F) || keepsEffect(c))
      out += ch;
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  WriteAll(con.fd, out.data(), out.size());
}

bool ConDeviceReadKey(BiosKey* key) {
  static const KeyTable table = KeyTableForTerminalType(std::getenv("TERM"));
  if (con.fd < 0)
    return false;
  for (;;) {
    char c;
    if (con.pending.empty()) {
      if (readByte(&c, -1) != 1)
        return false;
      con.pending += c;
    }
    DecodedKey decoded = DecodeKey(table, con.pending, false);
    // Length 0 means the bytes may be the start of a longer sequence. After 25 ms of silence they
    // are decoded as final, which is how a lone ESC becomes a key.
    if (decoded.length == 0) {
      int n = readByte(&c, kEscapeDelayMs);
      if (n == 1) {
        con.pending += c;
        continue;
      }
      if (n < 0)
        return false;
      decoded = DecodeKey(table, con.pending, true);
    }
    // Bytes beyond this unit stay for the next call; a unit without a key is dropped and reading
    // goes on.
    con.pending.erase(0, decoded.length);
    if (decoded.hasKey) {
      *key = decoded.key;
      return true;
    }
  }
}

int ConDeviceRows() {
  winsize size = terminalSize();
  // A reported 0 or 1 counts as unknown.
  return size.ws_row > 1 ? size.ws_row : 25;
}

int ConDeviceColumns() {
  winsize size = terminalSize();
  return size.ws_col > 1 ? size.ws_col : 80;
}
