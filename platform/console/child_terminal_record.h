// Inside the console: the state the child terminal's halves share while a
// child runs. The output side (child_terminal_output.cpp) writes the pen,
// the screens, the held sequence, the picture and the modes the child sets;
// the key encoder (child_terminal_keys.cpp) reads the modes and hands its
// bytes to the sink through ChildTerminalSend. There is one terminal at a
// time: `vt` is null while none runs.
#pragma once

#include <vterm.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/child_terminal.h"
#include "platform/console/child_terminal_colours.h"
#include "platform/console/picture.h"
#include "platform/console/video_memory.h"

struct ChildTerminalRecord {
  VTerm* vt = nullptr;
  VTermState* state = nullptr;
  ChildTerminalSink sink = nullptr;
  void* context = nullptr;
  ChildTerminalPen pen;
  // The attribute the pen writes, made when a glyph first needs it after a
  // change of pen or of video mode (-1: not made).
  int penAttribute = -1;
  bool penMonochrome = false;
  uint16_t parentCursorShape = 0;
  bool alternate = false;
  std::array<uint8_t, kVideoBytes> primary{};
  std::array<VideoExtraGlyph, kScreenRows * kScreenColumns> primaryExtra{};
  bool primaryHasExtra = false;  // else `primaryExtra` is not kept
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

// The one terminal.
ChildTerminalRecord& ChildTerminalState();
// Hands bytes for the child (replies, encoded keys) to the sink, if any.
void ChildTerminalSend(std::string_view bytes);
