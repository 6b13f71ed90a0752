// The child terminal's interpreter: libvterm's state layer, whose callbacks
// write straight into video memory. The screen layer is not used, so that no
// second copy of the cells exists to drift from what the parent drew.
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console/child_terminal.h"
#include "platform/console/console_host.h"
#include "platform/console/cp437.h"
#include "platform/console/pc_keyboard.h"
#include "platform/console/picture.h"
#include "platform/console/video_memory.h"
#include "platform/text/split.h"

namespace {

constexpr char kEscape = 0x1B;

// Glyphs 437 lacks that programs commonly draw, with the 437 glyph a PC showed.
struct Substitute {
  char32_t codePoint;
  uint8_t code;
};
constexpr Substitute kSubstitutes[] = {
    {0x03B2, 0xE1}, {0x2126, 0xEA}, {0x256D, 0xDA}, {0x256E, 0xBF}, {0x256F, 0xD9},
    {0x2570, 0xC0}, {0x2205, 0xED}, {0x2208, 0xEE}, {0x2016, 0xBA}, {0x25CF, 0x07},
};

// The PC's sixteen colours as the CGA showed them, in attribute order.
constexpr std::array<std::array<uint8_t, 3>, 16> kPcColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};
// The terminal's eight colours (black, red, green, yellow, blue, magenta,
// cyan, white) in the PC's order of bits (blue, green, red).
constexpr uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  VTermColor foreground{};
  VTermColor background{};
};

struct ChildTerminalRecord {
  VTerm* vt = nullptr;
  VTermState* state = nullptr;
  ChildTerminalSink sink = nullptr;
  void* context = nullptr;
  Pen pen;
  uint16_t parentCursorShape = 0;
  bool alternate = false;
  std::array<uint8_t, kVideoBytes> primary{};
  std::array<VideoExtraGlyph, kScreenRows * kScreenColumns> primaryExtra{};
  uint8_t primaryRow = 0;
  uint8_t primaryColumn = 0;
  // An escape sequence held back until it is known whether it needs mending.
  std::string held;
  // Modes of the child that change what the terminal itself must send:
  // libvterm keeps them too, but does not tell.
  bool bracketedPaste = false;
  bool keypadApplication = false;
  int mouse = VTERM_PROP_MOUSE_NONE;
  // An application program command being read (after "ESC _"): it may be a
  // picture the child hands on (picture.h).
  bool capturing = false;
  std::string captured;
  // The child's picture, shown over the cells it covers while `pictured`.
  bool pictured = false;
  PictureFrame picture;
};

ChildTerminalRecord terminal;

// The largest command kept: a picture of 640 x 480 pixels and its palette.
constexpr size_t kLongestCaptured = 640 * 480 + 1024;

PictureFrame ChildPicture() {
  return terminal.picture;
}

void ForgetChildPicture() {
  if (terminal.pictured) {
    terminal.pictured = false;
    terminal.picture = PictureFrame{};
    ConsoleRemovePicture();
  }
}

// The child's output changed cells from `top`, `left` up to (not including)
// `bottom`, `right`: a picture over any of them no longer shows the screen.
void CellsChanged(int top, int left, int bottom, int right) {
  const PictureFrame& p = terminal.picture;
  if (terminal.pictured && top < p.top + p.rows && bottom > p.top && left < p.left + p.columns &&
      right > p.left) {
    ForgetChildPicture();
  }
}

uint8_t* CellAt(int row, int column) {
  return VideoMemory() + (row * kScreenColumns + column) * 2;
}

VideoExtraGlyph* ExtraAt(int row, int column) {
  return VideoExtraGlyphs() + row * kScreenColumns + column;
}

bool Monochrome() {
  return BiosGetVideoMode() == kMonochromeMode;
}

int ColourIndex(const VTermColor& colour) {
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    return ChildTerminalPcColour(colour.indexed.idx, 0, 0, 0);
  }
  return ChildTerminalPcColour(-1, colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

int Foreground() {
  return VTERM_COLOR_IS_DEFAULT_FG(&terminal.pen.foreground) ? 7
                                                             : ColourIndex(terminal.pen.foreground);
}

int Background() {
  return VTERM_COLOR_IS_DEFAULT_BG(&terminal.pen.background)
             ? 0
             : ColourIndex(terminal.pen.background) & 7;
}

uint8_t PenAttribute() {
  const Pen& pen = terminal.pen;
  uint8_t blink = pen.blink ? 0x80 : 0;
  if (Monochrome()) {
    // The monochrome adapter knows only these looks; colours mean nothing to it.
    if (pen.reverse) {
      return blink | 0x70;
    }
    return blink | (pen.bold ? 0x08 : 0) | (pen.underline ? 0x01 : 0x07);
  }
  int foreground = Foreground();
  int background = Background();
  if (pen.bold && foreground < 8) {
    foreground += 8;
  }
  if (pen.reverse) {
    std::swap(foreground, background);
    background &= 7;
  }
  return static_cast<uint8_t>(blink | background << 4 | foreground);
}

// Erased cells take the pen's background only, as on a colour terminal.
uint8_t EraseAttribute() {
  return Monochrome() ? 0x07 : static_cast<uint8_t>(Background() << 4 | 0x07);
}

int OnPutGlyph(VTermGlyphInfo* info, VTermPos pos, void*) {
  if (pos.row < 0 || pos.row >= kScreenRows || pos.col < 0 || pos.col >= kScreenColumns) {
    return 1;
  }
  CellsChanged(pos.row, pos.col, pos.row + 1, pos.col + std::max(info->width, 1));
  uint8_t attribute = PenAttribute();
  uint8_t* cell = CellAt(pos.row, pos.col);
  char32_t glyph = info->chars[0];
  cell[0] = ChildTerminalCodePage437(glyph);
  cell[1] = attribute;
  bool wide = info->width == 2 && pos.col + 1 < kScreenColumns;
  if (wide) {
    cell[2] = ' ';
    cell[3] = attribute;
    VideoSetExtraGlyph(pos.row, pos.col + 1, 0, 0);
  }
  // A character 437 lacks is kept beside its cell, to be drawn as itself.
  bool beyond = cell[0] == '?' && glyph != U'?';
  VideoSetExtraGlyph(pos.row, pos.col, beyond ? glyph : 0, wide ? 2 : 1);
  return 1;
}

int OnMoveCursor(VTermPos pos, VTermPos, int, void*) {
  BiosSetCursorPosition(static_cast<uint8_t>(std::clamp(pos.row, 0, kScreenRows - 1)),
                        static_cast<uint8_t>(std::clamp(pos.col, 0, kScreenColumns - 1)));
  return 1;
}

int OnMoveRect(VTermRect dest, VTermRect src, void*) {
  CellsChanged(dest.start_row, dest.start_col, dest.end_row, dest.end_col);
  int rows = dest.end_row - dest.start_row;
  size_t bytes = static_cast<size_t>(dest.end_col - dest.start_col) * 2;
  // Rows are copied in the order that never overwrites a row not yet copied.
  bool upward = dest.start_row <= src.start_row;
  for (int i = 0; i < rows; ++i) {
    int r = upward ? i : rows - 1 - i;
    std::memmove(CellAt(dest.start_row + r, dest.start_col),
                 CellAt(src.start_row + r, src.start_col), bytes);
    std::memmove(ExtraAt(dest.start_row + r, dest.start_col),
                 ExtraAt(src.start_row + r, src.start_col),
                 static_cast<size_t>(dest.end_col - dest.start_col) * sizeof(VideoExtraGlyph));
  }
  VideoExtraChanged();
  return 1;
}

int OnErase(VTermRect rect, int, void*) {
  CellsChanged(rect.start_row, rect.start_col, rect.end_row, rect.end_col);
  uint8_t attribute = EraseAttribute();
  for (int r = rect.start_row; r < rect.end_row; ++r) {
    for (int c = rect.start_col; c < rect.end_col; ++c) {
      uint8_t* cell = CellAt(r, c);
      cell[0] = ' ';
      cell[1] = attribute;
      VideoSetExtraGlyph(r, c, 0, 0);
    }
  }
  return 1;
}

int OnInitPen(void*) {
  terminal.pen = Pen{};
  vterm_state_get_default_colors(terminal.state, &terminal.pen.foreground,
                                 &terminal.pen.background);
  return 1;
}

int OnSetPenAttr(VTermAttr attr, VTermValue* value, void*) {
  Pen& pen = terminal.pen;
  switch (attr) {
    case VTERM_ATTR_BOLD:
      pen.bold = value->boolean;
      break;
    case VTERM_ATTR_UNDERLINE:
      pen.underline = value->number != 0;
      break;
    case VTERM_ATTR_BLINK:
      pen.blink = value->boolean;
      break;
    case VTERM_ATTR_REVERSE:
      pen.reverse = value->boolean;
      break;
    case VTERM_ATTR_FOREGROUND:
      pen.foreground = value->color;
      break;
    case VTERM_ATTR_BACKGROUND:
      pen.background = value->color;
      break;
    default:
      break;
  }
  return 1;
}

void EnterAlternateScreen() {
  if (!terminal.alternate) {
    std::memcpy(terminal.primary.data(), VideoMemory(), kVideoBytes);
    std::copy_n(VideoExtraGlyphs(), terminal.primaryExtra.size(), terminal.primaryExtra.begin());
    BiosGetCursorPosition(&terminal.primaryRow, &terminal.primaryColumn);
    terminal.alternate = true;
  }
}

void LeaveAlternateScreen() {
  if (terminal.alternate) {
    CellsChanged(0, 0, kScreenRows, kScreenColumns);
    std::memcpy(VideoMemory(), terminal.primary.data(), kVideoBytes);
    std::copy(terminal.primaryExtra.begin(), terminal.primaryExtra.end(), VideoExtraGlyphs());
    VideoExtraChanged();
    terminal.alternate = false;
  }
}

int OnSetTermProp(VTermProp prop, VTermValue* value, void*) {
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
      // libvterm erases the screen right after this returns: save it first.
      if (value->boolean) {
        EnterAlternateScreen();
      } else {
        LeaveAlternateScreen();
      }
      break;
    case VTERM_PROP_MOUSE:
      terminal.mouse = value->number;
      break;
    case VTERM_PROP_CURSORVISIBLE: {
      uint16_t shape = terminal.parentCursorShape & ~kCursorHidden;
      BiosSetCursorShape(value->boolean ? shape : shape | kCursorHidden);
      break;
    }
    default:
      break;
  }
  return 1;
}

int OnBell(void*) {
  HostRingBell();
  return 1;
}

const VTermStateCallbacks kCallbacks = {
    .putglyph = OnPutGlyph,
    .movecursor = OnMoveCursor,
    .scrollrect = nullptr,  // libvterm then scrolls through moverect and erase
    .moverect = OnMoveRect,
    .erase = OnErase,
    .initpen = OnInitPen,
    .setpenattr = OnSetPenAttr,
    .settermprop = OnSetTermProp,
    .bell = OnBell,
    .resize = nullptr,
    .setlineinfo = nullptr,
};

void OnOutput(const char* bytes, size_t length, void*) {
  if (terminal.sink != nullptr) {
    terminal.sink(bytes, length, terminal.context);
  }
}

void Interpret(const char* bytes, size_t length) {
  if (length > 0) {
    vterm_input_write(terminal.vt, bytes, length);
  }
}

void Interpret(const std::string& bytes) {
  Interpret(bytes.data(), bytes.size());
}

// libvterm 0.1.4 honours only the first mode of a DECSET or DECRST, so
// "CSI ? 1049 ; 1 h" would leave cursor keys in the wrong mode: the modes are
// handed over one sequence each.
void InterpretPrivateModes(const std::string& sequence) {
  char final = sequence.back();
  std::string parameters = sequence.substr(3, sequence.size() - 4);
  bool any = false;
  for (const std::string& mode : SplitText(parameters, ";")) {
    if (mode == "2004") {
      terminal.bracketedPaste = final == 'h';
    }
    Interpret("\x1B[?" + mode + final);
    any = true;
  }
  if (!any) {
    Interpret(sequence);
  }
}

void ForgetInputModes() {
  terminal.bracketedPaste = false;
  terminal.keypadApplication = false;
  terminal.mouse = VTERM_PROP_MOUSE_NONE;
}

// A full reset (RIS) clears libvterm's alternate-screen flag without a
// word, and a terminal goes back to its normal screen then: the primary screen
// is put back before the reset erases it, so that what the child writes next
// is not covered by a stale copy when it ends. (A soft reset keeps the screen
// it is on, so our own flag stays as it is.)
void InterpretReset() {
  LeaveAlternateScreen();
  Interpret(terminal.held);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr size_t kLongestHeld = 64;

// Advances the held sequence by one byte; returns true when it is finished
// (interpreted or handed on as it was).
bool Hold(char c) {
  std::string& held = terminal.held;
  held.push_back(c);
  if (held.size() == 2) {
    if (c == 'c') {
      ForgetInputModes();
      InterpretReset();
      return true;
    }
    if (c == '=' || c == '>') {
      terminal.keypadApplication = c == '=';
    }
    if (c == '_') {
      terminal.capturing = true;
      terminal.captured.clear();
      return true;
    }
    if (c == '[') {
      return false;
    }
  } else if (held[1] == '[') {
    if (held.size() == 3 && c == '?') {
      return false;
    }
    if (held[2] == '?' && held.size() > 3 && held.size() < kLongestHeld) {
      if (IsDigit(c) || c == ';') {
        return false;
      }
      if (c == 'h' || c == 'l') {
        InterpretPrivateModes(held);
        return true;
      }
    }
  }
  Interpret(held);
  return true;
}

// The command read after "ESC _" has ended (at the escape that starts its
// terminator): a picture of the child is shown or taken back. Any other is
// dropped, as a terminal without such commands does (libvterm would print
// it), and so is one too long to keep.
void EndCapture() {
  terminal.capturing = false;
  std::string payload = std::move(terminal.captured);
  terminal.captured.clear();
  if (payload.size() > kLongestCaptured) {
    return;
  }
  std::optional<PictureFrame> frame = DecodePictureFrame(payload);
  if (!frame) {
    return;
  }
  if (frame->pixels.empty()) {
    ForgetChildPicture();
  } else {
    terminal.picture = std::move(*frame);
    terminal.pictured = true;
    ConsoleShowPicture(ChildPicture);
  }
}

}  // namespace

uint8_t ChildTerminalPcColour(int index, uint8_t red, uint8_t green, uint8_t blue) {
  if (index >= 0 && index < 16) {
    return static_cast<uint8_t>(kPcOfAnsi[index & 7] | (index & 8));
  }
  if (index >= 16 && index < 232) {
    constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
    int cube = index - 16;
    red = kLevels[cube / 36];
    green = kLevels[cube / 6 % 6];
    blue = kLevels[cube % 6];
  } else if (index >= 232) {
    red = green = blue = static_cast<uint8_t>(8 + 10 * (index - 232));
  }
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = red - kPcColours[i][0];
    long dg = green - kPcColours[i][1];
    long db = blue - kPcColours[i][2];
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t ChildTerminalCodePage437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) {
    return static_cast<uint8_t>(codePoint);
  }
  if (int high = Cp437UpperFromUnicode(codePoint); high >= 0) {
    return static_cast<uint8_t>(high);
  }
  // The glyphs of the control codes are fine in video memory, which shows
  // them rather than acting on them.
  for (int code : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 127}) {
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == codePoint) {
      return static_cast<uint8_t>(code);
    }
  }
  for (const Substitute& s : kSubstitutes) {
    if (s.codePoint == codePoint) {
      return s.code;
    }
  }
  return '?';
}

void ChildTerminalBegin(ChildTerminalSink sink, void* context) {
  if (terminal.vt != nullptr) {
    ChildTerminalEnd();
  }
  terminal.sink = sink;
  terminal.context = context;
  terminal.alternate = false;
  terminal.held.clear();
  terminal.capturing = false;
  terminal.captured.clear();
  terminal.pictured = false;
  ForgetInputModes();
  terminal.parentCursorShape = BiosGetCursorShape();
  terminal.vt = vterm_new(kScreenRows, kScreenColumns);
  vterm_set_utf8(terminal.vt, 1);
  vterm_output_set_callback(terminal.vt, OnOutput, nullptr);
  terminal.state = vterm_obtain_state(terminal.vt);
  // The reset comes before the callbacks: its erase must not blank the
  // screen the child is to start from.
  vterm_state_reset(terminal.state, 1);
  vterm_state_set_callbacks(terminal.state, &kCallbacks, nullptr);
  OnInitPen(nullptr);
  uint8_t row = 0;
  uint8_t column = 0;
  BiosGetCursorPosition(&row, &column);
  char position[16];
  std::snprintf(position, sizeof position, "\x1B[%d;%dH", row + 1, column + 1);
  Interpret(position, std::strlen(position));
}

void ChildTerminalFeed(const char* bytes, size_t length) {
  size_t run = 0;  // start of the bytes that pass as they are
  for (size_t i = 0; i < length; ++i) {
    char c = bytes[i];
    if (terminal.capturing) {
      if (c == kEscape) {
        EndCapture();  // the escape starts the terminator, held as any other
      } else {
        if (terminal.captured.size() <= kLongestCaptured) {
          terminal.captured.push_back(c);
        }
        run = i + 1;
        continue;
      }
    }
    if (terminal.held.empty()) {
      if (c == kEscape) {
        Interpret(bytes + run, i - run);
        terminal.held.assign(1, c);
        run = i + 1;
      }
      continue;
    }
    if (c == kEscape) {
      // A new sequence starts before the held one ended: hand that on as it was.
      Interpret(terminal.held);
      terminal.held.assign(1, c);
    } else if (Hold(c)) {
      terminal.held.clear();
    }
    run = i + 1;
  }
  if (terminal.held.empty()) {
    Interpret(bytes + run, length - run);
  }
}

namespace {

VTermModifier VTermModifiers(uint8_t pcModifiers) {
  return static_cast<VTermModifier>((pcModifiers & kPcShift ? VTERM_MOD_SHIFT : 0) |
                                    (pcModifiers & kPcCtrl ? VTERM_MOD_CTRL : 0) |
                                    (pcModifiers & kPcAlt ? VTERM_MOD_ALT : 0));
}

// A key outside the typing area (cursor, editing and function keys,
// Shift-Tab), found in the PC keyboard table itself, with the modifiers its
// pair stands for.
bool KeyOutsideTypingArea(BiosKey key, VTermKey* vtermKey, uint8_t* modifiers) {
  if (key.code != 0 && key.code != 0xE0) {
    return false;
  }
  constexpr VTermKey kKeys[] = {
      VTERM_KEY_UP,  VTERM_KEY_DOWN,   VTERM_KEY_LEFT,     VTERM_KEY_RIGHT, VTERM_KEY_HOME,
      VTERM_KEY_END, VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN, VTERM_KEY_INS,   VTERM_KEY_DEL,
  };
  constexpr uint8_t kModifierOrder[] = {0, kPcShift, kPcCtrl, kPcAlt};
  for (uint8_t m : kModifierOrder) {
    for (int k = 0; k <= static_cast<int>(PcExtendedKey::kF12); ++k) {
      if (PcExtendedKeyPair(static_cast<PcExtendedKey>(k), m).scan != key.scan) {
        continue;
      }
      *vtermKey = k < static_cast<int>(std::size(kKeys))
                      ? kKeys[k]
                      : static_cast<VTermKey>(
                            VTERM_KEY_FUNCTION(k - static_cast<int>(PcExtendedKey::kF1) + 1));
      *modifiers = m;
      return true;
    }
  }
  if (key.scan == 0x0F) {
    *vtermKey = VTERM_KEY_TAB;
    *modifiers = kPcShift;
    return true;
  }
  return false;
}

// The modifiers a terminal's sequence names itself (CSI 1 ; m A, CSI n ; m ~:
// m = 1 + Shift 1, Alt 2, Ctrl 4), which a PC pair may have merged (Ctrl with
// Shift is Ctrl alone on a PC); false when it names none.
bool SequenceModifiers(std::string_view bytes, uint8_t* modifiers) {
  if (bytes.size() < 6 || bytes.substr(0, 2) != "\x1B[") {
    return false;
  }
  size_t semicolon = bytes.rfind(';');
  if (semicolon == std::string_view::npos) {
    return false;
  }
  int m = 0;
  for (size_t i = semicolon + 1; i + 1 < bytes.size(); ++i) {
    if (!IsDigit(bytes[i])) {
      return false;
    }
    m = m * 10 + (bytes[i] - '0');
  }
  if (m < 1) {
    return false;
  }
  *modifiers = static_cast<uint8_t>((m - 1) & 7);
  return true;
}

// The reports of modified keys the console asks for itself (CSI 27 ; m ; c ~
// and CSI c ; m u), which a child that did not ask may not read; one may be
// on its way when the child starts.
bool ModifiedKeyReport(std::string_view bytes) {
  return bytes.size() > 3 && bytes.substr(0, 2) == "\x1B[" &&
         (bytes.back() == 'u' || bytes.substr(0, 5) == "\x1B[27;");
}

void Send(std::string_view bytes) {
  OnOutput(bytes.data(), bytes.size(), nullptr);
}

// A mouse report of the terminal (SGR form CSI < b ; x ; y M/m, or the old
// CSI M b x y), passed on at the cell of the child's screen it points at, in
// the encoding and tracking the child asked for.
bool PassMouseReport(std::string_view bytes) {
  int button = 0;
  int x = 0;
  int y = 0;
  bool release = false;
  if (bytes.size() == 6 && bytes.substr(0, 3) == "\x1B[M") {
    button = static_cast<uint8_t>(bytes[3]) - 32;
    x = static_cast<uint8_t>(bytes[4]) - 32;
    y = static_cast<uint8_t>(bytes[5]) - 32;
  } else if (bytes.size() > 8 && bytes.substr(0, 3) == "\x1B[<" &&
             (bytes.back() == 'M' || bytes.back() == 'm')) {
    if (std::sscanf(std::string(bytes.substr(3)).c_str(), "%d;%d;%d", &button, &x, &y) != 3) {
      return true;  // a mouse report still, if a broken one
    }
    release = bytes.back() == 'm';
  } else {
    return false;
  }
  int row = 0;
  int column = 0;
  if (terminal.mouse == VTERM_PROP_MOUSE_NONE || !HostScreenCell(y - 1, x - 1, &row, &column)) {
    return true;  // outside the child's screen
  }
  VTermModifier mod = static_cast<VTermModifier>((button & 4 ? VTERM_MOD_SHIFT : 0) |
                                                 (button & 8 ? VTERM_MOD_ALT : 0) |
                                                 (button & 16 ? VTERM_MOD_CTRL : 0));
  vterm_mouse_move(terminal.vt, row, column, mod);
  if ((button & 32) != 0) {
    return true;  // motion: the move was all of it
  }
  if ((button & 64) != 0) {
    vterm_mouse_button(terminal.vt, 4 + (button & 1), true, mod);  // the wheel
  } else if ((button & 3) == 3) {
    // The old encoding's release names no button: whichever is held goes up.
    for (int held = 1; held <= 3; ++held) {
      vterm_mouse_button(terminal.vt, held, false, mod);
    }
  } else {
    vterm_mouse_button(terminal.vt, (button & 3) + 1, !release, mod);
  }
  return true;
}

}  // namespace

void ChildTerminalKey(BiosKey key) {
  if (terminal.vt == nullptr) {
    return;
  }
  VTermKey vtermKey{};
  uint8_t modifiers = 0;
  if (KeyOutsideTypingArea(key, &vtermKey, &modifiers)) {
    vterm_keyboard_key(terminal.vt, vtermKey, VTermModifiers(modifiers));
    return;
  }
  if (key.code == 0 || key.code == 0xE0) {
    // Alt with a typing key: the character the key types unshifted.
    if (uint8_t c = PcAltKeyCharacter({0, key.scan}); c != 0) {
      vterm_keyboard_unichar(terminal.vt, c, VTERM_MOD_ALT);
    }
    return;
  }
  struct NamedKey {
    uint8_t code;
    uint8_t scan;
    VTermKey key;
  };
  constexpr NamedKey kNamedKeys[] = {
      {0x0D, 0x1C, VTERM_KEY_ENTER},
      {0x09, 0x0F, VTERM_KEY_TAB},
      {0x1B, 0x01, VTERM_KEY_ESCAPE},
      {0x08, 0x0E, VTERM_KEY_BACKSPACE},
  };
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == key.code && named.scan == key.scan) {
      vterm_keyboard_key(terminal.vt, named.key, VTERM_MOD_NONE);
      return;
    }
  }
  if (key.code < 0x20 || key.code == 0x7F) {
    // Control characters go as they are, so the child's tty sees Ctrl-C.
    char byte = static_cast<char>(key.code);
    OnOutput(&byte, 1, nullptr);
    return;
  }
  char32_t codePoint = key.code < 0x80 ? key.code : Cp437ToUnicode(key.code);
  vterm_keyboard_unichar(terminal.vt, codePoint, VTERM_MOD_NONE);
}

void ChildTerminalInput(std::string_view bytes, const DecodedKey& decoded) {
  if (terminal.vt == nullptr) {
    return;
  }
  if (bytes.empty()) {
    if (decoded.hasKey) {
      ChildTerminalKey(decoded.key);
    }
    return;
  }
  if (PassMouseReport(bytes)) {
    return;
  }
  if (bytes == "\x1B[200~" || bytes == "\x1B[201~") {
    if (terminal.bracketedPaste) {
      Send(bytes);
    }
    return;
  }
  VTermKey vtermKey{};
  uint8_t modifiers = 0;
  if (decoded.hasKey && KeyOutsideTypingArea(decoded.key, &vtermKey, &modifiers)) {
    // Said again in the child's terminal type and cursor key mode, which
    // need not be the terminal's.
    SequenceModifiers(bytes, &modifiers);
    vterm_keyboard_key(terminal.vt, vtermKey, VTermModifiers(modifiers));
    return;
  }
  if (decoded.hasKey && ModifiedKeyReport(bytes)) {
    ChildTerminalKey(decoded.key);
    return;
  }
  // Everything else goes as the terminal sent it: Alt with any character,
  // Esc and whatever followed it, control characters, text beyond code
  // page 437, keypad keys in the child's keypad mode.
  Send(bytes);
}

std::string ChildTerminalTerminalModes() {
  std::string modes;
  if (terminal.vt == nullptr) {
    return modes;
  }
  switch (terminal.mouse) {
    case VTERM_PROP_MOUSE_CLICK:
      modes += "\x1B[?1000h\x1B[?1006h";
      break;
    case VTERM_PROP_MOUSE_DRAG:
      modes += "\x1B[?1002h\x1B[?1006h";
      break;
    case VTERM_PROP_MOUSE_MOVE:
      modes += "\x1B[?1003h\x1B[?1006h";
      break;
    default:
      break;
  }
  if (terminal.bracketedPaste) {
    modes += "\x1B[?2004h";
  }
  if (terminal.keypadApplication) {
    modes += "\x1B=";
  }
  return modes;
}

void ChildTerminalEnd() {
  if (terminal.vt == nullptr) {
    return;
  }
  if (!terminal.held.empty()) {
    Interpret(terminal.held);
    terminal.held.clear();
  }
  terminal.capturing = false;
  terminal.captured.clear();
  ForgetChildPicture();
  if (terminal.alternate) {
    // The child ended on its alternate screen: the parent's screen and
    // cursor come back as they were when it switched.
    LeaveAlternateScreen();
    BiosSetCursorPosition(terminal.primaryRow, terminal.primaryColumn);
  }
  BiosSetCursorShape(terminal.parentCursorShape);
  vterm_free(terminal.vt);
  ForgetInputModes();
  terminal.vt = nullptr;
  terminal.state = nullptr;
  terminal.sink = nullptr;
}
