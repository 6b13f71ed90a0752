// The child terminal's output side (child_terminal_output.h): libvterm's
// state layer, whose callbacks write straight into video memory. The screen
// layer is not used, so that no second copy of the cells exists to drift
// from what the parent drew.
#include "platform/console/child_terminal_output.h"

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/console/child_terminal.h"
#include "platform/console/child_terminal_colours.h"
#include "platform/console/child_terminal_record.h"
#include "platform/console/console.h"
#include "platform/console/console_host.h"
#include "platform/console/picture.h"
#include "platform/console/video_memory.h"
#include "platform/text/split.h"

namespace {

constexpr char kEscape = 0x1B;

ChildTerminalRecord& terminal = ChildTerminalState();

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

int OnPutGlyph(VTermGlyphInfo* info, VTermPos pos, void*) {
  if (pos.row < 0 || pos.row >= kScreenRows || pos.col < 0 || pos.col >= kScreenColumns) {
    return 1;
  }
  CellsChanged(pos.row, pos.col, pos.row + 1, pos.col + std::max(info->width, 1));
  bool monochrome = Monochrome();
  if (terminal.penAttribute < 0 || terminal.penMonochrome != monochrome) {
    terminal.penAttribute = ChildTerminalPenAttribute(terminal.pen, monochrome);
    terminal.penMonochrome = monochrome;
  }
  auto attribute = static_cast<uint8_t>(terminal.penAttribute);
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
  uint8_t attribute = ChildTerminalEraseAttribute(terminal.pen, Monochrome());
  // One row's blanks, copied into each row: a whole screen is erased twice
  // as a program takes the alternate screen and clears it.
  uint8_t blanks[kScreenColumns * 2];
  const int columns = rect.end_col - rect.start_col;
  for (int c = 0; c < columns; ++c) {
    blanks[c * 2] = ' ';
    blanks[c * 2 + 1] = attribute;
  }
  for (int r = rect.start_row; r < rect.end_row; ++r) {
    std::memcpy(CellAt(r, rect.start_col), blanks, static_cast<size_t>(columns) * 2);
    VideoClearExtraGlyphs(r, rect.start_col, rect.end_col);
  }
  return 1;
}

int OnInitPen(void*) {
  terminal.pen = ChildTerminalPen{};
  terminal.penAttribute = -1;
  vterm_state_get_default_colors(terminal.state, &terminal.pen.foreground,
                                 &terminal.pen.background);
  return 1;
}

int OnSetPenAttr(VTermAttr attr, VTermValue* value, void*) {
  ChildTerminalPen& pen = terminal.pen;
  terminal.penAttribute = -1;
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
    terminal.primaryHasExtra = VideoAnyExtraGlyph();
    if (terminal.primaryHasExtra) {
      std::copy_n(VideoExtraGlyphs(), terminal.primaryExtra.size(), terminal.primaryExtra.begin());
    }
    BiosGetCursorPosition(&terminal.primaryRow, &terminal.primaryColumn);
    terminal.alternate = true;
  }
}

void LeaveAlternateScreen() {
  if (terminal.alternate) {
    CellsChanged(0, 0, kScreenRows, kScreenColumns);
    std::memcpy(VideoMemory(), terminal.primary.data(), kVideoBytes);
    if (terminal.primaryHasExtra) {
      std::copy(terminal.primaryExtra.begin(), terminal.primaryExtra.end(), VideoExtraGlyphs());
      VideoExtraChanged();
    } else {
      for (int r = 0; r < kScreenRows; ++r) {
        VideoClearExtraGlyphs(r, 0, kScreenColumns);
      }
    }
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

}  // namespace

void ChildTerminalForgetInputModes() {
  terminal.bracketedPaste = false;
  terminal.keypadApplication = false;
  terminal.mouse = VTERM_PROP_MOUSE_NONE;
}

namespace {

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
      ChildTerminalForgetInputModes();
      InterpretReset();
      return true;
    }
    if (c == '=' || c == '>') {
      terminal.keypadApplication = c == '=';
    }
    if (c == '_') {
      // A picture's command is long to read and to decode: the cells the
      // child wrote before it are shown first, the picture over them later.
      ConsolePresent();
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
    ConsoleEnablePixelPictures();
    ConsoleShowPicture(ChildPicture);
  }
}

}  // namespace

void ChildTerminalOutputBegin() {
  terminal.alternate = false;
  terminal.held.clear();
  terminal.capturing = false;
  terminal.captured.clear();
  terminal.pictured = false;
  ChildTerminalForgetInputModes();
  terminal.parentCursorShape = BiosGetCursorShape();
  vterm_state_set_callbacks(terminal.state, &kCallbacks, nullptr);
  OnInitPen(nullptr);
  uint8_t row = 0;
  uint8_t column = 0;
  BiosGetCursorPosition(&row, &column);
  char position[16];
  std::snprintf(position, sizeof position, "\x1B[%d;%dH", row + 1, column + 1);
  Interpret(position, std::strlen(position));
}

namespace {

// Whether the held sequence with `c` after it goes to libvterm as it stands,
// which most do: then it is read with the bytes around it in one call.
// The rest (a reset, the keypad modes, a picture's command, private modes)
// are Hold's.
bool PassesUnchanged(const std::string& held, char c) {
  if (held.size() == 1) {
    return c != 'c' && c != '=' && c != '>' && c != '_' && c != '[';
  }
  return held.size() == 2 && held[1] == '[' && c != '?';
}

}  // namespace

void ChildTerminalFeed(const char* bytes, size_t length) {
  size_t run = 0;  // start of the bytes that pass as they are
  // Where the held sequence starts in these bytes, while it may still pass
  // with them; npos when it is held apart (it began in an earlier call or
  // needs Hold).
  constexpr size_t kApart = std::string::npos;
  size_t heldAt = kApart;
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
      if (c != kEscape) {
        const void* escape = std::memchr(bytes + i, kEscape, length - i);
        i = escape == nullptr ? length - 1
                              : static_cast<size_t>(static_cast<const char*>(escape) - bytes) - 1;
        continue;
      }
      terminal.held.assign(1, c);
      heldAt = i;
      continue;
    }
    if (heldAt != kApart) {
      if (c != kEscape && PassesUnchanged(terminal.held, c)) {
        terminal.held.clear();
        heldAt = kApart;
        continue;
      }
      if (c == '[' && terminal.held.size() == 1) {
        terminal.held.push_back(c);
        continue;
      }
      // What came before goes first: Hold acts on its own.
      Interpret(bytes + run, heldAt - run);
      heldAt = kApart;
      if (c == kEscape) {
        Interpret(terminal.held);
        terminal.held.assign(1, c);
        heldAt = i;
        run = i;
        continue;
      }
    } else if (c == kEscape) {
      // A new sequence starts before the held one ended: hand that on as it was.
      Interpret(terminal.held);
      terminal.held.assign(1, c);
      heldAt = i;
      run = i;
      continue;
    }
    if (Hold(c)) {
      terminal.held.clear();
    }
    run = i + 1;
  }
  if (terminal.held.empty()) {
    Interpret(bytes + run, length - run);
  } else if (heldAt != kApart) {
    Interpret(bytes + run, heldAt - run);
  }
}

void ChildTerminalOutputEnd() {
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
  ChildTerminalForgetInputModes();
}
