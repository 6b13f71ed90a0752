// Inside the console: the child terminal's key encoder. What the user types
// while a child runs goes to the child as the terminal sent it, except the
// keys whose sequences depend on the terminal type and the child's modes
// (cursor, editing and function keys, Shift-Tab), which libvterm's keyboard
// encoder says again in the child's cursor key mode, and the console's own
// reports of modified keys, which are said again as the key they report.
// Mouse reports go on only while the child asked for them, at the cell of
// the child's screen they point at; paste markers only while it asked for
// bracketed paste. Nothing is sent while no child terminal runs.
#pragma once

#include <string_view>

#include "platform/console/key_decoder.h"
#include "platform/console/keyboard.h"

// Encodes one key press for the child (a key queued as a pair, with no bytes).
void ChildTerminalKey(BiosKey key);
// Hands the child one unit of the terminal's input: `bytes` as the terminal
// sent them, `decoded` the console's reading of them (DecodeKey's).
void ChildTerminalInput(std::string_view bytes, const DecodedKey& decoded);
