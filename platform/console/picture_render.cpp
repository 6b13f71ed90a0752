// A picture's frame through libchafa, as bytes for the terminal.
#include <chafa.h>

#include <string>
#include <vector>

#include "platform/console/picture.h"
#include "platform/console/video_memory.h"

namespace {

constexpr int kSixelBand = 6;

ChafaPixelMode PixelMode(PictureProtocol protocol) {
  switch (protocol) {
    case PictureProtocol::kSixels:
      return CHAFA_PIXEL_MODE_SIXELS;
    case PictureProtocol::kKitty:
      return CHAFA_PIXEL_MODE_KITTY;
    default:
      return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

// Block elements, box lines and the blank: shapes every terminal font has,
// without the wide symbols and without the inverted ones, which need reverse
// video to look right.
ChafaSymbolMap* MosaicSymbols() {
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(
      symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                            CHAFA_SYMBOL_TAG_SPACE));
  chafa_symbol_map_remove_by_tags(
      symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_INVERTED));
  return symbols;
}

// Chafa ends each row with a line feed; the rows are placed one by one.
std::string PlacedRows(std::string_view printed, const PictureFrame& frame) {
  std::string out;
  int row = frame.top + 1;
  const std::string column = std::to_string(frame.left + 1);
  while (!printed.empty() && row <= frame.top + frame.rows) {
    size_t end = printed.find('\n');
    out += "\x1b[" + std::to_string(row++) + ";" + column + "H";
    out += printed.substr(0, end);
    printed = end == std::string_view::npos ? std::string_view() : printed.substr(end + 1);
  }
  return out;
}

std::vector<uint8_t> Rgba(const PictureFrame& frame) {
  std::vector<uint8_t> rgba;
  rgba.reserve(frame.pixels.size() * 4);
  for (uint8_t index : frame.pixels) {
    size_t at = static_cast<size_t>(index) * 3;
    if (at + 2 < frame.palette.size()) {
      rgba.insert(rgba.end(),
                  {frame.palette[at], frame.palette[at + 1], frame.palette[at + 2], 0xFF});
    } else {
      rgba.insert(rgba.end(), {0, 0, 0, 0xFF});
    }
  }
  return rgba;
}

}  // namespace

std::string RenderPicture(const PictureTerminal& terminal, const PictureFrame& frame) {
  if (terminal.protocol == PictureProtocol::kNone || frame.width <= 0 || frame.height <= 0 ||
      frame.rows <= 0 || frame.columns <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
    return "";
  }
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, frame.columns, frame.rows);
  chafa_canvas_config_set_cell_geometry(config, terminal.cellWidth, terminal.cellHeight);
  chafa_canvas_config_set_pixel_mode(config, PixelMode(terminal.protocol));
  chafa_canvas_config_set_work_factor(config, 1.0f);
  if (terminal.protocol == PictureProtocol::kSymbols) {
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_256);
    ChafaSymbolMap* symbols = MosaicSymbols();
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
  } else {
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  std::vector<uint8_t> rgba = Rgba(frame);
  int height = frame.height;
  if (terminal.protocol == PictureProtocol::kSixels && frame.top + frame.rows >= terminal.rows) {
    // xterm leaves out the last band (six pixel rows) of sixels that reach
    // the bottom row, so the frame gets a background margin that high.
    int margin = (kSixelBand * height + frame.rows * terminal.cellHeight - 1) /
                 (frame.rows * terminal.cellHeight);
    rgba.resize(rgba.size() + static_cast<size_t>(margin) * frame.width * 4, 0);
    height += margin;
  }
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), frame.width,
                               height, frame.width * 4);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(canvas, info);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  return terminal.protocol == PictureProtocol::kSymbols ? PlacedRows(bytes, frame) : bytes;
}
