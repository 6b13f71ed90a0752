#include "platform/console/presenter.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/console/child_terminal.h"
#include "platform/console/video_memory.h"

namespace {

// The presenter writing into a file as if it were an xterm of 80 x 25; what
// it sent is read back and, for the screen's contents, interpreted by an
// independent terminal emulator.
class PresenterTest : public ::testing::Test {
 protected:
  void Open(ConsoleMode mode, const char* term = "xterm-256color", int rows = kScreenRows,
            int columns = kScreenColumns) {
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    ASSERT_NE(out_, nullptr);
    BiosSetVideoMode(mode == ConsoleMode::kMonochrome ? 7 : 3);
    ASSERT_NE(PresenterOpen(out_, in_, term, mode, rows, columns), 0);
    OpenEmulator(rows, columns);
  }
  // As Open on video memory already set, the screen written before curses
  // starts where it can be (PresenterShowFirst); returns whether it was.
  bool OpenShowingFirst(ConsoleMode mode, const char* term) {
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    EXPECT_NE(PresenterProbe(term, mode), 0);
    bool first = PresenterShowFirst(out_, mode, kScreenRows, kScreenColumns);
    EXPECT_NE(PresenterOpen(out_, in_, term, mode, kScreenRows, kScreenColumns), 0);
    OpenEmulator(kScreenRows, kScreenColumns);
    return first;
  }
  void OpenEmulator(int rows, int columns) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  void TearDown() override { Close(); }
  // For a test that opens the presenter more than once.
  void Close() {
    PresenterClose();
    if (vterm_ != nullptr) {
      vterm_free(vterm_);
      vterm_ = nullptr;
    }
    for (FILE** file : {&out_, &in_}) {
      if (*file != nullptr) {
        std::fclose(*file);
        *file = nullptr;
      }
    }
    read_ = 0;
  }

  // Presents and returns the bytes sent since the last call, which the
  // emulator also takes in.
  std::string Present() {
    PresenterShow();
    std::fflush(out_);
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = pread(fileno(out_), buffer, sizeof buffer, read_)) > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      read_ += n;
    }
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    return bytes;
  }

  // An erased cell reads as character 0: as a blank here.
  VTermScreenCell CellAt(int row, int col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    if (cell.chars[0] == 0) {
      cell.chars[0] = ' ';
    }
    return cell;
  }

  static void Put(int row, int col, std::string_view text, uint8_t attr) {
    for (char ch : text) {
      uint8_t* cell = VideoMemory() + (row * kScreenColumns + col++) * 2;
      cell[0] = static_cast<uint8_t>(ch);
      cell[1] = attr;
    }
  }

  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  off_t read_ = 0;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// Fails unless every control byte in `bytes` belongs to an escape sequence
// and the text between them is UTF-8 without C1 controls.
void ExpectOnlyOwnControls(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      if (bytes[i + 1] == '[') {  // CSI: parameters, intermediates, final
        size_t j = i + 2;
        while (j < bytes.size() && static_cast<uint8_t>(bytes[j]) >= 0x20 &&
               static_cast<uint8_t>(bytes[j]) <= 0x3F) {
          ++j;
        }
        ASSERT_LT(j, bytes.size());
        ASSERT_GE(static_cast<uint8_t>(bytes[j]), 0x40) << "broken CSI at " << i;
        ASSERT_LE(static_cast<uint8_t>(bytes[j]), 0x7E) << "broken CSI at " << i;
        i = j + 1;
      } else {  // ESC, intermediates, one final
        size_t j = i + 1;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F) {
          ++j;
        }
        ASSERT_LT(j, bytes.size());
        ASSERT_GE(bytes[j], 0x30) << "broken escape at " << i;
        i = j + 1;
      }
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      EXPECT_TRUE(b == '\r' || b == '\n' || b == '\b') << "raw control " << int(b) << " at " << i;
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    ASSERT_GE(b, 0xC2) << "not UTF-8 at " << i;
    ASSERT_LE(i + length, bytes.size());
    uint32_t cp = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) {
      ASSERT_EQ(static_cast<uint8_t>(bytes[i + k]) & 0xC0, 0x80) << "not UTF-8 at " << i;
      cp = (cp << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    }
    EXPECT_FALSE(cp >= 0x80 && cp <= 0x9F) << "C1 control " << cp << " at " << i;
    i += length;
  }
}

TEST_F(PresenterTest, ControlBytesOfANameReachTheTerminalAsGlyphsOnly) {
  Open(ConsoleMode::kColour);
  using namespace std::string_literals;
  const std::string name = "A\x1b\x07\x9b\x00\x7f\x0d\x0aZ.TXT"s;
  Put(3, 10, name, 0x07);
  std::string bytes = Present();
  ExpectOnlyOwnControls(bytes);
  EXPECT_EQ(bytes.find('\x07'), std::string::npos);
  EXPECT_EQ(bytes.find('\x9b'), std::string::npos);
  const uint32_t expected[] = {'A', 0x2190, 0x2022, 0x00A2, ' ', 0x2302, 0x266A, 0x25D9, 'Z'};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(CellAt(3, 10 + i).chars[0], expected[i]) << "cell " << i;
  }
}

TEST_F(PresenterTest, ATwoCellChangeSendsOnlyThoseCells) {
  Open(ConsoleMode::kColour);
  for (int r = 0; r < kScreenRows; ++r) {
    Put(r, 0, std::string(kScreenColumns, static_cast<char>(0xB0 + r % 3)), 0x1E);
  }
  std::string frame = Present();
  EXPECT_GT(frame.size(), 2000u * 3);
  EXPECT_EQ(Present(), "");
  Put(10, 40, "\xc9\xbb", 0x4F);
  std::string change = Present();
  EXPECT_LT(change.size(), 80u) << "a change of two cells sent a frame";
  EXPECT_EQ(CellAt(10, 40).chars[0], 0x2554u);
  EXPECT_EQ(CellAt(10, 41).chars[0], 0x2557u);
  EXPECT_EQ(CellAt(10, 42).chars[0], 0x2592u);  // row 10 holds 0xB1
}

size_t Occurrences(const std::string& bytes, std::string_view what) {
  size_t n = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Curses is suspended before the first update to leave its start-up state:
// the terminal must still enter the alternate screen only once (a second
// entry would save the cursor again, over the shell's), keep its palette, and
// show the screen, whether a bell or an update comes first.
TEST_F(PresenterTest, TheAlternateScreenIsEnteredOnceAndThePaletteKept) {
  for (bool bellFirst : {false, true}) {
    SCOPED_TRACE(bellFirst ? "a bell first" : "an update first");
    Open(ConsoleMode::kColour);
    std::string sent;
    if (bellFirst) {
      PresenterBell();
      sent += Present();  // the bell, and nothing changed yet
    }
    Put(2, 5, "FIRST", 0x1E);
    sent += Present();
    Put(2, 5, "LATER", 0x4F);
    sent += Present();
    EXPECT_EQ(Occurrences(sent, "\x1b[?1049h"), 1u);
    EXPECT_EQ(sent.find("\x1b]104"), std::string::npos) << "the palette was reset";
    EXPECT_EQ(CellAt(2, 5).chars[0], static_cast<uint32_t>('L'));
    EXPECT_EQ(CellAt(2, 9).chars[0], static_cast<uint32_t>('R'));
    Close();
  }
}

uint8_t IndexedColour(const VTermColor& c) {
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&c));
  return c.indexed.idx;
}

// The terminal's own colours apart from the indexed ones.
std::string ColourName(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    return "default";
  }
  return std::to_string(c.indexed.idx);
}

// Every cell as the emulator shows it (character, colours, blink) and the
// cursor, one line of text per row.
std::vector<std::string> Shows(VTerm* vterm) {
  VTermScreen* screen = vterm_obtain_screen(vterm);
  std::vector<std::string> rows;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    for (int c = 0; c < kScreenColumns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      row += std::to_string(ch) + "/" + ColourName(cell.fg) + "/" + ColourName(cell.bg) +
             (cell.attrs.blink ? "b" : "") + (cell.attrs.bold ? "B " : " ");
    }
    rows.push_back(row);
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
  rows.push_back("cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.col));
  return rows;
}

// Colours light and dark, alike (hidden text), blinking.
constexpr uint8_t kAttributes[] = {0x07, 0x1E, 0x4F, 0x70, 0x0A, 0x87, 0x36, 0x58, 0x00, 0x9C};

// A screen of many attributes and characters, different for each seed.
void PaintScreen(int seed) {
  uint8_t* cells = VideoMemory();
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    cells[i * 2] = static_cast<uint8_t>(0x20 + (i * 7 + seed * 13) % 0xDF);
    cells[i * 2 + 1] = kAttributes[(i / 3 + seed * 5) % std::size(kAttributes)];
  }
}

// The screen of AWholeNewScreenShowsAsCursesDrawsIt: most cells differ from
// PaintScreen(1)'s; every fourth or so is the same, alone or beside others.
void PaintFinalScreen(uint8_t* cells) {
  PaintScreen(2);
  for (int i = 0; i < kScreenRows * kScreenColumns; i += 4 + i % 3) {
    VideoMemory()[i * 2] = static_cast<uint8_t>(0x20 + (i * 7 + 13) % 0xDF);
    VideoMemory()[i * 2 + 1] = kAttributes[(i / 3 + 5) % std::size(kAttributes)];
  }
  // Runs of cells alike, blank and not, whole rows and parts.
  auto run = [](int row, int col, int count, uint8_t ch, uint8_t attr) {
    for (int c = col; c < col + count; ++c) {
      VideoMemory()[(row * kScreenColumns + c) * 2] = ch;
      VideoMemory()[(row * kScreenColumns + c) * 2 + 1] = attr;
    }
  };
  run(20, 0, kScreenColumns, ' ', 0x1E);
  run(21, 10, 30, 'x', 0x4F);
  run(21, 50, 7, 0xDB, 0x0A);
  run(22, 60, 19, 0xCD, 0x1E);  // up to the last column but one
  run(23, 61, 18, 'y', 0x1E);
  VideoMemory()[(22 * kScreenColumns + 79) * 2] = 'z';
  VideoMemory()[(23 * kScreenColumns + 79) * 2] = 0xCD;
  std::copy_n(VideoMemory(), kVideoBytes, cells);
}

// A screen that changed in many cells, the first one too, is written
// without curses' comparison, and curses is told it afterwards: the terminal
// must show what curses itself draws (here a few rows at a time, which it
// compares), then and after a small change curses sends alone.
TEST_F(PresenterTest, AWholeNewScreenShowsAsCursesDrawsIt) {
  enum class Way { kFirst, kAfterAnother, kByCurses };
  const char* term = "xterm-256color";
  auto screens = [this, &term](Way way) {
    Open(ConsoleMode::kColour, term);
    uint8_t final[kVideoBytes];
    PaintFinalScreen(final);
    BiosSetCursorPosition(12, 40);
    if (way == Way::kAfterAnother) {
      PaintScreen(1);
      Present();
      std::copy_n(final, kVideoBytes, VideoMemory());
    } else if (way == Way::kByCurses) {
      for (int i = 0; i < kVideoBytes; i += 2) {  // black, as curses clears
        VideoMemory()[i] = ' ';
        VideoMemory()[i + 1] = 0x00;
      }
      for (int rows = 4; rows < kScreenRows; rows += 4) {
        std::copy_n(final, rows * kScreenColumns * 2, VideoMemory());
        Present();
      }
      std::copy_n(final, kVideoBytes, VideoMemory());
    }
    Present();
    std::vector<std::vector<std::string>> shown = {Shows(vterm_)};
    Put(12, 40, "ab", 0x1E);
    Put(24, 79, "z", 0x87);
    BiosSetCursorShape(BiosGetCursorShape() | kCursorHidden);
    EXPECT_LT(Present().size(), 100u) << "curses does not know what the terminal shows";
    shown.push_back(Shows(vterm_));
    Close();
    return shown;
  };
  // Eight colours, after sixteen: curses must write them (intensity is bold).
  // In our own child terminal, runs of any character are repeated.
  for (const char* type : {"xterm-256color", "xterm"}) {
    SCOPED_TRACE(type);
    term = type;
    std::vector<std::vector<std::string>> byCurses = screens(Way::kByCurses);
    for (bool inChildTerminal : {false, true}) {
      SCOPED_TRACE(inChildTerminal ? "in the child terminal" : "on a terminal");
      if (inChildTerminal) {
        setenv(kChildTerminalVariable, "1", 1);
      }
      for (Way way : {Way::kFirst, Way::kAfterAnother}) {
        SCOPED_TRACE(way == Way::kFirst ? "the first screen" : "after another");
        std::vector<std::vector<std::string>> written = screens(way);
        ASSERT_EQ(written.size(), byCurses.size());
        for (size_t frame = 0; frame < written.size(); ++frame) {
          for (size_t row = 0; row < written[frame].size(); ++row) {
            EXPECT_EQ(written[frame][row], byCurses[frame][row])
                << "frame " << frame << ", row " << row;
          }
        }
      }
      unsetenv(kChildTerminalVariable);
    }
  }
}

// A first screen written before curses starts must leave the terminal as
// curses' own first update would: the same cells and cursor, the same state
// for what comes next (scroll region, insert mode, wrapping, attributes),
// and curses knowing what it shows. Where it cannot be written so, nothing
// is written early and the bytes are curses' own.
TEST_F(PresenterTest, AFirstScreenWrittenBeforeCursesStartsShowsAsCursesDrawsIt) {
  struct Case {
    const char* term;
    ConsoleMode mode;
    bool early;
  } const cases[] = {
      {"xterm-256color", ConsoleMode::kColour, true},
      {"xterm-256color", ConsoleMode::kAuto, true},
      {"rxvt-unicode-256color", ConsoleMode::kColour, true},
      {"xterm", ConsoleMode::kColour, false},            // eight colours
      {"screen-256color", ConsoleMode::kColour, false},  // erases in the terminal's colours
      {"xterm-256color", ConsoleMode::kMonochrome, false},
      {"vt100", ConsoleMode::kColour, false},  // no colours at all
  };
  // After the screen, bytes whose effect depends on the terminal's state.
  const std::string next =
      "\x1b[25;1H\nbottom"   // scrolls the scroll region
      "\x1b[5;5Hover"        // overwrites unless inserting
      "\x1b[10;79Hwrapped";  // continues on the next row when wrapping
  for (const Case& c : cases) {
    // Most blanks black, or of another attribute, which the screen may be cleared in.
    for (uint8_t blanks : {0x00, 0x17}) {
      SCOPED_TRACE(std::string(c.term) + (c.mode == ConsoleMode::kMonochrome ? " monochrome" : "") +
                   " blanks " + std::to_string(blanks));
      std::vector<std::string> sent;
      std::vector<std::vector<std::string>> shown;
      for (bool showingFirst : {false, true}) {
        BiosSetVideoMode(c.mode == ConsoleMode::kMonochrome ? 7 : 3);
        uint8_t final[kVideoBytes];
        PaintFinalScreen(final);
        // Blank black cells, which the first screen leaves as the clear made them.
        std::fill_n(final + (3 * kScreenColumns + 20) * 2, 2 * kScreenColumns, 0);
        for (int i = (14 * kScreenColumns + 3) * 2; i < 18 * kScreenColumns * 2; i += 2) {
          final[i] = ' ';
          final[i + 1] = blanks;
        }
        for (int i = 0; i < kVideoBytes; i += 2) {
          final[i] = final[i + 1] == 0 ? ' ' : final[i];
        }
        std::copy_n(final, kVideoBytes, VideoMemory());
        BiosSetCursorPosition(12, 40);
        if (showingFirst) {
          EXPECT_EQ(OpenShowingFirst(c.mode, c.term), c.early);
        } else {
          Open(c.mode, c.term);
          std::copy_n(final, kVideoBytes, VideoMemory());  // the mode set cleared it
          BiosSetCursorPosition(12, 40);
        }
        sent.push_back(Present());
        shown.push_back(Shows(vterm_));
        Put(12, 40, "ab", 0x1E);
        Put(24, 79, "z", 0x87);
        BiosSetCursorShape(BiosGetCursorShape() | kCursorHidden);
        std::string later = Present();
        if (c.early) {
          EXPECT_LT(later.size(), 100u) << "curses does not know what the terminal shows";
        }
        shown.push_back(Shows(vterm_));
        vterm_input_write(vterm_, next.data(), next.size());
        shown.push_back(Shows(vterm_));
        BiosSetCursorShape(BiosGetCursorShape() & ~kCursorHidden);
        Close();
      }
      EXPECT_EQ(Occurrences(sent[1], "\x1b[?1049h"), Occurrences(sent[0], "\x1b[?1049h"));
      if (!c.early) {
        EXPECT_EQ(sent[1], sent[0]);
      }
      const size_t frames = shown.size() / 2;
      for (size_t frame = 0; frame < frames; ++frame) {
        for (size_t row = 0; row < shown[frame].size(); ++row) {
          EXPECT_EQ(shown[frames + frame][row], shown[frame][row])
              << "frame " << frame << ", row " << row;
        }
      }
    }
  }
}

// The cells a program's output gives in ZARN's own child terminal.
std::vector<uint8_t> Relayed(const std::string& bytes) {
  BiosSetVideoMode(3);
  ChildTerminalBegin([](const char*, size_t, void*) {}, nullptr);
  ChildTerminalFeed(bytes.data(), bytes.size());
  std::vector<uint8_t> cells(VideoMemory(), VideoMemory() + kVideoBytes);
  ChildTerminalEnd();
  return cells;
}

// Relayed by ZARN's child terminal, a first screen written directly gives
// its own cells (hidden text as blanks), whatever the child terminal makes
// of an erased cell: runs of any character are repeated there, and the
// screen is cleared in the attribute of its grey blanks, not of the more
// numerous ones of another colour.
TEST_F(PresenterTest, AFirstScreenRelayedByTheChildTerminalGivesItsCells) {
  setenv(kChildTerminalVariable, "1", 1);
  BiosSetVideoMode(3);
  uint8_t final[kVideoBytes];
  PaintFinalScreen(final);
  auto blanks = [&final](int row, int from, int to, uint8_t attr) {
    for (int c = from; c < to; ++c) {
      final[(row * kScreenColumns + c) * 2] = ' ';
      final[(row * kScreenColumns + c) * 2 + 1] = attr;
    }
  };
  for (int row = 14; row < 18; ++row) {
    blanks(row, 0, kScreenColumns, 0x1E);
  }
  blanks(3, 20, 60, 0x00);
  blanks(18, 5, 45, 0x07);
  std::copy_n(final, kVideoBytes, VideoMemory());
  EXPECT_TRUE(OpenShowingFirst(ConsoleMode::kColour, kChildTerminalType));
  std::string sent = Present();
  Close();
  unsetenv(kChildTerminalVariable);
  std::vector<uint8_t> relayed = Relayed(sent);
  for (int i = 0; i < kVideoBytes; i += 2) {  // hidden text shows as blanks
    final[i] = (final[i + 1] & 0x0F) == ((final[i + 1] >> 4) & 0x07) ? ' ' : final[i];
  }
  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* expected = final + row * kScreenColumns * 2;
    EXPECT_TRUE(std::equal(expected, expected + kScreenColumns * 2,
                           relayed.begin() + row * kScreenColumns * 2))
        << "row " << row;
  }
}

// The probe decides the mode a program starts in before curses' screen
// exists; it must be the one curses' screen then suits.
TEST_F(PresenterTest, TheProbeFindsTheVideoModeOpenFinds) {
  for (const char* term : {"xterm-256color", "xterm", "linux", "vt100"}) {
    for (ConsoleMode mode : {ConsoleMode::kAuto, ConsoleMode::kColour, ConsoleMode::kMonochrome}) {
      SCOPED_TRACE(std::string(term) + " mode " + std::to_string(static_cast<int>(mode)));
      uint8_t probed = PresenterProbe(term, mode);
      FILE* out = std::tmpfile();
      FILE* in = std::fopen("/dev/null", "r");
      EXPECT_EQ(probed, PresenterOpen(out, in, term, mode, kScreenRows, kScreenColumns));
      PresenterClose();
      std::fclose(out);
      std::fclose(in);
    }
  }
}

TEST_F(PresenterTest, ColourAttributesBecomeTheTerminalsColours) {
  Open(ConsoleMode::kColour);
  struct {
    uint8_t attr;
    uint8_t fg, bg;  // xterm colour numbers
    bool blink;
  } const cases[] = {
      {0x1E, 11, 4, false},  // yellow on blue
      {0x4F, 15, 1, false},  // white on red
      {0x07, 7, 0, false},  {0x0A, 10, 0, false}, {0x70, 0, 7, false},
      {0x87, 7, 0, true},   {0x36, 3, 6, false},  // brown on cyan
      {0x58, 8, 5, false},                        // dark grey on magenta
  };
  int col = 0;
  for (const auto& c : cases) {
    Put(0, col++, "x", c.attr);
  }
  Present();
  col = 0;
  for (const auto& c : cases) {
    VTermScreenCell cell = CellAt(0, col++);
    EXPECT_EQ(IndexedColour(cell.fg), c.fg) << "attribute " << int(c.attr);
    EXPECT_EQ(IndexedColour(cell.bg), c.bg) << "attribute " << int(c.attr);
    EXPECT_EQ(cell.attrs.blink, c.blink) << "attribute " << int(c.attr);
  }
  Put(1, 0, "secret", 0x00);
  Present();
  EXPECT_EQ(CellAt(1, 0).chars[0], static_cast<uint32_t>(' ')) << "attribute 00 must hide text";
}

// Eight colours: intensity becomes bold. The second frame swaps the
// attributes, so bold and colours must also be turned off correctly.
TEST_F(PresenterTest, EightColourTerminalsShowIntensityAsBold) {
  Open(ConsoleMode::kColour, "xterm");
  struct {
    uint8_t attr;
    uint8_t fg, bg;
    bool bold;
  } const cases[] = {
      {0x1E, 3, 4, true},  {0x07, 7, 0, false}, {0x4F, 7, 1, true},
      {0x70, 0, 7, false}, {0x08, 0, 0, true},  {0x36, 3, 6, false},
  };
  const size_t count = sizeof cases / sizeof cases[0];
  for (int frame = 0; frame < 2; ++frame) {
    for (size_t i = 0; i < count; ++i) {
      Put(5, static_cast<int>(i), "b", cases[frame == 0 ? i : count - 1 - i].attr);
    }
    Present();
    for (size_t i = 0; i < count; ++i) {
      const auto& c = cases[frame == 0 ? i : count - 1 - i];
      VTermScreenCell cell = CellAt(5, static_cast<int>(i));
      EXPECT_EQ(IndexedColour(cell.fg), c.fg) << "attribute " << int(c.attr) << " frame " << frame;
      EXPECT_EQ(IndexedColour(cell.bg), c.bg) << "attribute " << int(c.attr) << " frame " << frame;
      EXPECT_EQ(cell.attrs.bold != 0, c.bold) << "attribute " << int(c.attr) << " frame " << frame;
    }
  }
}

// A larger terminal shows the screen at its top left and leaves the rest
// blank.
TEST_F(PresenterTest, ALargerTerminalShowsTheScreenAtTheTopLeft) {
  Open(ConsoleMode::kColour, "xterm-256color", kScreenRows + 5, kScreenColumns + 20);
  Put(0, 0, "<", 0x1E);
  Put(kScreenRows - 1, kScreenColumns - 1, ">", 0x1E);
  Present();
  EXPECT_EQ(CellAt(0, 0).chars[0], static_cast<uint32_t>('<'));
  EXPECT_EQ(CellAt(kScreenRows - 1, kScreenColumns - 1).chars[0], static_cast<uint32_t>('>'));
  EXPECT_EQ(CellAt(kScreenRows - 1, kScreenColumns).chars[0], static_cast<uint32_t>(' '));
  EXPECT_EQ(CellAt(kScreenRows, 0).chars[0], static_cast<uint32_t>(' '));
}

// Cells beyond the screen are black, not the terminal's own background.
TEST_F(PresenterTest, CellsAroundTheScreenAreBlack) {
  Open(ConsoleMode::kColour, "xterm-256color", kScreenRows + 5, kScreenColumns + 20);
  Put(0, 0, "<", 0x1E);
  Present();
  for (VTermPos pos : {VTermPos{0, kScreenColumns}, VTermPos{kScreenRows + 4, 0}}) {
    VTermScreenCell cell = CellAt(pos.row, pos.col);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg)) << pos.row << "," << pos.col;
    EXPECT_EQ(cell.bg.indexed.idx, 0);
  }
}

// One row short, the terminal shows rows 1-24, or rows 2-25 while the cursor
// stands on row 25.
TEST_F(PresenterTest, ATerminalOneRowShortShowsTheRowsAroundTheCursor) {
  Open(ConsoleMode::kColour, "xterm-256color", kScreenRows - 1, kScreenColumns);
  for (int row = 0; row < kScreenRows; ++row) {
    Put(row, 0, std::string(1, static_cast<char>('A' + row)), 0x07);
  }
  BiosSetCursorShape(0x0607);
  BiosSetCursorPosition(10, 5);
  Present();
  EXPECT_EQ(CellAt(0, 0).chars[0], static_cast<uint32_t>('A'));
  EXPECT_EQ(CellAt(kScreenRows - 2, 0).chars[0], static_cast<uint32_t>('X'));
  BiosSetCursorPosition(kScreenRows - 1, 5);
  Present();
  EXPECT_EQ(CellAt(0, 0).chars[0], static_cast<uint32_t>('B'));
  EXPECT_EQ(CellAt(kScreenRows - 2, 0).chars[0], static_cast<uint32_t>('Y'));
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  EXPECT_EQ(cursor.row, kScreenRows - 2);
  EXPECT_EQ(cursor.col, 5);
}

// A click on the terminal names the cell of the screen shown there, through
// the 24-row view as it was last presented.
TEST_F(PresenterTest, ATerminalCellNamesTheScreenCellShownThere) {
  Open(ConsoleMode::kColour, "xterm-256color", kScreenRows - 1, kScreenColumns + 10);
  int row = -1;
  int column = -1;
  BiosSetCursorPosition(10, 5);
  Present();
  EXPECT_TRUE(PresenterScreenCell(0, 3, &row, &column));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 3);
  BiosSetCursorPosition(kScreenRows - 1, 5);
  Present();
  EXPECT_TRUE(PresenterScreenCell(23, 79, &row, &column));
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 79);
  EXPECT_FALSE(PresenterScreenCell(5, 80, &row, &column));  // beside the screen
  EXPECT_FALSE(PresenterScreenCell(24, 0, &row, &column));
  PresenterResize(10, kScreenColumns);  // the notice shows
  EXPECT_FALSE(PresenterScreenCell(0, 0, &row, &column));
}

// Characters beyond code page 437 a child wrote are drawn as themselves, a
// wide one over two cells, until something else is drawn in their cells.
TEST_F(PresenterTest, CharactersBeyondCodePage437AreDrawnAsThemselves) {
  Open(ConsoleMode::kColour);
  Put(2, 0, "?x? ", 0x07);
  VideoSetExtraGlyph(2, 0, U'\u20AC', 1);
  VideoSetExtraGlyph(2, 2, U'\u4E2D', 2);
  Present();
  EXPECT_EQ(CellAt(2, 0).chars[0], 0x20ACu);
  EXPECT_EQ(CellAt(2, 1).chars[0], static_cast<uint32_t>('x'));
  EXPECT_EQ(CellAt(2, 2).chars[0], 0x4E2Du);
  EXPECT_EQ(CellAt(2, 2).width, 2);
  Put(2, 0, "?", 0x1E);  // drawn over by a program: its own character counts
  Put(2, 3, "y", 0x07);
  Present();
  EXPECT_EQ(CellAt(2, 0).chars[0], static_cast<uint32_t>('?'));
  EXPECT_EQ(CellAt(2, 2).chars[0], static_cast<uint32_t>('?'));
  EXPECT_EQ(CellAt(2, 3).chars[0], static_cast<uint32_t>('y'));
}

// The notice is white on black in every palette: with eight colours, pair 0
// is black on black.
TEST_F(PresenterTest, TheNoticeIsLegibleInEveryPalette) {
  for (const char* term : {"xterm", "xterm-256color", "xterm-mono"}) {
    SCOPED_TRACE(term);
    Open(ConsoleMode::kAuto, term, kScreenRows - 2, kScreenColumns);
    Present();
    EXPECT_TRUE(PresenterTooSmall());
    VTermScreenCell cell = CellAt(0, 0);
    EXPECT_EQ(cell.chars[0], static_cast<uint32_t>('T'));
    if (std::string(term) != "xterm-mono") {
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
      EXPECT_EQ(cell.fg.indexed.idx, 7);
      EXPECT_EQ(cell.bg.indexed.idx, 0);
    }
    Close();
  }
}

TEST_F(PresenterTest, MonochromeShowsAttributesAsTheMonochromeAdapter) {
  Open(ConsoleMode::kMonochrome);
  struct {
    uint8_t attr;
    bool visible, underline, bold, reverse, blink;
  } const cases[] = {
      {0x07, true, false, false, false, false},  {0x01, true, true, false, false, false},
      {0x09, true, true, true, false, false},    {0x0F, true, false, true, false, false},
      {0x70, true, false, false, true, false},   {0xF0, true, false, false, true, true},
      {0x87, true, false, false, false, true},   {0x00, false, false, false, false, false},
      {0x88, false, false, false, false, false},
  };
  int col = 0;
  for (const auto& c : cases) {
    Put(2, col++, "m", c.attr);
  }
  Present();
  col = 0;
  for (const auto& c : cases) {
    VTermScreenCell cell = CellAt(2, col++);
    EXPECT_EQ(cell.chars[0], c.visible ? 'm' : ' ') << "attribute " << int(c.attr);
    EXPECT_EQ(cell.attrs.underline != 0, c.underline) << "attribute " << int(c.attr);
    EXPECT_EQ(cell.attrs.bold != 0, c.bold) << "attribute " << int(c.attr);
    EXPECT_EQ(cell.attrs.reverse != 0, c.reverse) << "attribute " << int(c.attr);
    EXPECT_EQ(cell.attrs.blink != 0, c.blink) << "attribute " << int(c.attr);
  }
}

TEST_F(PresenterTest, CursorFollowsTheBiosCursorAndItsShape) {
  Open(ConsoleMode::kColour);
  BiosSetCursorShape(0x0607);
  BiosSetCursorPosition(12, 34);
  Present();
  VTermState* state = vterm_obtain_state(vterm_);
  VTermPos pos;
  vterm_state_get_cursorpos(state, &pos);
  EXPECT_EQ(pos.row, 12);
  EXPECT_EQ(pos.col, 34);
  Present();
  BiosSetCursorShape(0x2000);
  std::string hidden = Present();
  EXPECT_NE(hidden.find("\x1b[?25l"), std::string::npos);
  BiosSetCursorShape(0x0B0C);
  EXPECT_NE(Present().find("\x1b[?25h"), std::string::npos);
}

// The commonest change of all: the highlight moves from one listed name to
// the next, with the cursor hidden; names as long as a name can be. Curses'
// own bookkeeping (two sequences per colour pair, the colours reset before
// everything is) must not outweigh the names.
TEST_F(PresenterTest, AHighlightMoveSendsOnlyTheTwoNames) {
  Open(ConsoleMode::kColour);
  BiosSetCursorShape(0x2000);
  for (int r = 3; r < 20; ++r) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.TXT", r);
    Put(r, 16, name, r == 3 ? 0x70 : 0x07);
  }
  Present();
  for (int step = 0; step < 3; ++step) {
    for (int c = 16; c < 28; ++c) {
      VideoMemory()[((3 + step) * kScreenColumns + c) * 2 + 1] = 0x07;
      VideoMemory()[((4 + step) * kScreenColumns + c) * 2 + 1] = 0x70;
    }
    std::string move = Present();
    // The 24 characters, two cursor moves, their colours and one reset.
    EXPECT_LE(move.size(), 64u) << "step " << step << ": " << move.substr(1);
    EXPECT_EQ(IndexedColour(CellAt(4 + step, 16).bg), 7);
    EXPECT_EQ(IndexedColour(CellAt(4 + step, 27).fg), 0);
    EXPECT_EQ(IndexedColour(CellAt(3 + step, 27).bg), 0);
    EXPECT_EQ(IndexedColour(CellAt(3 + step, 16).fg), 7);
  }
}

}  // namespace
