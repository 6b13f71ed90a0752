// Inside the console: how the child terminal's colours and glyphs become
// video memory's attribute and character bytes. A colour of the 256-colour
// palette or an RGB one goes to the nearest of the PC's sixteen; a pen goes
// to one attribute byte, by the monochrome adapter's looks when that mode is
// set; a code point goes to its code page 437 byte, a look-alike where 437
// lacks it, or '?'.
#pragma once

#include <vterm.h>

#include <cstdint>

// The pen the child's SGR sequences set.
struct ChildTerminalPen {
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  VTermColor foreground{};
  VTermColor background{};
};

// The attribute byte nearest to a colour of the child: `index` 0..255 of the
// 256-colour palette, or -1 for an RGB colour given by `red`, `green`, `blue`.
uint8_t ChildTerminalPcColour(int index, uint8_t red, uint8_t green, uint8_t blue);
// The code page 437 byte of a code point ('?' when 437 has no such glyph).
uint8_t ChildTerminalCodePage437(char32_t codePoint);
// The attribute of a cell the pen writes: bold brightens, reverse swaps, the
// background keeps to the eight colours that do not blink.
uint8_t ChildTerminalPenAttribute(const ChildTerminalPen& pen, bool monochrome);
// The attribute of a cell the pen erases: its background only, as on a
// colour terminal.
uint8_t ChildTerminalEraseAttribute(const ChildTerminalPen& pen, bool monochrome);
