// The frame buffer through libchafa, as a picture for the terminal.
#include <chafa.h>

#include <string>
#include <vector>

#include "platform/console/video_memory.h"
#include "platform/graphics/graph_picture.h"
#include "platform/graphics/graphics_state.h"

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

// Chafa ends each row with a line feed; the screen is placed row by row.
std::string PlacedRows(std::string_view printed) {
  std::string out;
  int row = 1;
  while (!printed.empty() && row <= kScreenRows) {
    size_t end = printed.find('\n');
    out += "\x1b[" + std::to_string(row++) + ";1H";
    out += printed.substr(0, end);
    printed = end == std::string_view::npos ? std::string_view() : printed.substr(end + 1);
  }
  return out;
}

}  // namespace

std::string GraphFramePicture(const PictureTerminal& terminal) {
  if (!graph.running) {
    return "";
  }
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, kScreenColumns, kScreenRows);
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
  std::vector<uint8_t> rgba = GraphFrameRgba();
  int height = graph.mode->height;
  if (terminal.protocol == PictureProtocol::kSixels) {
    // xterm leaves out the last band (six pixel rows) of sixels that reach
    // the bottom row, so the frame gets a background margin that high.
    int margin = (kSixelBand * height + kScreenRows * terminal.cellHeight - 1) /
                 (kScreenRows * terminal.cellHeight);
    rgba.resize(rgba.size() + static_cast<size_t>(margin) * graph.mode->width * 4, 0);
    height += margin;
  }
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                               graph.mode->width, height, graph.mode->width * 4);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(canvas, info);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  return terminal.protocol == PictureProtocol::kSymbols ? PlacedRows(bytes) : bytes;
}
