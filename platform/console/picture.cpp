// The picture over the text screen: what the terminal can draw, and the
// bytes the presenter sends for it.
#include "platform/console/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console/child_terminal.h"
#include "platform/console/console.h"
#include "platform/console/console_host.h"
#include "platform/console/picture_mosaic.h"
#include "platform/console/video_memory.h"

namespace {

// A cell's pixels where the terminal reports none: the common 8 x 16.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;

struct PictureState {
  PictureSource source = nullptr;
  PictureProtocol shownProtocol = PictureProtocol::kNone;
  bool changed = false;
  bool removed = false;
  // Taken by the last update, drawn by ConsoleDrawTakenPicture: in the
  // terminal's protocol, or handed on to the child terminal we run in.
  PictureTerminal pendingTerminal;
  PictureFrame pendingFrame;
  bool pendingHandOn = false;
};

PictureState picture;

bool DrawableFrame(const PictureFrame& frame) {
  return frame.width > 0 && frame.height > 0 && frame.rows > 0 && frame.columns > 0 &&
         frame.pixels.size() == static_cast<size_t>(frame.width) * frame.height;
}

struct Setting {
  const char* name;
  PictureProtocol protocol;
};

constexpr Setting kSettings[] = {
    {"blocks", PictureProtocol::kNone},
    {"sixels", PictureProtocol::kSixels},
    {"kitty", PictureProtocol::kKitty},
    {"symbols", PictureProtocol::kSymbols},
};

// The save and restore of the cursor keep curses' idea of where it is true.
// Sixels go in with sixel scrolling off, so that a picture reaching the last
// row does not scroll the screen.
// Pixels start at the frame's top-left cell; symbols place each row.
std::string Framed(PictureProtocol protocol, const PictureFrame& frame, const std::string& bytes) {
  if (bytes.empty()) {
    return "";
  }
  std::string origin =
      frame.top == 0 && frame.left == 0
          ? "\x1b[H"
          : "\x1b[" + std::to_string(frame.top + 1) + ";" + std::to_string(frame.left + 1) + "H";
  switch (protocol) {
    case PictureProtocol::kSixels:
      return "\x1b"
             "7\x1b[?80h" +
             origin + bytes +
             "\x1b[?80l\x1b"
             "8";
    case PictureProtocol::kKitty:
    case PictureProtocol::kSymbols:
      return "\x1b"
             "7" +
             origin + bytes +
             "\x1b[0m\x1b"
             "8";
    case PictureProtocol::kNone:
      break;
  }
  return "";
}

bool EnvironmentIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}

// Terminals with the kitty graphics protocol are known by the environment
// they set: asking with the protocol's own query would print the query on
// terminals that do not know its kind of control string. A multiplexer in
// between passes no images on.
bool KittyTerminal() {
  const char* term = std::getenv("TERM");
  bool multiplexer = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
                     (term != nullptr &&
                      (std::strncmp(term, "tmux", 4) == 0 || std::strncmp(term, "screen", 6) == 0));
  bool kitty = std::getenv("KITTY_WINDOW_ID") != nullptr || EnvironmentIs("TERM", "xterm-kitty") ||
               EnvironmentIs("TERM_PROGRAM", "WezTerm") || EnvironmentIs("TERM_PROGRAM", "ghostty");
  return kitty && !multiplexer;
}

// The part of `frame` in the rows of the screen from `first` on that the
// terminal shows, placed at the terminal's rows.
PictureFrame PartInView(PictureFrame frame, int first, int shown) {
  int from = std::max(frame.top, first);
  int to = std::min(frame.top + frame.rows, first + shown);
  if (to <= from || frame.rows <= 0) {
    return PictureFrame{};
  }
  size_t pixelFrom = static_cast<size_t>(frame.height) * (from - frame.top) / frame.rows;
  size_t pixelTo = static_cast<size_t>(frame.height) * (to - frame.top) / frame.rows;
  if (pixelTo > pixelFrom && frame.pixels.size() >= pixelTo * frame.width) {
    frame.pixels.erase(frame.pixels.begin() + static_cast<ptrdiff_t>(pixelTo * frame.width),
                       frame.pixels.end());
    frame.pixels.erase(frame.pixels.begin(),
                       frame.pixels.begin() + static_cast<ptrdiff_t>(pixelFrom * frame.width));
  }
  frame.height = static_cast<int>(pixelTo - pixelFrom);
  frame.top = from - first;
  frame.rows = to - from;
  return frame;
}

// Our child terminal is this program's terminal, or its parent's, which a
// program started without one of its own shares.
bool InChildTerminal() {
  return EnvironmentIs(kChildTerminalVariable, "1");
}

}  // namespace

PixelEncoder consolePixelEncoder = nullptr;

std::string RenderPicture(const PictureTerminal& terminal, const PictureFrame& frame) {
  if (!DrawableFrame(frame)) {
    return "";
  }
  switch (terminal.protocol) {
    case PictureProtocol::kSymbols:
      return RenderMosaic(frame);
    case PictureProtocol::kSixels:
    case PictureProtocol::kKitty:
      return consolePixelEncoder != nullptr ? consolePixelEncoder(terminal, frame) : "";
    case PictureProtocol::kNone:
      break;
  }
  return "";
}

PictureTerminal ConsolePictureTerminal() {
  PictureTerminal terminal;
  // The Linux console's fonts hold code page 437's blocks but not the
  // mosaic's finer ones, and a monochrome screen has no colours for them.
  const char* term = std::getenv("TERM");
  if (!ConsolePresenting() || InChildTerminal() ||
      (term != nullptr && std::strncmp(term, "linux", 5) == 0) ||
      ConsoleStartMode() == kMonochromeMode) {
    return terminal;
  }
  HostPictureSupport support = HostPictures();
  terminal.cellWidth = support.cellWidth > 0 ? support.cellWidth : kDefaultCellWidth;
  terminal.cellHeight = support.cellHeight > 0 ? support.cellHeight : kDefaultCellHeight;
  const char* view = std::getenv("ZARN_GRAPHICS_VIEW");
  for (const Setting& s : kSettings) {
    if (view != nullptr && std::strcmp(view, s.name) == 0) {
      terminal.protocol = s.protocol;
      return terminal;
    }
  }
  terminal.protocol = KittyTerminal()  ? PictureProtocol::kKitty
                      : support.sixels ? PictureProtocol::kSixels
                                       : PictureProtocol::kSymbols;
  return terminal;
}

bool ConsoleTakesPictures() {
  if (ConsolePictureTerminal().protocol != PictureProtocol::kNone) {
    return true;
  }
  return ConsolePresenting() && InChildTerminal() && !EnvironmentIs("ZARN_GRAPHICS_VIEW", "blocks");
}

void ConsoleShowPicture(PictureSource source) {
  picture.source = source;
  picture.changed = true;
}

void ConsoleRemovePicture() {
  if (picture.source != nullptr) {
    picture.source = nullptr;
    picture.changed = true;
    picture.removed = true;
  }
}

PictureSource ConsoleCurrentPicture() {
  return picture.source;
}

PictureUpdate ConsoleTakePictureUpdate(bool screenRedrawn, int firstRow, int shownRows) {
  PictureUpdate update;
  update.changed = picture.changed || (screenRedrawn && picture.source != nullptr);
  update.repaint = picture.removed;
  bool removed = picture.removed;
  picture.changed = false;
  picture.removed = false;
  picture.pendingTerminal = PictureTerminal{};
  picture.pendingFrame = PictureFrame{};
  picture.pendingHandOn = false;
  if (!update.changed) {
    return update;
  }
  PictureTerminal terminal = ConsolePictureTerminal();
  if (terminal.protocol == PictureProtocol::kNone) {
    // A program of ours in another's child terminal: that one draws it.
    picture.pendingHandOn = ConsoleTakesPictures();
    return update;
  }
  if (removed && picture.shownProtocol == PictureProtocol::kKitty) {
    update.bytes = "\x1b_Ga=d\x1b\\";  // kitty keeps images apart from the text
  }
  if (picture.source != nullptr) {
    picture.shownProtocol = terminal.protocol;
    terminal.rows = shownRows;
    picture.pendingTerminal = terminal;
    picture.pendingFrame = PartInView(picture.source(), firstRow, shownRows);
  }
  return update;
}

std::string ConsoleDrawTakenPicture() {
  if (picture.pendingHandOn) {
    picture.pendingHandOn = false;
    return picture.source != nullptr ? EncodePictureFrame(picture.source())
                                     : EncodePictureFrame(std::nullopt);
  }
  PictureTerminal terminal = picture.pendingTerminal;
  PictureFrame frame = std::move(picture.pendingFrame);
  picture.pendingTerminal = PictureTerminal{};
  picture.pendingFrame = PictureFrame{};
  return Framed(terminal.protocol, frame, RenderPicture(terminal, frame));
}
