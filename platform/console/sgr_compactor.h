// Inside the console: shortens the attribute (SGR) sequences of terminal
// output without changing what the terminal shows. Curses sets foreground and
// background in two sequences and resets the colours just before resetting
// everything, which is a large part of what a small update sends. Only for
// terminals that read ECMA-48 SGR sequences (CSI parameters "m").
#pragma once

#include <string>
#include <string_view>

// Returns `bytes` with every run of adjacent SGR sequences joined into one
// (at most 16 parameters, what the Linux console takes) and every SGR
// sequence dropped that a following reset (first parameter 0 or empty)
// undoes, with at most a character set designation between them; one that
// selects a font (10-12) stays, since a reset keeps the font there. Any
// other byte, and an escape sequence cut off at the end, passes unchanged.
std::string CompactSgr(std::string_view bytes);
