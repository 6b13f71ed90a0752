// KeyPair: one key press as the PC keyboard BIOS reports it. Character code 0
// marks an extended key, identified by its scan code alone.
#pragma once

#include <cstdint>

struct KeyPair {
  uint8_t code = 0;
  uint8_t scan = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};
