// ZARN's start-up and main loop. The loop never returns: ZARN ends only
// through the EXIT built-in command.
#pragma once

#include <cstdint>

// Paragraphs ZARN's memory takes beyond its program image: the rest of its
// data, a 16 KB stack and the 8,176-byte heap.
constexpr uint16_t kExtraParagraphs = 1657;
constexpr uint32_t kHeapBytes = 8176;

// The start-up of the units and of the navigator's state, in their order;
// argv[1], when given, is kept for EXIT.
void startZarn(int argc, char** argv);
// Runs the screen of screenMode until one of them leaves a command pending
// (pendingCommand is emptied first). A screenMode that names no screen is a
// broken invariant: the program stops with a message.
void runScreensUntilCommand();
[[noreturn]] void runMainLoop();
