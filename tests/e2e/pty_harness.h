// The pseudo-terminal harness: runs a whole program in an 80 x 25 terminal of
// its own, types keys into it as the bytes a terminal would send, and reads the
// screen back through libvterm's screen layer, an independent reading of what
// the program sent (alternate screen enabled; queries such as the cursor
// position report are answered by the emulator).
//
// Rows and columns are 1-based, as the programs count them. Characters are
// read back as code page 437 bytes; colours as palette indices (0-15, or more
// on 256 colours), kDefaultColour where the terminal's default stands.
//
// Every wait is bounded by a time-out. While it waits, the harness keeps
// reading the terminal (so a child with more output than the terminal buffer
// holds never blocks), and EIO on the master counts as the end of output. The
// destructor hangs up the child's session (SIGHUP), kills it if it does not
// go (SIGKILL), and always reaps it: no test hangs and no process stays behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kDefaultColour = -1;
constexpr std::chrono::milliseconds kPtyDefaultTimeout{10000};

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH when it holds no '/'
  std::string term = "xterm-256color";
  // Set in the child on top of this process's environment; listed later wins.
  std::vector<std::pair<std::string, std::string>> setEnv;
  std::vector<std::string> unsetEnv;
  std::string workingDirectory;  // empty: this process's
  int rows = 25;
  int cols = 80;
  // Queries the terminal answers with the given reply instead of the
  // emulator's own (a terminal with other features than libvterm's: sixels
  // in the device attributes, say).
  std::vector<std::pair<std::string, std::string>> answers;
};

struct PtyCell {
  uint8_t ch = ' ';       // code page 437; '?' for a glyph outside it
  char32_t glyph = U' ';  // as the terminal holds it
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

class PtyProgram {
 public:
  explicit PtyProgram(const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // False when the terminal or the process could not be made; the reason is in error().
  bool started() const;
  const std::string& error() const;
  int pid() const;

  // Sends the bytes, reading output meanwhile; false if they could not all go.
  bool type(std::string_view bytes, std::chrono::milliseconds timeout = kPtyDefaultTimeout);
  // Waits until the condition holds on the screen; false on time-out, or when
  // output has ended without it holding.
  bool waitFor(const std::function<bool(const PtyProgram&)>& condition,
               std::chrono::milliseconds timeout = kPtyDefaultTimeout);
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = kPtyDefaultTimeout);
  // Keeps reading output for the given time: for keys that need a pause after them.
  void pause(std::chrono::milliseconds duration);
  // The exit code (128 + signal for a killed child), or nothing on time-out.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = kPtyDefaultTimeout);

  PtyCell cell(int col, int row) const;
  // The characters of a row as code page 437 bytes (trailing blanks kept).
  std::string rowText(int row) const;
  // Every row, each followed by '\n': for failure messages.
  std::string screenText() const;
  std::pair<int, int> cursor() const;  // column, row
  bool cursorVisible() const;
  // True when the cursor keys were switched to application mode (ESC O A).
  bool applicationCursorKeys() const;
  // Everything a program may change in the terminal and should give back,
  // as readable text: the modes, the scroll region, the cursor's style,
  // visibility and place, the rendition, the key reports, and the screen.
  std::string terminalState() const;
  // True while the program has asked for modified keys to be reported
  // (modifyOtherKeys, or the CSI u form).
  bool extendedKeyReports() const;
  // Gives the terminal a new size, as a window resized by its user: the
  // program gets SIGWINCH.
  void resize(int rows, int cols);
  // Closes the terminal as a terminal window that goes away does: the
  // program sees a hang-up. Output ends; waitExit still reaps.
  void hangUp();
  bool outputEnded() const;
  uint64_t bytesRead() const;
  // Every byte the program has sent, as it came.
  const std::string& output() const;
  // The bells the terminal has rung (BEL outside any control string).
  int bells() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The first child of process `pid` (0 when it has none): the program a
// shell that a test started runs.
int PtyChildOf(int pid);
// True when process `pid` runs no more: gone, or a zombie nobody has reaped
// yet. It does not wait: wait on it with PtyProgram::waitFor.
bool PtyProcessGone(int pid);
// The name process `pid` runs under (its command name, which an exec
// changes); empty when there is no such process.
std::string PtyProcessName(int pid);

// The Unicode glyph a terminal shows for a code page 437 byte.
char32_t Cp437Glyph(uint8_t code);
// The code page 437 byte of a glyph; '?' when there is none.
uint8_t Cp437FromGlyph(char32_t glyph);
