// Minimum and maximum of 16-bit values, signed and unsigned.
#pragma once

#include <cstdint>

inline int16_t IntMin(int16_t a, int16_t b) {
  return a < b ? a : b;
}
inline int16_t IntMax(int16_t a, int16_t b) {
  return a > b ? a : b;
}
inline uint16_t WordMin(uint16_t a, uint16_t b) {
  return a < b ? a : b;
}
