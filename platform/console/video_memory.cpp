// Video memory and the video BIOS services over it.
#include "platform/console/video_memory.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr uint16_t kColourCursor = 0x0607;
constexpr uint16_t kMonochromeCursor = 0x0B0C;
constexpr uint8_t kBlankAttribute = 0x07;

struct VideoState {
  uint8_t memory[kVideoBytes];
  uint8_t mode = kColourMode;
  uint16_t cursorShape = kColourCursor;
  uint8_t cursorRow = 0;
  uint8_t cursorColumn = 0;
  VideoExtraGlyph extra[kScreenRows * kScreenColumns];
  uint32_t extraGeneration = 0;
  // Whether any entry is set, as the table stood at `scannedGeneration`.
  uint32_t scannedGeneration = ~0U;
  bool anyExtra = false;
};

VideoState video = [] {
  VideoState v;
  for (int i = 0; i < kVideoBytes; i += 2) {
    v.memory[i] = ' ';
    v.memory[i + 1] = kBlankAttribute;
  }
  return v;
}();

uint8_t* Cell(int row, int column) {
  return video.memory + (row * kScreenColumns + column) * 2;
}

void BlankRow(int row, int left, int right, uint8_t attr) {
  for (int c = left; c <= right; ++c) {
    uint8_t* cell = Cell(row, c);
    cell[0] = ' ';
    cell[1] = attr;
  }
}

void CopyRow(int from, int to, int left, int right) {
  std::memmove(Cell(to, left), Cell(from, left), static_cast<size_t>(right - left + 1) * 2);
}

// The BIOS takes the window as given; corners past the screen are brought
// back to its edge so that no call reaches outside video memory.
bool ClipWindow(uint8_t top, uint8_t left, uint8_t& bottom, uint8_t& right) {
  bottom = std::min<uint8_t>(bottom, kScreenRows - 1);
  right = std::min<uint8_t>(right, kScreenColumns - 1);
  return top <= bottom && left <= right;
}

}  // namespace

uint8_t* VideoMemory() {
  return video.memory;
}
uint8_t BiosDataVideoMode() {
  return video.mode;
}
uint8_t BiosGetVideoMode() {
  return video.mode;
}

VideoExtraGlyph* VideoExtraGlyphs() {
  return video.extra;
}

void VideoSetExtraGlyph(int row, int column, char32_t glyph, int width) {
  VideoExtraGlyph& entry = video.extra[row * kScreenColumns + column];
  if (glyph == 0 && entry.glyph == 0) {
    return;
  }
  const uint8_t* cell = Cell(row, column);
  entry = glyph == 0 ? VideoExtraGlyph{}
                     : VideoExtraGlyph{glyph, static_cast<uint8_t>(width), cell[0], cell[1]};
  ++video.extraGeneration;
}

// Asked for every new screen and every erase: the answer is kept until the
// table changes.
bool VideoAnyExtraGlyph() {
  if (video.scannedGeneration != video.extraGeneration) {
    video.scannedGeneration = video.extraGeneration;
    video.anyExtra = std::any_of(std::begin(video.extra), std::end(video.extra),
                                 [](const VideoExtraGlyph& e) { return e.glyph != 0; });
  }
  return video.anyExtra;
}

void VideoClearExtraGlyphs(int row, int from, int to) {
  if (!VideoAnyExtraGlyph()) {
    return;
  }
  VideoExtraGlyph* entry = video.extra + row * kScreenColumns;
  bool changed = false;
  for (int c = from; c < to; ++c) {
    if (entry[c].glyph != 0) {
      entry[c] = VideoExtraGlyph{};
      changed = true;
    }
  }
  video.extraGeneration += changed ? 1 : 0;
}

char32_t VideoExtraGlyphAt(int row, int column, int* width) {
  const VideoExtraGlyph& entry = video.extra[row * kScreenColumns + column];
  const uint8_t* cell = Cell(row, column);
  if (entry.glyph == 0 || cell[0] != entry.code || cell[1] != entry.attribute) {
    return 0;
  }
  if (entry.width == 2 && (column + 1 >= kScreenColumns || Cell(row, column + 1)[0] != ' ' ||
                           Cell(row, column + 1)[1] != entry.attribute)) {
    return 0;
  }
  *width = entry.width;
  return entry.glyph;
}

uint32_t VideoExtraGeneration() {
  return video.extraGeneration;
}

void VideoExtraChanged() {
  ++video.extraGeneration;
}

void BiosSetVideoMode(uint8_t mode) {
  // The table lies in the program's data: a process that never set an
  // entry would copy its pages only to write zeros over zeros.
  if (VideoAnyExtraGlyph()) {
    std::fill(std::begin(video.extra), std::end(video.extra), VideoExtraGlyph{});
  }
  ++video.extraGeneration;
  video.scannedGeneration = video.extraGeneration;
  video.anyExtra = false;
  video.mode = mode;
  video.cursorShape = mode == kMonochromeMode ? kMonochromeCursor : kColourCursor;
  video.cursorRow = 0;
  video.cursorColumn = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    BlankRow(r, 0, kScreenColumns - 1, kBlankAttribute);
  }
}

void BiosSetCursorShape(uint16_t shape) {
  video.cursorShape = shape;
}
uint16_t BiosGetCursorShape() {
  return video.cursorShape;
}

void BiosSetCursorPosition(uint8_t row, uint8_t col) {
  video.cursorRow = row;
  video.cursorColumn = col;
}

void BiosGetCursorPosition(uint8_t* row, uint8_t* col) {
  *row = video.cursorRow;
  *col = video.cursorColumn;
}

// A count of 0, or one not smaller than the window's height, blanks the
// whole window, as the BIOS does.
void BiosScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
  if (!ClipWindow(top, left, bottom, right)) {
    return;
  }
  int height = bottom - top + 1;
  int n = (lines == 0 || lines >= height) ? height : lines;
  for (int r = top; r + n <= bottom; ++r) {
    CopyRow(r + n, r, left, right);
  }
  for (int r = bottom - n + 1; r <= bottom; ++r) {
    BlankRow(r, left, right, attr);
  }
}

void BiosScrollDown(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
  if (!ClipWindow(top, left, bottom, right)) {
    return;
  }
  int height = bottom - top + 1;
  int n = (lines == 0 || lines >= height) ? height : lines;
  for (int r = bottom; r - n >= top; --r) {
    CopyRow(r - n, r, left, right);
  }
  for (int r = top; r < top + n; ++r) {
    BlankRow(r, left, right, attr);
  }
}
