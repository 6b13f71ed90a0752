// The keyboard BIOS (int 16h): key presses as (character code, scan code)
// pairs by the PC keyboard table. Character code 0 marks an extended key.
#pragma once

#include <cstdint>

struct BiosKey {
  uint8_t code;
  uint8_t scan;
};

// Function 00h: waits for the next key; the screen is presented first.
BiosKey BiosReadKey();
// Function 01h: true when a key is waiting.
bool BiosKeyWaiting();
