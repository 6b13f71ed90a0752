// Inside the drawing library: the frame buffer as a picture over the text
// screen. Not for use outside platform/graphics.
#pragma once

#include "platform/console/picture.h"

// The frame over all 80 x 25 cells, with the sixteen colours the text screen
// shows as its palette; no pixels while no graphics mode runs.
PictureFrame GraphPictureFrame();
