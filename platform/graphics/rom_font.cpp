// The ROM table is an 8 x 8 console font's first 128 characters, built in.
#include "platform/graphics/rom_font.h"

#include "platform/graphics/embedded_fonts.h"

const uint8_t* BiosRomFont8x8() {
  return kFont8x8;
}
