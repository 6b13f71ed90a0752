// The presenter: video memory onto the terminal through curses.
#include "platform/console/presenter.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/console/child_terminal.h"
#include "platform/console/console_host.h"
#include "platform/console/cp437.h"
#include "platform/console/sgr_compactor.h"
#include "platform/console/stop_signals_posix.h"
#include "platform/console/terminal_description.h"
#include "platform/console/video_memory.h"
#include "platform/console/write_all_posix.h"

// Last: the description's capability names are macros, two of them words
// this file uses.
#include <term.h>
#undef lines
#undef columns

namespace {

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) to curses' ones
// (red 1, green 2, yellow 3, blue 4, ...).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class Palette : uint8_t {
  kNone,     // no colours: attributes as the monochrome adapter shows them
  kEight,    // 8 colours, intensity as bold
  kSixteen,  // 16 foreground colours, one pair per attribute
};

struct Shown {
  uint8_t cells[kVideoBytes];
  uint8_t mode;
  uint16_t cursorShape;
  uint8_t cursorRow;
  uint8_t cursorColumn;
  uint32_t extraGeneration;  // of the characters beyond code page 437
};

struct PresenterState {
  SCREEN* screen = nullptr;
  // Curses writes into a memory file; each call's output is relayed from
  // there to the terminal, its attribute sequences shortened on the way.
  FILE* cursesOut = nullptr;
  int terminalFd = -1;
  bool compact = false;
  Palette palette = Palette::kNone;
  std::bitset<128> pairsMade;  // of the sixteen-colour palette
  bool valid = false;          // `shown` matches the terminal
  // The sequences changed cells are written with (WriteChangedCells), made
  // when first needed; `directCells` false where curses must write them.
  bool directCellsKnown = false;
  bool directCells = false;
  std::string foreground[16];
  std::string background[8];
  std::string blink;
  std::string plain;
  std::string cursorHidden;
  std::string cursorShown;
  const char* repeat = nullptr;  // the description's rep, when it has one
  // Each attribute's whole rendition in one SGR sequence, where the
  // description's sequences can be joined (`joined`), after `charset` (what
  // sgr0 sends before its SGR part) once.
  bool joined = false;
  std::string charset;
  std::string reset;  // sgr0's parameters, "0" when it has none
  std::string rendition[256];
  std::bitset<256> renditionsMade;
  bool plainCursorMoves = false;   // cup is xterm's: formatted here
  bool plainForwardMoves = false;  // cuf is xterm's
  bool plainRepeats = false;       // rep is xterm's
  // In our own child terminal, whose interpreter repeats any character; a
  // description's rep is made for a character of one byte.
  bool repeatsAnyGlyph = false;
  // Where each colour is one parameter that sets that colour alone, a change
  // of attribute sends only the colours and blink that changed (a reset
  // only where blink ends): the parameters of each.
  bool renditionChanges = false;
  std::string foregroundParameters[16];
  std::string backgroundParameters[8];
  std::string blinkParameters;
  bool resumed = false;  // LeaveTheInitialState done
  // What WriteChangedCells sends, kept with the room it took for the next.
  std::string cellsOut;
  Shown shown{};
  // The description PresenterProbe read, for PresenterShowFirst; asked
  // instead of curses' while `describedInUse` (curses has none yet then).
  TerminalDescription described;  // empty when it found none
  bool describedInUse = false;
  // Curses' reading of it, where ours found none (a description curses
  // finds elsewhere, as in a termcap file).
  TERMINAL* describedByCurses = nullptr;
  // PresenterShowFirst wrote `shown` on a terminal of this size: curses is
  // told as it opens. The first update's picture is still owed then.
  bool shownFirst = false;
  int firstRows = 0;
  int firstColumns = 0;
  bool pictureOwed = false;
};

PresenterState presenter;

bool DescriptionRead() {
  return !presenter.described.file.empty();
}

// The capabilities of the terminal: as the probe read them before curses'
// screen exists, curses' own after.
bool OwnDescriptionInUse() {
  return presenter.describedInUse && DescriptionRead();
}

const char* DescribedString(const char* name) {
  return OwnDescriptionInUse() ? DescriptionString(presenter.described, name) : tigetstr(name);
}

int DescribedNumber(const char* name) {
  return OwnDescriptionInUse() ? DescriptionNumber(presenter.described, name) : tigetnum(name);
}

int DescribedFlag(const char* name) {
  return OwnDescriptionInUse() ? DescriptionFlag(presenter.described, name) : tigetflag(name);
}

// The locale decides how curses encodes wide characters; the glyphs need
// UTF-8 whatever the environment says.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

void SetUpPalette(uint8_t mode) {
  presenter.palette = Palette::kNone;
  if (mode == kMonochromeMode || !has_colors() || start_color() != OK) {
    return;
  }
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    presenter.palette = Palette::kSixteen;
    // Every attribute has a pair of its own (SixteenColourPair); pair 0,
    // which curses returns to after each refresh, costs least as the
    // terminal's own colours.
    use_default_colors();
    presenter.pairsMade.reset();
    return;
  }
  // 64 pairs are all some terminals offer: pair 0 becomes black on black, the
  // rest bg * 8 + fg.
  presenter.palette = Palette::kEight;
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int p = 1; p < 64 && p < COLOR_PAIRS; ++p) {
    init_pair(static_cast<short>(p), kCursesColour[p & 7], kCursesColour[p >> 3]);
  }
}

// The pair of attribute `attr` (blink and intensity of the background
// aside), made when first used: a screen uses a few of the 128, and making
// them all cost each start a tenth of a millisecond.
short SixteenColourPair(uint8_t attr) {
  int index = attr & 0x7F;
  if (!presenter.pairsMade.test(static_cast<size_t>(index))) {
    int fg = index & 0x0F;
    int bg = (index >> 4) & 0x07;
    init_pair(static_cast<short>(1 + index), static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
              kCursesColour[bg]);
    presenter.pairsMade.set(static_cast<size_t>(index));
  }
  return static_cast<short>(1 + index);
}

// How the monochrome adapter shows an attribute: 00/08/80/88 not at all,
// 70 reversed, foreground 1 underlined; bit 3 intense, bit 7 blinking.
attr_t MonochromeRendering(uint8_t attr, bool* invisible) {
  *invisible = (attr & 0x77) == 0;
  if (*invisible) {
    return A_NORMAL;
  }
  attr_t a = A_NORMAL;
  if ((attr & 0x77) == 0x70) {
    a |= A_REVERSE;
  } else if ((attr & 0x07) == 0x01) {
    a |= A_UNDERLINE;
  }
  if (attr & 0x08) {
    a |= A_BOLD;
  }
  if (attr & 0x80) {
    a |= A_BLINK;
  }
  return a;
}

void Rendering(uint8_t attr, uint8_t mode, attr_t* attrs, short* pair, bool* invisible) {
  *pair = 0;
  if (mode == kMonochromeMode || presenter.palette == Palette::kNone) {
    *attrs = MonochromeRendering(attr, invisible);
    return;
  }
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  *invisible = fg == bg;
  *attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
  if (presenter.palette == Palette::kSixteen) {
    *pair = SixteenColourPair(attr);
  } else {
    *pair = static_cast<short>(bg * 8 + (fg & 7));
    if (fg & 8) {
      *attrs |= A_BOLD;
    }
  }
}

// The pair of a PC attribute drawn without blink or intensity: for the
// notice and for the cells around the screen.
short PairOf(uint8_t attr) {
  switch (presenter.palette) {
    case Palette::kSixteen:
      return SixteenColourPair(attr);
    case Palette::kEight:
      return static_cast<short>(((attr >> 4) & 7) * 8 + (attr & 7));
    case Palette::kNone:
      break;
  }
  return 0;
}

// Cells curses erases, the ones outside the screen included, are black as
// the PC's border; monochrome keeps the terminal's own background.
void UseBlackBackground() {
  wbkgdset(stdscr, ' ' | COLOR_PAIR(PairOf(0x00)));
}

bool TooSmall() {
  return LINES < kScreenRows - 1 || COLS < kScreenColumns;
}

// A terminal one row short shows 24 of the 25 rows: the first 24, or the
// last 24 while the cursor stands on the bottom row (where a command's
// output scrolls and its prompt waits).
int FirstShownRow(const Shown& now) {
  if (LINES >= kScreenRows) {
    return 0;
  }
  return now.cursorRow == kScreenRows - 1 ? 1 : 0;
}

// Characters beyond code page 437 a child wrote (video_memory.h's table), drawn
// over their cells; a wide one covers the cell after it as well.
void PaintExtraGlyphs(const Shown& now, int row, int terminalRow) {
  for (int c = 0; c < kScreenColumns && VideoAnyExtraGlyph(); ++c) {
    int width = 1;
    char32_t extra = VideoExtraGlyphAt(row, c, &width);
    // Only a character the terminal draws in exactly its cells: curses
    // would spell out one it cannot print.
    if (extra == 0 || wcwidth(static_cast<wchar_t>(extra)) != width) {
      continue;
    }
    const uint8_t* cell = now.cells + (row * kScreenColumns + c) * 2;
    attr_t attrs;
    short pair;
    bool invisible;
    Rendering(cell[1], now.mode, &attrs, &pair, &invisible);
    if (invisible) {
      continue;
    }
    wchar_t glyph[2] = {static_cast<wchar_t>(extra), 0};
    cchar_t shown;
    setcchar(&shown, glyph, attrs, pair, nullptr);
    mvwadd_wch(stdscr, terminalRow, c, &shown);
    c += width - 1;
  }
}

void PaintCells(const Shown& now) {
  cchar_t row[kScreenColumns];
  const int first = FirstShownRow(now);
  for (int r = first; r < kScreenRows && r - first < LINES; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const uint8_t* cell = now.cells + (r * kScreenColumns + c) * 2;
      attr_t attrs;
      short pair;
      bool invisible;
      Rendering(cell[1], now.mode, &attrs, &pair, &invisible);
      wchar_t glyph[2] = {static_cast<wchar_t>(invisible ? U' ' : Cp437ToUnicode(cell[0])), 0};
      setcchar(&row[c], glyph, attrs, pair, nullptr);
    }
    mvwadd_wchnstr(stdscr, r - first, 0, row, kScreenColumns);
    PaintExtraGlyphs(now, r, r - first);
  }
  bool hidden = (now.cursorShape & kCursorHidden) != 0 || now.cursorRow >= kScreenRows ||
                now.cursorRow < first || now.cursorColumn >= kScreenColumns;
  curs_set(hidden ? 0 : 1);
  // A hidden cursor may stay wherever the last change left it.
  leaveok(stdscr, hidden ? TRUE : FALSE);
  if (!hidden) {
    wmove(stdscr, now.cursorRow - first, now.cursorColumn);
  }
}

// White on black whatever the palette: the terminal's own colours may be
// anything, and pair 0 of eight colours is black on black.
void PaintNotice() {
  werase(stdscr);
  wattrset(stdscr, COLOR_PAIR(PairOf(0x07)));
  const std::string lines[] = {
      "This terminal is too small.",
      "Please make it at least",
      std::to_string(kScreenColumns) + " x " + std::to_string(kScreenRows) + " characters",
      "(now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ").",
  };
  int r = 0;
  for (const std::string& line : lines) {
    if (r < LINES) {
      mvwaddnstr(stdscr, r++, 0, line.c_str(), COLS);
    }
  }
  wattrset(stdscr, A_NORMAL);
  curs_set(0);
}

void AppendCapability(std::string& out, const char* name) {
  const char* value = DescribedString(name);
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) {
    out += value;
  }
}

std::string Capability(const char* name) {
  std::string out;
  AppendCapability(out, name);
  return out;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) {
    out += digits[--length];
  }
}

// The move as the description's cup makes it; xterm's is written here, its
// column left out (1 by default) at a row's start.
void AppendCursorTo(std::string& out, int row, int column) {
  if (presenter.plainCursorMoves) {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    if (column > 0) {
      out += ';';
      AppendNumber(out, column + 1);
    }
    out += 'H';
    return;
  }
  const char* cup = DescribedString("cup");
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    return;
  }
  char* moved = tiparm(cup, row, column);
  if (moved != nullptr) {
    out += moved;
  }
}

std::string CursorTo(int row, int column) {
  std::string out;
  AppendCursorTo(out, row, column);
  return out;
}

// The cursor `count` cells to the right, to `column` of `row`, in the
// shorter of the forms the description has.
void AppendCursorForward(std::string& out, int row, int column, int count) {
  if (!presenter.plainForwardMoves) {
    AppendCursorTo(out, row, column);
    return;
  }
  out += "\x1b[";
  if (count > 1) {
    AppendNumber(out, count);
  }
  out += 'C';
}

// The parameters of `sequence` when it is one SGR sequence (CSI digits and
// semicolons "m"); false otherwise.
bool SgrParameters(std::string_view sequence, std::string* parameters) {
  if (sequence.size() < 3 || sequence.substr(0, 2) != "\x1b[" || sequence.back() != 'm') {
    return false;
  }
  *parameters = sequence.substr(2, sequence.size() - 3);
  return parameters->find_first_not_of("0123456789;") == std::string::npos;
}

// True when `parameters` set one colour and nothing else: `normal` or
// `bright` and a digit 0-7, or `extended`;5; and a colour number.
bool SetsOneColour(std::string_view parameters, std::string_view normal, std::string_view bright,
                   std::string_view extended) {
  for (std::string_view prefix : {normal, bright}) {
    if (parameters.size() == prefix.size() + 1 && parameters.starts_with(prefix) &&
        parameters.back() >= '0' && parameters.back() <= '7') {
      return true;
    }
  }
  std::string indexed = std::string(extended) + ";5;";
  if (!parameters.starts_with(indexed)) {
    return false;
  }
  std::string_view number = parameters.substr(indexed.size());
  return !number.empty() && number.size() <= 3 &&
         number.find_first_not_of("0123456789") == std::string_view::npos;
}

// Each attribute's rendition as curses sends it (sgr0, the colours, blink),
// joined into one SGR sequence where each part is one.
void JoinRenditions() {
  std::string plain = presenter.plain;
  presenter.charset.clear();
  if (plain.starts_with("\x1b(B")) {
    presenter.charset = plain.substr(0, 3);
    plain.erase(0, 3);
  }
  std::string reset;
  std::string on;
  presenter.joined = SgrParameters(plain, &reset) &&
                     (presenter.blink.empty() || SgrParameters(presenter.blink, &on));
  presenter.blinkParameters = on;
  presenter.renditionChanges = presenter.joined && (on.empty() || on == "5");
  for (int fg = 0; fg < 16 && presenter.joined; ++fg) {
    std::string& parameters = presenter.foregroundParameters[fg];
    presenter.joined = SgrParameters(presenter.foreground[fg], &parameters);
    presenter.renditionChanges =
        presenter.renditionChanges && SetsOneColour(parameters, "3", "9", "38");
  }
  for (int bg = 0; bg < 8 && presenter.joined; ++bg) {
    std::string& parameters = presenter.backgroundParameters[bg];
    presenter.joined = SgrParameters(presenter.background[bg], &parameters);
    presenter.renditionChanges =
        presenter.renditionChanges && SetsOneColour(parameters, "4", "10", "48");
  }
  presenter.reset = reset.empty() ? "0" : reset;
  presenter.renditionsMade.reset();
  if (!presenter.joined) {
    presenter.renditionChanges = false;
    presenter.charset.clear();
  }
}

// The whole rendition of `attr`, made when first needed: a screen uses a
// few of the 256.
const std::string& Rendition(uint8_t attr) {
  std::string& rendition = presenter.rendition[attr];
  if (presenter.renditionsMade.test(attr)) {
    return rendition;
  }
  presenter.renditionsMade.set(attr);
  bool blink = (attr & 0x80) != 0;
  if (presenter.joined) {
    rendition =
        "\x1b[" + presenter.reset + ";" + presenter.foregroundParameters[attr & 0x0F] + ";" +
        presenter.backgroundParameters[(attr >> 4) & 0x07] +
        (blink && !presenter.blinkParameters.empty() ? ";" + presenter.blinkParameters : "") + "m";
  } else {
    rendition = presenter.plain + presenter.foreground[attr & 0x0F] +
                presenter.background[(attr >> 4) & 0x07] + (blink ? presenter.blink : "");
  }
  return rendition;
}

// What the description's setaf or setab (`capability`) sends for one of the
// sixteen colours; xterm's is formatted here: `normal` and the colour below
// 8, `bright` and the colour less 8 above.
std::string ColourSequence(const char* capability, char normal, const char* bright, int colour) {
  const std::string_view xterm =
      normal == '3' ? "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"
                    : "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  if (capability != xterm) {
    return tiparm(capability, colour);
  }
  std::string out = "\x1b[";
  if (colour < 8) {
    out += normal;
  } else {
    out += bright;
    colour -= 8;
  }
  out += static_cast<char>('0' + colour);
  out += 'm';
  return out;
}

// Where cells may be written one after another with the result curses
// would give: sixteen colours set by SGR sequences (curses' own choice of
// sequence for each colour), and a terminal that does not scroll when its
// last cell is written.
bool WritesCellsDirectly() {
  if (presenter.directCellsKnown) {
    return presenter.directCells;
  }
  presenter.directCellsKnown = true;
  presenter.directCells = false;
  presenter.plainCursorMoves = false;
  presenter.plainForwardMoves = false;
  const char* setaf = DescribedString("setaf");
  const char* setab = DescribedString("setab");
  bool scrollsAtTheEnd = DescribedFlag("am") > 0 && DescribedFlag("xenl") <= 0;
  if (presenter.palette != Palette::kSixteen || !presenter.compact || scrollsAtTheEnd ||
      setaf == nullptr || setaf == reinterpret_cast<char*>(-1) || setab == nullptr ||
      setab == reinterpret_cast<char*>(-1) || CursorTo(0, 0).empty()) {
    return false;
  }
  for (int fg = 0; fg < 16; ++fg) {
    presenter.foreground[fg] = ColourSequence(setaf, '3', "9", kCursesColour[fg & 7] + (fg & 8));
  }
  for (int bg = 0; bg < 8; ++bg) {
    presenter.background[bg] = ColourSequence(setab, '4', "10", kCursesColour[bg]);
  }
  presenter.blink = Capability("blink");
  presenter.plain = Capability("sgr0");
  presenter.cursorHidden = Capability("civis");
  presenter.cursorShown = Capability("cnorm");
  const char* rep = DescribedString("rep");
  presenter.repeat = rep != nullptr && rep != reinterpret_cast<char*>(-1) ? rep : nullptr;
  presenter.plainRepeats =
      presenter.repeat != nullptr && std::strcmp(presenter.repeat, "%p1%c\x1b[%p2%{1}%-%db") == 0;
  const char* inChildTerminal = std::getenv(kChildTerminalVariable);
  presenter.repeatsAnyGlyph = presenter.plainRepeats && inChildTerminal != nullptr &&
                              std::strcmp(inChildTerminal, "1") == 0;
  presenter.plainCursorMoves = std::strcmp(DescribedString("cup"), "\x1b[%i%p1%d;%p2%dH") == 0;
  const char* cuf = DescribedString("cuf");
  presenter.plainForwardMoves =
      cuf != nullptr && cuf != reinterpret_cast<char*>(-1) && std::strcmp(cuf, "\x1b[%p1%dC") == 0;
  JoinRenditions();
  presenter.directCells = true;
  return true;
}

Shown CurrentVideo() {
  Shown now;
  std::memcpy(now.cells, VideoMemory(), kVideoBytes);
  now.mode = BiosDataVideoMode();
  now.cursorShape = BiosGetCursorShape();
  BiosGetCursorPosition(&now.cursorRow, &now.cursorColumn);
  now.extraGeneration = VideoExtraGeneration();
  return now;
}

// Field by field: the record's padding holds no defined bytes.
bool SameAsShown(const Shown& now) {
  const Shown& shown = presenter.shown;
  return presenter.valid && std::memcmp(now.cells, shown.cells, kVideoBytes) == 0 &&
         now.mode == shown.mode && now.cursorShape == shown.cursorShape &&
         now.cursorRow == shown.cursorRow && now.cursorColumn == shown.cursorColumn &&
         now.extraGeneration == shown.extraGeneration;
}

// Sends what curses wrote since the last relay: the memory file from its
// start to where curses stands. A regular file never blocks curses, however
// much one update writes.
void Relay() {
  std::fflush(presenter.cursesOut);
  int fd = fileno(presenter.cursesOut);
  off_t end = lseek(fd, 0, SEEK_CUR);
  if (end <= 0) {
    return;
  }
  std::string bytes(static_cast<size_t>(end), '\0');
  ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // The next update is written over this one: the file keeps the pages it
  // has, where emptying it would give them back only to take them again.
  lseek(fd, 0, SEEK_SET);
  if (presenter.compact) {
    bytes = CompactSgr(bytes);
  }
  // A stop in the middle would put the terminal's leave sequence inside one
  // of ours.
  sigset_t previous = HoldStopSignals();
  WriteAll(presenter.terminalFd, bytes.data(), bytes.size());
  ReleaseStopSignals(previous);
}

FILE* OpenCursesOut() {
  int fd = memfd_create("zarn-terminal-output", MFD_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
  }
  return file;
}

void CloseCursesOut() {
  if (presenter.cursesOut != nullptr) {
    std::fclose(presenter.cursesOut);
    presenter.cursesOut = nullptr;
  }
}

// Whether attributes are ECMA-48 SGR sequences, which may be joined.
bool SpeaksSgr() {
  for (const char* name : {"setaf", "setab", "sgr0"}) {
    const char* value = DescribedString(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) ||
        (std::strncmp(value, "\x1b[", 2) != 0 && std::strncmp(value, "\x1b(B\x1b[", 5) != 0)) {
      return false;
    }
  }
  return true;
}

// Curses sets the scroll region as it starts, to the size it believes:
// without being told, the description's line count, which would leave the
// rows below it out of every scroll after the end. The size goes through the
// environment, the one way to tell curses before it starts; what was there
// before is put back.
SCREEN* NewTermOfSize(const char* term, FILE* in, int rows, int columns) {
  if (rows <= 0 || columns <= 0) {
    use_env(FALSE);
    return newterm(term, presenter.cursesOut, in);
  }
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  } saved[] = {{"LINES", false, {}}, {"COLUMNS", false, {}}};
  for (Saved& v : saved) {
    const char* value = std::getenv(v.name);
    v.had = value != nullptr;
    v.value = v.had ? value : "";
  }
  setenv("LINES", std::to_string(rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  use_env(TRUE);
  SCREEN* screen = newterm(term, presenter.cursesOut, in);
  for (const Saved& v : saved) {
    if (v.had) {
      setenv(v.name, v.value.c_str(), 1);
    } else {
      unsetenv(v.name);
    }
  }
  return screen;
}

// The keyboard reads the cursor and keypad keys in either mode, so the keypad
// mode stays as the terminal had it: curses would switch it to numeric as it
// ends, whatever it was before. The loaded description is the screen's own
// copy.
void LeaveTheKeypadAlone() {
  char* value = tigetstr("rmkx");  // curses' own: emptied in place
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) {
    value[0] = '\0';
  }
}

// Until a screen has been suspended and resumed once, curses sends its output
// after every cursor move (as for programs that only use the terminal
// description): a write for each line an update touches. Suspended before
// its first update, whose output is dropped, the screen is resumed by that
// update, which enters the alternate screen and clears it as it would have,
// and from then on every update is written once. The resume would also give
// the terminal its own palette back: colours are never redefined here, and a
// palette the user chose stays.
void LeaveTheInitialState() {
  if (presenter.resumed) {
    return;
  }
  presenter.resumed = true;
  char* resetPalette = tigetstr("oc");  // curses' own: emptied in place
  if (resetPalette != nullptr && resetPalette != reinterpret_cast<char*>(-1)) {
    resetPalette[0] = '\0';
  }
  endwin();
  std::fflush(presenter.cursesOut);
  lseek(fileno(presenter.cursesOut), 0, SEEK_SET);
}

bool Describes(const char* name) {
  const char* value = DescribedString(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// What has_colors finds, from the description alone: has_colors itself
// answers false until curses' screen is set up.
bool DescribesColours() {
  return DescribedNumber("colors") >= 0 && DescribedNumber("pairs") >= 0 &&
         ((Describes("setf") && Describes("setb")) || (Describes("setaf") && Describes("setab")) ||
          Describes("scp"));
}

// COLORS is only known after start_color, which a monochrome screen must
// not call: the description of the current terminal is asked.
uint8_t VideoModeOf(ConsoleMode mode) {
  if (mode == ConsoleMode::kMonochrome ||
      (mode == ConsoleMode::kAuto && (!DescribesColours() || DescribedNumber("colors") < 8))) {
    return kMonochromeMode;
  }
  return kColourMode;
}

// True when WriteChangedCells shows `now` as curses would: in colour, in
// view whole.
bool CellsWrittenDirectly(const Shown& now) {
  return now.mode != kMonochromeMode && !TooSmall() && LINES >= kScreenRows &&
         WritesCellsDirectly();
}

// True when `now` changed from what the terminal shows in so many cells
// (a quarter of the screen: a new screen) that curses' comparison of them
// costs more than writing them, and has no characters beyond code page 437
// (curses knows which it can print).
bool ChangedInManyCells(const Shown& now) {
  if (VideoAnyExtraGlyph()) {
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) {
        int width = 1;
        if (VideoExtraGlyphAt(r, c, &width) != 0) {
          return false;
        }
      }
    }
  }
  int changed = 0;
  for (int at = 0; at < kVideoBytes; at += 2) {
    changed += static_cast<int>((now.cells[at] ^ presenter.shown.cells[at]) |
                                (now.cells[at + 1] ^ presenter.shown.cells[at + 1])) != 0;
  }
  return changed * 4 >= kScreenRows * kScreenColumns;
}

bool ManyCellsChanged(const Shown& now) {
  return presenter.valid && CellsWrittenDirectly(now) && ChangedInManyCells(now);
}

bool CellChanged(const Shown& now, int row, int column) {
  const int at = (row * kScreenColumns + column) * 2;
  return now.cells[at] != presenter.shown.cells[at] ||
         now.cells[at + 1] != presenter.shown.cells[at + 1];
}

// From attribute `previous` (-1: unknown) to a different `attr`: false
// where the whole rendition is needed (the colours are not set one by one,
// or blink ends, which needs the reset); otherwise true, with `part` called
// for the parameters of each colour and of blink that changed.
template <typename Part>
bool RenditionChanges(int previous, uint8_t attr, Part part) {
  bool blinkEnds = (previous & 0x80) != 0 && (attr & 0x80) == 0;
  if (previous < 0 || !presenter.renditionChanges || blinkEnds) {
    return false;
  }
  if (((previous ^ attr) & 0x0F) != 0) {
    part(presenter.foregroundParameters[attr & 0x0F]);
  }
  if (((previous ^ attr) & 0x70) != 0) {
    part(presenter.backgroundParameters[(attr >> 4) & 0x07]);
  }
  if ((attr & 0x80) != 0 && (previous & 0x80) == 0 && !presenter.blinkParameters.empty()) {
    part(presenter.blinkParameters);
  }
  return true;
}

// The sequence from attribute `previous` to `attr`: nothing where nothing
// the terminal shows differs.
void AppendRendition(std::string& out, int previous, uint8_t attr) {
  if (previous == attr) {
    return;
  }
  std::string_view separator = "\x1b[";
  bool changes = RenditionChanges(previous, attr, [&out, &separator](const std::string& p) {
    out += separator;
    out += p;
    separator = ";";
  });
  if (!changes) {
    out += Rendition(attr);
  } else if (separator == ";") {
    out += 'm';
  }
}

// The length of what AppendRendition appends.
size_t RenditionLength(int previous, uint8_t attr) {
  if (previous == attr) {
    return 0;
  }
  size_t length = 0;
  bool changes = RenditionChanges(previous, attr, [&length](const std::string& p) {
    length += p.size() + 1;  // with "ESC [" or ";" before it
  });
  if (!changes) {
    return Rendition(attr).size();
  }
  return length == 0 ? 0 : length + 2;  // the first part's ESC, and "m"
}

size_t DigitCount(int n) {
  size_t digits = 1;
  for (; n >= 10; n /= 10) {
    ++digits;
  }
  return digits;
}

// The length of what AppendCursorForward appends.
size_t CursorForwardLength(int row, int column, int count) {
  if (presenter.plainForwardMoves) {
    return count > 1 ? 3 + DigitCount(count) : 3;
  }
  std::string move;
  AppendCursorForward(move, row, column, count);
  return move.size();
}

// The character a cell is written with, in UTF-8: a blank where its colours
// are alike.
std::string_view GlyphOf(const uint8_t* cell) {
  return Cp437Utf8((cell[1] & 0x0F) == ((cell[1] >> 4) & 0x07) ? ' ' : cell[0]);
}

const uint8_t* CellOf(const Shown& now, int row, int column) {
  return now.cells + (row * kScreenColumns + column) * 2;
}

// Whether `glyph` and a repeat of it `count` - 1 times cost fewer bytes
// than `count` glyphs.
bool RepeatIsShorter(std::string_view glyph, int count) {
  const size_t bytes = glyph.size();
  return bytes + 3 + DigitCount(count - 1) < bytes * static_cast<size_t>(count);
}

// Cells `from` up to `to` of a row, the cursor standing at the first, the
// rendition `previous`; a run of cells alike (blanks mostly) is sent as one
// and a repeat.
void AppendCells(std::string& out, const Shown& now, int row, int from, int to, int* previous) {
  constexpr int kRepeatedAtLeast = 5;
  for (int c = from; c < to; ++c) {
    const uint8_t* cell = CellOf(now, row, c);
    AppendRendition(out, *previous, cell[1]);
    *previous = cell[1];
    std::string_view glyph = GlyphOf(cell);
    int same = 1;  // cells from here alike, up to `to`
    while (c + same < to && std::memcmp(cell, cell + same * 2, 2) == 0) {
      ++same;
    }
    // A repeat that leaves the cursor on the last column is taken by
    // libvterm for one past it, and the next character wraps: there the
    // repeat stops a cell short.
    if (same > 1 && c + same == kScreenColumns - 1) {
      --same;
    }
    bool ascii = glyph.size() == 1;
    bool repeated = ascii ? same >= kRepeatedAtLeast
                          : presenter.repeatsAnyGlyph && RepeatIsShorter(glyph, same);
    if (repeated && presenter.plainRepeats) {
      out += glyph;
      out += "\x1b[";
      AppendNumber(out, same - 1);
      out += 'b';
      c += same - 1;
    } else if (repeated && ascii && presenter.repeat != nullptr) {
      out += tiparm(presenter.repeat, static_cast<int>(glyph[0]), same);
      c += same - 1;
    } else {
      out += glyph;
    }
  }
}

// Whether the unchanged cells `from` up to `to` of a row, between two
// changed ones, cost fewer bytes written again than moved over.
bool CheaperRewritten(const Shown& now, int row, int from, int to) {
  constexpr int kLongestRewritten = 8;  // longer, a move always costs less
  if (to - from > kLongestRewritten) {
    return false;
  }
  const uint8_t next = CellOf(now, row, to)[1];
  int previous = CellOf(now, row, from - 1)[1];
  size_t moved = CursorForwardLength(row, to, to - from) + RenditionLength(previous, next);
  size_t rewritten = 0;
  for (int c = from; c < to; ++c) {
    const uint8_t* cell = CellOf(now, row, c);
    rewritten += RenditionLength(previous, cell[1]) + GlyphOf(cell).size();
    previous = cell[1];
  }
  rewritten += RenditionLength(previous, next);
  return rewritten < moved;
}

// The changed cells of one row: each stretch of them, the unchanged cells
// between two written again where that is shorter than a move.
void AppendChangedRow(std::string& out, const Shown& now, int row, int* previous) {
  auto changedFrom = [&now, row](int c) {
    while (c < kScreenColumns && !CellChanged(now, row, c)) {
      ++c;
    }
    return c;
  };
  auto unchangedFrom = [&now, row](int c) {
    while (c < kScreenColumns && CellChanged(now, row, c)) {
      ++c;
    }
    return c;
  };
  int start = changedFrom(0);
  if (start == kScreenColumns) {
    return;
  }
  AppendCursorTo(out, row, start);
  int end = unchangedFrom(start);
  while (end < kScreenColumns) {
    int next = changedFrom(end);
    if (next == kScreenColumns) {
      break;
    }
    if (CheaperRewritten(now, row, end, next)) {
      end = unchangedFrom(next);
      continue;
    }
    AppendCells(out, now, row, start, end, previous);
    AppendCursorForward(out, row, next, next - end);
    start = next;
    end = unchangedFrom(next);
  }
  AppendCells(out, now, row, start, end, previous);
}

// The cells of `now` that differ from the ones shown, the rendition and the
// cursor, as curses would leave them on the terminal, in one write after
// `before`.
void WriteChangedCells(const Shown& now, std::string_view before = {}) {
  std::string& out = presenter.cellsOut;
  out.reserve(16384);
  out.assign(before);
  int previous = -1;
  out += presenter.charset;
  for (int r = 0; r < kScreenRows; ++r) {
    AppendChangedRow(out, now, r, &previous);
  }
  out += presenter.plain;
  bool hidden = (now.cursorShape & kCursorHidden) != 0 || now.cursorRow >= kScreenRows ||
                now.cursorColumn >= kScreenColumns;
  out += hidden ? presenter.cursorHidden
                : CursorTo(now.cursorRow, now.cursorColumn) + presenter.cursorShown;
  if (!presenter.joined) {
    out = CompactSgr(out);
  }
  sigset_t previousMask = HoldStopSignals();
  WriteAll(presenter.terminalFd, out.data(), out.size());
  ReleaseStopSignals(previousMask);
}

// The first update of a screen whose cells may be written directly: curses
// enters the alternate screen and clears it, and the cells are then compared
// against that blank screen (black, unless the clear was in `attr`).
void ShownBlack(uint8_t attr = 0x00) {
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    presenter.shown.cells[i * 2] = ' ';
    presenter.shown.cells[i * 2 + 1] = attr;
  }
  presenter.valid = true;
}

// The attribute of most of the screen's blanks of a grey foreground (black
// where there are none): erased in it, they need not be written. An erased
// cell takes the clear's colours as a blank written in them would, but
// neither blink nor, in ZARN's own child terminal, a foreground other than
// grey.
uint8_t MostBlanksAttribute(const Shown& now) {
  int count[8] = {};
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    if (now.cells[i * 2] == ' ' && (now.cells[i * 2 + 1] & 0x8F) == 0x07) {
      ++count[now.cells[i * 2 + 1] >> 4];
    }
  }
  auto most = std::max_element(std::begin(count), std::end(count));
  return *most == 0 ? 0x00 : static_cast<uint8_t>((most - count) << 4 | 0x07);
}

void ShowBlackScreen() {
  wnoutrefresh(stdscr);
  doupdate();
  Relay();
  ShownBlack();
}

// What curses' first update sends on a screen it erased black, from the
// description: the alternate screen, the scroll region of the whole
// terminal, plain attributes, insert mode off and wrapping on, the clear in
// black (the terminal erases in the background colour), a visible cursor.
// The clear is in `clear` instead where the terminal has no cells beyond the
// screen's, which curses would leave black.
std::string BlackScreenSequence(int rows, uint8_t clear) {
  std::string out = Capability("smcup");
  const char* csr = DescribedString("csr");
  if (csr != nullptr && csr != reinterpret_cast<char*>(-1)) {
    out += tiparm(csr, 0, rows - 1);
  }
  out += presenter.plain;
  AppendCapability(out, "rmir");
  if (DescribedFlag("am") > 0) {
    AppendCapability(out, "smam");
  }
  out += presenter.charset + Rendition(clear);
  AppendCapability(out, "clear");
  out += presenter.plain + presenter.cursorShown;
  return out;
}

void TerminalSize(int fd, int* rows, int* columns) {
  winsize size{};
  if ((*rows <= 0 || *columns <= 0) && ioctl(fd, TIOCGWINSZ, &size) == 0) {
    *rows = size.ws_row;
    *columns = size.ws_col;
  }
}

// Curses takes in what the terminal now shows: it updates its picture of the
// terminal, and what it would have sent is dropped.
void TellCursesTheScreen(const Shown& now) {
  PaintCells(now);
  wnoutrefresh(stdscr);
  doupdate();
  std::fflush(presenter.cursesOut);
  lseek(fileno(presenter.cursesOut), 0, SEEK_SET);
}

// PresenterShowFirst with the probed description in use.
bool ShowFirstFromDescription(FILE* out, ConsoleMode mode, int rows, int columns) {
  TerminalSize(fileno(out), &rows, &columns);
  Shown now = CurrentVideo();
  // As SetUpPalette and CellsWrittenDirectly would find on this terminal.
  presenter.palette =
      DescribesColours() && DescribedNumber("colors") >= 16 && DescribedNumber("pairs") > 128
          ? Palette::kSixteen
          : Palette::kNone;
  presenter.compact = SpeaksSgr();
  presenter.directCellsKnown = false;
  ShownBlack();
  presenter.valid = false;
  bool qualifies = VideoModeOf(mode) == kColourMode && now.mode != kMonochromeMode &&
                   rows >= kScreenRows && columns >= kScreenColumns && DescribedFlag("bce") > 0 &&
                   WritesCellsDirectly() && ChangedInManyCells(now);
  if (!qualifies) {
    presenter.directCellsKnown = false;
    return false;
  }
  std::fflush(out);
  presenter.terminalFd = fileno(out);
  uint8_t clear =
      rows == kScreenRows && columns == kScreenColumns ? MostBlanksAttribute(now) : 0x00;
  ShownBlack(clear);
  // One write: the terminal has no use for the blank screen alone.
  WriteChangedCells(now, BlackScreenSequence(rows, clear));
  // The sequences made point into this description, which PresenterOpen
  // replaces by curses' own.
  presenter.directCellsKnown = false;
  presenter.shown = now;
  presenter.shownFirst = true;
  presenter.firstRows = rows;
  presenter.firstColumns = columns;
  return true;
}

}  // namespace

void ForgetDescribed() {
  presenter.described = TerminalDescription{};
  if (presenter.describedByCurses != nullptr) {
    del_curterm(presenter.describedByCurses);
    presenter.describedByCurses = nullptr;
  }
}

uint8_t PresenterProbe(const char* term, ConsoleMode mode) {
  ForgetDescribed();
  // Curses refuses these descriptions: too little for a screen.
  bool usable = ReadTerminalDescription(term, &presenter.described) &&
                DescriptionFlag(presenter.described, "gn") <= 0 &&
                DescriptionFlag(presenter.described, "hc") <= 0;
  uint8_t videoMode = 0;
  if (usable) {
    presenter.describedInUse = true;
    videoMode = VideoModeOf(mode);
    presenter.describedInUse = false;
    return videoMode;
  }
  presenter.described = TerminalDescription{};
  TERMINAL* saved = cur_term;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) == OK) {
    presenter.describedByCurses = cur_term;
    videoMode = VideoModeOf(mode);
  }
  set_curterm(saved);
  return videoMode;
}

bool PresenterShowFirst(FILE* out, ConsoleMode mode, int rows, int columns) {
  presenter.shownFirst = false;
  if (presenter.screen != nullptr ||
      (!DescriptionRead() && presenter.describedByCurses == nullptr)) {
    return false;
  }
  if (!DescriptionRead()) {
    set_curterm(presenter.describedByCurses);
  }
  presenter.describedInUse = true;
  bool shown = ShowFirstFromDescription(out, mode, rows, columns);
  presenter.describedInUse = false;
  return shown;
}

uint8_t PresenterOpen(FILE* out, FILE* in, const char* term, ConsoleMode mode, int rows,
                      int columns) {
  UseUtf8Characters();
  std::fflush(out);
  presenter.terminalFd = fileno(out);
  presenter.cursesOut = OpenCursesOut();
  if (presenter.cursesOut == nullptr) {
    return 0;
  }
  // Curses cannot ask a memory file for the terminal's size.
  TerminalSize(presenter.terminalFd, &rows, &columns);
  // Given back first: curses' own copy of the description takes its place.
  ForgetDescribed();
  presenter.screen = NewTermOfSize(term, in, rows, columns);
  if (presenter.screen == nullptr) {
    presenter.shownFirst = false;
    CloseCursesOut();
    return 0;
  }
  set_term(presenter.screen);
  presenter.resumed = false;
  presenter.directCellsKnown = false;
  // Curses would look at the keyboard between the lines of an update, send
  // what it has so far each time and stop the update once a key waits; the
  // keys are ours to read, and an update goes out whole in one write.
  typeahead(-1);
  LeaveTheKeypadAlone();
  presenter.compact = SpeaksSgr();
  raw();
  noecho();
  nonl();
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  uint8_t videoMode = VideoModeOf(mode);
  SetUpPalette(videoMode);
  UseBlackBackground();
  werase(stdscr);
  presenter.valid = false;
  Relay();
  presenter.pictureOwed = false;
  if (presenter.shownFirst && LINES == presenter.firstRows && COLS == presenter.firstColumns &&
      CellsWrittenDirectly(presenter.shown)) {
    // Curses' first update, which the terminal already had, then the cells.
    LeaveTheInitialState();
    wnoutrefresh(stdscr);
    doupdate();
    TellCursesTheScreen(presenter.shown);
    presenter.valid = true;
    presenter.pictureOwed = true;
  }
  presenter.shownFirst = false;
  return videoMode;
}

void PresenterShow() {
  if (presenter.screen == nullptr) {
    return;
  }
  Shown now = CurrentVideo();
  const int first = FirstShownRow(now);
  PictureUpdate picture = ConsoleTakePictureUpdate(
      !presenter.valid || presenter.pictureOwed || FirstShownRow(presenter.shown) != first, first,
      std::min(kScreenRows - first, LINES));
  presenter.pictureOwed = false;
  bool cellsShown = SameAsShown(now);
  if (cellsShown && !picture.changed) {
    return;
  }
  bool firstUpdate = !presenter.resumed;
  LeaveTheInitialState();
  if (firstUpdate && !picture.repaint && CellsWrittenDirectly(now)) {
    ShowBlackScreen();
  }
  // A picture that changed over cells the terminal already shows is drawn
  // alone: curses would find nothing to send.
  if (!cellsShown && !picture.repaint && ManyCellsChanged(now)) {
    // A new screen (the title's cells) goes out before curses has compared
    // a cell: the terminal shows it sooner.
    WriteChangedCells(now);
    TellCursesTheScreen(now);
  } else if (!cellsShown || picture.repaint) {
    if (picture.repaint) {
      clearok(curscr, TRUE);
    }
    if (TooSmall()) {
      PaintNotice();
    } else {
      PaintCells(now);
    }
    wnoutrefresh(stdscr);
    doupdate();
    Relay();
  }
  if (picture.changed && !TooSmall()) {
    std::string bytes = picture.bytes + ConsoleDrawTakenPicture();
    sigset_t previous = HoldStopSignals();
    WriteAll(presenter.terminalFd, bytes.data(), bytes.size());
    ReleaseStopSignals(previous);
  }
  presenter.shown = now;
  presenter.valid = true;
}

bool PresenterScreenCell(int terminalRow, int terminalColumn, int* row, int* column) {
  // The screen stands at the top left, through the 24-row view where the
  // terminal is one row short (without a terminal, the screen is all there is).
  bool open = presenter.screen != nullptr;
  if (open && TooSmall()) {
    return false;
  }
  int first = open && presenter.valid ? FirstShownRow(presenter.shown) : 0;
  int last = open ? std::min(kScreenRows, first + LINES) : kScreenRows;
  if (terminalRow < 0 || terminalRow + first >= last || terminalColumn < 0 ||
      terminalColumn >= kScreenColumns) {
    return false;
  }
  *row = terminalRow + first;
  *column = terminalColumn;
  return true;
}

void PresenterResize(int rows, int columns) {
  if (presenter.screen == nullptr) {
    return;
  }
  resizeterm(rows, columns);
  werase(stdscr);
  presenter.valid = false;
  PresenterShow();
}

bool PresenterTooSmall() {
  return presenter.screen != nullptr && TooSmall();
}

void PresenterBell() {
  if (presenter.screen != nullptr) {
    LeaveTheInitialState();
    beep();
    Relay();
  }
}

std::string PresenterLeaveSequence() {
  std::string out;
  AppendCapability(out, "sgr0");
  AppendCapability(out, "cnorm");
  AppendCapability(out, "rmcup");
  return out;
}

std::string PresenterEnterSequence() {
  std::string out;
  AppendCapability(out, "smcup");
  return out;
}

void PresenterForgetScreen() {
  if (presenter.screen == nullptr) {
    return;
  }
  clearok(curscr, TRUE);
  // The leave made the cursor visible; curses must know to hide it again.
  curs_set(1);
  presenter.valid = false;
}

void PresenterClose() {
  ForgetDescribed();
  if (presenter.screen == nullptr) {
    return;
  }
  curs_set(1);
  endwin();
  Relay();
  delscreen(presenter.screen);
  presenter.screen = nullptr;
  CloseCursesOut();
  presenter.valid = false;
}
