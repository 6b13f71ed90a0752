// The picture over the text screen: what the terminal can draw, and the
// bytes the presenter sends for it.
#include "platform/console/picture.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/console_host.h"
#include "platform/console/video_memory.h"

namespace {

// A cell's pixels where the terminal reports none: the common 8 x 16.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;

struct PictureState {
  PictureRenderer render = nullptr;
  PictureProtocol shownProtocol = PictureProtocol::kNone;
  bool changed = false;
  bool removed = false;
};

PictureState picture;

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
std::string Framed(PictureProtocol protocol, const std::string& bytes) {
  switch (protocol) {
    case PictureProtocol::kSixels:
      return "\x1b"
             "7\x1b[?80h\x1b[H" +
             bytes +
             "\x1b[?80l\x1b"
             "8";
    case PictureProtocol::kKitty:
    case PictureProtocol::kSymbols:
      return "\x1b"
             "7\x1b[H" +
             bytes +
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

}  // namespace

PictureTerminal ConsolePictureTerminal() {
  PictureTerminal terminal;
  // The Linux console's fonts hold code page 437's blocks but not chafa's
  // finer ones, and a monochrome screen has no colours for them.
  const char* term = std::getenv("TERM");
  if (!ConsolePresenting() || std::getenv("ZARN_SESSION_FD") != nullptr ||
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

void ConsoleShowPicture(PictureRenderer render) {
  picture.render = render;
  picture.changed = true;
}

void ConsoleRemovePicture() {
  if (picture.render != nullptr) {
    picture.render = nullptr;
    picture.changed = true;
    picture.removed = true;
  }
}

PictureUpdate ConsoleTakePictureUpdate(bool screenRedrawn) {
  PictureUpdate update;
  update.changed = picture.changed || (screenRedrawn && picture.render != nullptr);
  update.repaint = picture.removed;
  if (picture.removed && picture.shownProtocol == PictureProtocol::kKitty) {
    update.bytes = "\x1b_Ga=d\x1b\\";  // kitty keeps images apart from the text
  }
  picture.changed = false;
  picture.removed = false;
  if (update.changed && picture.render != nullptr) {
    PictureTerminal terminal = ConsolePictureTerminal();
    picture.shownProtocol = terminal.protocol;
    if (terminal.protocol != PictureProtocol::kNone) {
      update.bytes += Framed(terminal.protocol, picture.render(terminal));
    }
  }
  return update;
}
