// Inside the console: a picture's frame in a terminal's pixels, already
// scaled to the pixels of its cells (picture_render.cpp).
#pragma once

#include <string>

#include "platform/console/picture.h"

// A sixel image of `frame`'s pixels (a device control string): one colour
// register for each colour the frame uses, numbered from 0 in the order of
// the palette, so that a terminal of 16 registers shows a frame of 16
// colours; then six pixel rows a band, each colour's sixels in it repeated
// with "!" wherever they run. Pixels stay as they were where a colour
// sixel sets none, and the image is drawn at the cursor.
std::string EncodeSixels(const PictureFrame& frame);

// A kitty image of `frame`'s pixels: a PNG (EncodePng), in base64, sent in
// application program commands of at most 4096 bytes of it each, shown at
// the cursor over the frame's `columns` x `rows` cells. The terminal sends
// no answer and keeps the cursor where it was.
std::string EncodeKitty(const PictureFrame& frame);
