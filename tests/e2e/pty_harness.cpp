/*
 * Runs a program on a pseudo-terminal made by forkpty and feeds what it writes to a libvterm
 * emulator, so that a test can read the resulting cells. All state sits in one State object, which
 * is also the user pointer of the emulator's callbacks. Bytes for the child, typed or answered by
 * the emulator, queue in one string that the pump writes out; bytes from the child pass through
 * feed to the mode watcher and then the emulator. There is no background thread: output is read
 * only inside calls that wait, type or tear down, so the screen getters show what was read up to
 * the last such call.
 */
#include "tests/e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Code page 437 as a PC shows it; 0x00 is an empty cell.
constexpr char32_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// The reverse of kCp437, built once on first use. Code 0 is left out of the loop because its table
// entry is no glyph.
const std::map<char32_t, uint8_t>& glyphCodes() {
  static const std::map<char32_t, uint8_t> codes = [] {
    std::map<char32_t, uint8_t> m;
    // Counting down lets the lowest code win if a glyph stood in the table twice, as each later
    // assignment overwrites the earlier one.
    for (int c = 255; c >= 1; --c)
      m[kCp437[c]] = static_cast<uint8_t>(c);
    // libvterm gives 0 for a cell nothing was written to, which has to read back as a blank and
    // not as '?'.
    m[0] = ' ';
    m[0x03B2] = 0xE1;  // beta, drawn by some for the sharp s
    return m;
  }();
  return codes;
}

// A program named without a slash is looked up on PATH here, before the fork,
// so that the child only has to exec.
std::string resolveProgram(const std::string& name) {
  // A name with a slash is a path already and goes to exec unchanged.
  if (name.find('/') != std::string::npos)
    return name;
  // This is the PATH of the test process. A PATH given in setEnv reaches the child but has no part
  // in finding the program.
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t end = dirs.find(':');
    std::string dir(dirs.substr(0, end));
    dirs = end == std::string_view::npos ? std::string_view() : dirs.substr(end + 1);
    // An empty entry, as in "/bin::/usr/bin", means the current directory by the PATH convention.
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  // Nothing matched: the bare name is handed on and left to exec, whose failure the child reports
  // as exit code 127.
  return name;
}

// Builds the child's "NAME=value" strings in layers: this process's environment, then the
// terminal's own variables, then setEnv, then unsetEnv. The order decides who wins: setEnv may
// override TERM, LINES or COLUMNS, and a name in both lists ends up unset.
std::vector<std::string> childEnvironment(const PtyOptions& o) {
  std::vector<std::pair<std::string, std::string>> vars;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos)
      continue;
    vars.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  auto remove = [&](const std::string& name) {
    std::erase_if(vars, [&](const auto& v) { return v.first == name; });
  };
  // Removing first keeps a name from standing twice in the environment, where the child's lookup
  // might find the older value.
  auto set = [&](const std::string& name, const std::string& value) {
    remove(name);
    vars.emplace_back(name, value);
  };
  set("TERM", o.term);
  set("LINES", std::to_string(o.rows));
  set("COLUMNS", std::to_string(o.cols));
  for (const auto& [name, value] : o.setEnv)
    set(name, value);
  for (const std::string& name : o.unsetEnv)
    remove(name);
  std::vector<std::string> env;
  for (const auto& [name, value] : vars)
    env.push_back(name + "=" + value);
  return env;
}

// Time left in whole milliseconds, never below 0: poll takes a negative time-out as "wait for
// ever", which would break every bounded wait.
int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

// Code 0 is shown as a blank, so a caller never gets the table's 0 for a glyph.
char32_t Cp437Glyph(uint8_t code) {
  return code == 0 ? U' ' : kCp437[code];
}

uint8_t Cp437FromGlyph(char32_t glyph) {
  auto it = glyphCodes().find(glyph);
  return it == glyphCodes().end() ? '?' : it->second;
}

// What the public methods and the emulator's callbacks share. The end of the output (ended) and
// the end of the process (reaped) are tracked apart, as either can come first: a child may close
// its terminal and run on, or exit while a background process still holds the terminal open.
struct PtyProgram::State {
  std::string error;
  // The parent's end of the terminal; -1 before the start, after hangUp and after teardown.
  int master = -1;
  pid_t pid = -1;
  // Once true, the pid may belong to another process, so it must be neither signalled nor waited
  // for again.
  bool reaped = false;
  // Stays -1 until the child is reaped, and also when waitpid fails.
  int exitCode = -1;
  bool ended = false;
  uint64_t bytesRead = 0;
  std::string output;  // every byte the program sent
  std::vector<std::pair<std::string, std::string>> answers;
  int bells = 0;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int rows = 25;
  int cols = 80;
  bool cursorVisible = true;
  bool appCursorKeys = false;
  bool altScreen = false;
  bool appKeypad = false;
  std::map<int, bool> privateModes;  // every DECSET / DECRST seen
  std::string* capture = nullptr;    // takes the emulator's answers instead of the child
  std::string toChild;               // typed keys and the emulator's answers, not yet written

  // Cursor key mode and the reports of modified keys are terminal states
  // libvterm keeps to itself (or knows not at all); they are followed here
  // from the same bytes: DECSET / DECRST of mode 1, xterm's modifyOtherKeys
  // (CSI > 4 ; n m) and the CSI u form's stack (CSI > n u pushes, CSI < u pops).
  enum class Scan { kText, kEscape, kCsi, kPrivate, kKeyReports } scan = Scan::kText;
  // Parameter bytes of the sequence being scanned. Like the scan state they outlive a call, so a
  // sequence split across two reads is still followed.
  std::string params;
  char introducer = 0;
  int modifyOtherKeys = 0;
  int keyReportLevels = 0;

  // A small state machine over the output bytes. For "ESC [ ? 2 5 l" it goes kEscape, kCsi,
  // kPrivate, collects "25", and the final 'l' calls setPrivateModes(false) before it returns to
  // kText.
  void watchModes(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      char c = p[i];
      // An escape starts a new sequence wherever it comes, so one cut short cannot swallow the
      // next.
      if (c == '\x1b') {
        scan = Scan::kEscape;
        continue;
      }
      switch (scan) {
        case Scan::kText:
          break;
        case Scan::kEscape:
          if (c == '=' || c == '>')
            appKeypad = c == '=';
          scan = c == '[' ? Scan::kCsi : Scan::kText;
          break;
        case Scan::kCsi:
          // The byte after CSI picks the family; any other byte means a sequence that is not
          // followed here, and the emulator deals with it alone.
          scan = c == '?' ? Scan::kPrivate : c == '>' || c == '<' ? Scan::kKeyReports : Scan::kText;
          introducer = c;
          params.clear();
          break;
        case Scan::kPrivate:
        case Scan::kKeyReports:
          // The 64-byte cap bounds what is collected. The byte that exceeds it is treated as a
          // final one, and as a digit or semicolon it matches no action, so the sequence is
          // dropped.
          if (((c >= '0' && c <= '9') || c == ';') && params.size() < 64) {
            params += c;
            continue;
          }
          if (scan == Scan::kPrivate && (c == 'h' || c == 'l'))
            setPrivateModes(c == 'h');
          if (scan == Scan::kKeyReports)
            setKeyReports(c);
          scan = Scan::kText;
          break;
      }
    }
  }

  // One sequence may carry several modes: with params "1;1049" the loop handles 1, which also
  // moves appCursorKeys, and then 1049.
  void setPrivateModes(bool on) {
    std::string_view rest = params;
    while (!rest.empty()) {
      size_t end = rest.find(';');
      if (rest.substr(0, end) == "1")
        appCursorKeys = on;
      privateModes[std::atoi(std::string(rest.substr(0, end)).c_str())] = on;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }

  void setKeyReports(char final) {
    if (final == 'm' && introducer == '>' && params.starts_with("4")) {
      size_t semicolon = params.find(';');
      // "4;2" has its semicolon at 1, so the value read is 2; "4" alone carries no value and
      // switches the reports off.
      modifyOtherKeys =
          semicolon == std::string::npos ? 0 : std::atoi(params.c_str() + semicolon + 1);
    } else if (final == 'u' && introducer == '>') {
      ++keyReportLevels;
    } else if (final == 'u' && introducer == '<') {
      // A pop without a number takes one level. The floor at 0 covers popping more than was
      // pushed: 1 level and "CSI < 3 u" gives 0, not -2.
      keyReportLevels =
          std::max(0, keyReportLevels - (params.empty() ? 1 : std::atoi(params.c_str())));
    }
  }

  void feed(const char* p, size_t n) {
    // Count and record come first, so that bytesRead and output hold the raw bytes, including
    // queries that are cut out below.
    bytesRead += n;
    output.append(p, n);
    // Must outlive the calls below, since p is pointed into it.
    std::string kept;
    if (!answers.empty()) {
      kept = answerQueries(std::string_view(p, n));
      p = kept.data();
      n = kept.size();
    }
    watchModes(p, n);
    vterm_input_write(vt, p, n);
  }

  // The queries this terminal answers itself, in the order they were sent;
  // the emulator never sees them. A query split across two reads is missed,
  // which a test double can live with: programs send theirs in one write.
  std::string answerQueries(std::string_view bytes) {
    std::string kept;
    for (;;) {
      // Finds the query that starts earliest in what is left. As the comparison is strict, the
      // entry listed first wins when two start at the same place.
      size_t first = std::string_view::npos;
      const std::pair<std::string, std::string>* hit = nullptr;
      for (const auto& a : answers) {
        size_t at = bytes.find(a.first);
        if (at < first) {
          first = at;
          hit = &a;
        }
      }
      if (hit == nullptr) {
        kept += bytes;
        return kept;
      }
      // With "ab", a query and "cd", "ab" is kept, the reply is queued, and the search goes on in
      // "cd".
      kept += bytes.substr(0, first);
      toChild += hit->second;
      bytes.remove_prefix(first + hit->first.size());
    }
  }

  // One round of reading and writing, waiting at most `ms` for something to happen.
  void pump(int ms) {
    short events = 0;
    // After the end of output POLLIN is no longer asked for, and POLLOUT only while bytes are
    // queued; a terminal ready for writing would otherwise end each wait at once.
    if (master >= 0)
      events = static_cast<short>((ended ? 0 : POLLIN) | (toChild.empty() ? 0 : POLLOUT));
    if (events == 0) {
      // With nothing to watch it still sleeps, so that callers looping until a deadline do not
      // spin.
      if (ms > 0)
        poll(nullptr, 0, ms);
      return;
    }
    pollfd pfd{master, events, 0};
    int r = poll(&pfd, 1, ms);
    if (r < 0 && errno != EINTR)
      ended = true;
    if (r <= 0)
      return;
    if (pfd.revents & POLLOUT)
      writePending();
    // poll reports a hang-up or error unasked. Both go to drain, which takes the remaining output
    // first and then meets the end itself.
    if (pfd.revents & (POLLIN | POLLHUP | POLLERR))
      drain();
  }

  // Reads all that is there now; EIO (no slave left open) or 0 ends the output.
  void drain() {
    char buffer[8192];
    // Loops until the terminal is empty, which works only because the constructor made the master
    // non-blocking. Once ended is set nothing is read, so calling it after hangUp is harmless.
    while (!ended) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        feed(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
      ended = true;
    }
  }

  void writePending() {
    while (!toChild.empty()) {
      ssize_t n = write(master, toChild.data(), toChild.size());
      if (n > 0) {
        // The terminal may take only part of the bytes; the rest stays queued in order.
        toChild.erase(0, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        toChild.clear();
      return;
    }
  }

  // Collects the exit status once. With WNOHANG a running child makes waitpid return 0, which
  // matches neither branch and gives false; with 0 the call blocks until the child ends.
  bool reap(int options) {
    if (reaped || pid < 0)
      return reaped;
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r == pid) {
      reaped = true;
      // A signal is reported as a shell does it: SIGKILL, 9, becomes 137.
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (r < 0) {
      reaped = true;  // not ours to wait for any more
    }
    return reaped;
  }

  // Waits for the child to end, reading output all the while.
  bool waitReaped(Clock::time_point deadline) {
    while (!reap(WNOHANG)) {
      if (Clock::now() >= deadline)
        return false;
      // The 20 ms cap is there because a child's exit need not wake poll, for instance when
      // another process still has the terminal open.
      pump(std::min(remainingMs(deadline), 20));
    }
    // Output written just before the exit may still be in the terminal; reading it here makes the
    // screen complete for the caller.
    drain();
    return true;
  }

  // Hangs up, waits up to two seconds, then kills. The wait goes through waitReaped, which keeps
  // reading, so a child blocked on its output can still act on the signal.
  void teardown() {
    if (pid > 0 && !reaped) {
      // forkpty makes the child a session and group leader, so -pid reaches its group. The second
      // call covers the moment after the fork when that group does not exist yet.
      kill(-pid, SIGHUP);
      kill(pid, SIGHUP);
      if (!waitReaped(Clock::now() + std::chrono::seconds(2))) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        // Blocking is acceptable here, because SIGKILL cannot be caught or ignored.
        reap(0);
      }
    }
    if (master >= 0)
      close(master);
    master = -1;
    if (vt)
      vterm_free(vt);
    vt = nullptr;
  }
};

namespace {

// The emulator's output callback. Its replies join the typed keys on their way to the child,
// except while terminalState has set capture.
void answerQueries(const char* s, size_t len, void* user) {
  auto* state = static_cast<PtyProgram::State*>(user);
  (state->capture ? *state->capture : state->toChild).append(s, len);
}

int onBell(void* user) {
  ++static_cast<PtyProgram::State*>(user)->bells;
  return 1;
}

int onTermProp(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<PtyProgram::State*>(user)->cursorVisible = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN)
    static_cast<PtyProgram::State*>(user)->altScreen = val->boolean;
  return 1;
}

// Control characters shown as text, for comparisons that fail readably.
std::string visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes)
    out += c == '\x1b' ? std::string("^[") : std::string(1, c);
  return out;
}

// Cells are fetched when asked for, so no damage or movement callbacks are needed; without the sb_
// ones, lines scrolled off the top are not kept.
const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = onTermProp,
    .bell = onBell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

// The default test has to come first: a default colour also carries an ordinary colour value and
// would be reported as that. RGB 255,128,0 gives 0x1FF8000, which cannot collide with an index of
// at most 255.
int paletteIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
    return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&c))
    return c.indexed.idx;
  // An RGB colour is reported as a 24-bit value above the palette.
  return 0x1000000 | c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue;
}

}  // namespace

PtyProgram::PtyProgram(const PtyOptions& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.answers = options.answers;
  s.rows = options.rows;
  s.cols = options.cols;
  // The emulator is set up before anything can fail, so the screen getters work even when no
  // program was started.
  s.vt = vterm_new(s.rows, s.cols);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, answerQueries, &s);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_set_callbacks(s.screen, &kScreenCallbacks, &s);
  vterm_screen_enable_altscreen(s.screen, 1);
  // The reset comes after the callbacks are set, so the properties it initialises are reported to
  // State too.
  vterm_screen_reset(s.screen, 1);

  if (options.argv.empty()) {
    s.error = "no program";
    return;
  }
  // Everything the child needs is made before the fork: after it, only exec.
  std::string program = resolveProgram(options.argv[0]);
  std::vector<std::string> env = childEnvironment(options);
  // These arrays only point into options.argv and env, so neither may change before the fork.
  // execve needs the null at the end of each.
  std::vector<char*> argv, envp;
  for (const std::string& a : options.argv)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env)
    envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* dir = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(s.rows);
  size.ws_col = static_cast<unsigned short>(s.cols);
  int master = -1;
  // The size is passed in here so that the child never sees a terminal of another size. In the
  // child, descriptors 0 to 2 are the terminal.
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    s.error = std::string("forkpty: ") + std::strerror(errno);
    return;
  }
  if (pid == 0) {
    // Drops all descriptors inherited from the test process, such as the master of another
    // PtyProgram, which would keep that terminal from hanging up.
    close_range(3, ~0U, 0);
    // Blocked and ignored signals survive an exec. If the test runner ignored SIGHUP, the child
    // would too, and teardown would have to wait for its SIGKILL.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE})
      signal(sig, SIG_DFL);
    // Done before exec, so a relative program path is looked up from the new directory. A failure
    // shows as exit code 126.
    if (dir && chdir(dir) != 0)
      _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the test process. A failed exec
    // is not in error(): started() is true and the exit code is 127.
    _exit(127);
  }
  s.pid = pid;
  s.master = master;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // drain and writePending both loop until EAGAIN and would hang on a blocking descriptor.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  state_->teardown();
}

bool PtyProgram::started() const {
  return state_->pid > 0;
}
const std::string& PtyProgram::error() const {
  return state_->error;
}
int PtyProgram::pid() const {
  return state_->pid;
}

// True means the terminal took the bytes, not that the program has read them. On a time-out the
// unsent rest stays queued and goes out with later rounds.
bool PtyProgram::type(std::string_view bytes, std::chrono::milliseconds timeout) {
  State& s = *state_;
  s.toChild.append(bytes);
  auto deadline = Clock::now() + timeout;
  s.writePending();
  while (!s.toChild.empty() && !s.ended && Clock::now() < deadline)
    s.pump(std::min(remainingMs(deadline), 20));
  // What the last read brings may be answered by the emulator: those answers
  // go with the next round, and are not part of what was typed.
  bool sent = s.toChild.empty();
  s.drain();
  return sent;
}

bool PtyProgram::waitFor(const std::function<bool(const PtyProgram&)>& condition,
                         std::chrono::milliseconds timeout) {
  State& s = *state_;
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the end and the deadline, so a zero time-out still checks once, and the last
    // output read before the end is still looked at.
    if (condition(*this))
      return true;
    if (s.ended || Clock::now() >= deadline)
      return false;
    s.pump(std::min(remainingMs(deadline), 20));
  }
}

bool PtyProgram::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  // The search runs over code page 437 bytes with a newline after each row, so a line-drawing
  // glyph must be given as its byte, and text that wraps is not found.
  return waitFor(
      [text](const PtyProgram& p) { return p.screenText().find(text) != std::string::npos; },
      timeout);
}

// Unlike waitFor it does not return early when output ends; the full time passes.
void PtyProgram::pause(std::chrono::milliseconds duration) {
  auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline)
    state_->pump(std::min(remainingMs(deadline), 20));
}

std::optional<int> PtyProgram::waitExit(std::chrono::milliseconds timeout) {
  State& s = *state_;
  // Without a child there is nothing to reap, and waitReaped would only run out its time.
  if (s.pid < 0)
    return std::nullopt;
  if (!s.waitReaped(Clock::now() + timeout))
    return std::nullopt;
  return s.exitCode;
}

PtyCell PtyProgram::cell(int col, int row) const {
  PtyCell c;
  VTermScreenCell vc{};
  // A position outside the screen gives the default blank cell.
  if (!vterm_screen_get_cell(state_->screen, VTermPos{row - 1, col - 1}, &vc))
    return c;
  // Only the first code point of a cell is used; combining marks after it are left out.
  c.glyph = vc.chars[0] == 0 ? U' ' : vc.chars[0];
  c.ch = Cp437FromGlyph(vc.chars[0]);
  c.fg = paletteIndex(vc.fg, true);
  c.bg = paletteIndex(vc.bg, false);
  c.bold = vc.attrs.bold;
  c.underline = vc.attrs.underline != 0;
  c.blink = vc.attrs.blink;
  c.reverse = vc.attrs.reverse;
  return c;
}

std::string PtyProgram::rowText(int row) const {
  std::string text;
  // Gives one byte per column. Glyphs with codes below 0x20 come back as those bytes: U+25D9 is
  // 0x0A, which looks like a line end in screenText.
  for (int col = 1; col <= state_->cols; ++col)
    text += static_cast<char>(cell(col, row).ch);
  return text;
}

std::string PtyProgram::screenText() const {
  std::string text;
  for (int row = 1; row <= state_->rows; ++row)
    text += rowText(row) + "\n";
  return text;
}

std::pair<int, int> PtyProgram::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &pos);
  return {pos.col + 1, pos.row + 1};
}

bool PtyProgram::cursorVisible() const {
  return state_->cursorVisible;
}
bool PtyProgram::applicationCursorKeys() const {
  return state_->appCursorKeys;
}
// Asks the emulator with the same queries a program could send. They go straight into
// vterm_input_write, past feed, so they touch neither output, bytesRead nor the watched modes.
std::string PtyProgram::terminalState() const {
  State& s = *state_;
  std::string out;
  // Asked of the emulator itself: what it answers is what it holds.
  std::string answers;
  s.capture = &answers;
  for (int mode : {1, 6, 7, 12, 25, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 2004}) {
    std::string query = "\x1b[?" + std::to_string(mode) + "$p";
    vterm_input_write(s.vt, query.data(), query.size());
    // The emulator answers inside the write call, so the reply is already there and each one gets
    // its own line.
    answers += "\n";
  }
  // The settings asked for are the scroll region, the cursor style and the rendition.
  for (const char* status : {"r", " q", "m"}) {
    std::string query = std::string("\x1bP$q") + status + "\x1b\\";
    vterm_input_write(s.vt, query.data(), query.size());
    answers += "\n";
  }
  // Must be cleared before returning: capture points at a local string, and later answers belong
  // to the child.
  s.capture = nullptr;
  out += visible(answers);
  // What the emulator does not know, followed from the bytes.
  for (const auto& [mode, on] : s.privateModes) {
    // Only modes that are on are printed, so one set and reset again reads the same as one never
    // touched.
    if (on && (mode == 66 || mode == 1036))
      out += "mode " + std::to_string(mode) + " set\n";
  }
  out += "keypad " + std::string(s.appKeypad ? "application" : "numeric") + "\n";
  out += "modifyOtherKeys " + std::to_string(s.modifyOtherKeys) + ", key report levels " +
         std::to_string(s.keyReportLevels) + "\n";
  out += std::string("alternate screen ") + (s.altScreen ? "on" : "off") + ", cursor " +
         (s.cursorVisible ? "visible" : "hidden");
  auto [col, row] = cursor();
  out += " at " + std::to_string(col) + "," + std::to_string(row) + "\n";
  return out + screenText();
}

bool PtyProgram::extendedKeyReports() const {
  return state_->modifyOtherKeys > 0 || state_->keyReportLevels > 0;
}
void PtyProgram::resize(int rows, int cols) {
  State& s = *state_;
  s.rows = rows;
  s.cols = cols;
  // The emulator changes size before the program is told, so a redraw for the new size lands on a
  // screen that has it. LINES and COLUMNS in the child's environment keep their first values.
  vterm_set_size(s.vt, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (s.master >= 0)
    ioctl(s.master, TIOCSWINSZ, &size);
}
void PtyProgram::hangUp() {
  State& s = *state_;
  // Closing the master makes the kernel hang up the session. Output not read before this is lost.
  if (s.master >= 0)
    close(s.master);
  s.master = -1;
  s.ended = true;
}
bool PtyProgram::outputEnded() const {
  return state_->ended;
}
const std::string& PtyProgram::output() const {
  return state_->output;
}

int PtyProgram::bells() const {
  return state_->bells;
}

uint64_t PtyProgram::bytesRead() const {
  return state_->bytesRead;
}

int PtyChildOf(int pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  // The file lists children of the main thread only. If it is missing or empty, child stays 0.
  children >> child;
  return child;
}

bool PtyProcessGone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  // The line reads "42 (name) S ...", and the name may itself hold spaces and brackets. Searching
  // for the last ')' copes with that: in "42 (a) b) Z" it is at 8 and the state at 10.
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

std::string PtyProcessName(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  // The kernel cuts this name to 15 characters, so a longer program name must be compared in its
  // short form.
  std::getline(comm, name);
  return name;
}
