// A picture's frame as sixels or a kitty image, through libchafa.
#include <chafa.h>
#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/console/console_host.h"
#include "platform/console/picture.h"
#include "platform/console/video_memory.h"

namespace {

// The library is loaded when the first picture is drawn: a program that
// never shows one (most starts of most programs) does not pay for it and
// its dependencies. Without it the cells alone show.
#define ZARN_CHAFA_CALLS(X)                                                 \
  X(canvas_config_new, chafa_canvas_config_new)                             \
  X(canvas_config_set_geometry, chafa_canvas_config_set_geometry)           \
  X(canvas_config_set_cell_geometry, chafa_canvas_config_set_cell_geometry) \
  X(canvas_config_set_pixel_mode, chafa_canvas_config_set_pixel_mode)       \
  X(canvas_config_set_work_factor, chafa_canvas_config_set_work_factor)     \
  X(canvas_config_set_canvas_mode, chafa_canvas_config_set_canvas_mode)     \
  X(canvas_config_unref, chafa_canvas_config_unref)                         \
  X(canvas_new, chafa_canvas_new)                                           \
  X(canvas_unref, chafa_canvas_unref)                                       \
  X(canvas_draw_all_pixels, chafa_canvas_draw_all_pixels)                   \
  X(term_db_get_default, chafa_term_db_get_default)                         \
  X(term_db_get_fallback_info, chafa_term_db_get_fallback_info)             \
  X(canvas_print, chafa_canvas_print)                                       \
  X(term_info_unref, chafa_term_info_unref)                                 \
  X(string_free, g_string_free)                                             \
  X(set_n_threads, chafa_set_n_threads)

struct ChafaCalls {
#define ZARN_CHAFA_FIELD(field, name) decltype(&name) field = nullptr;
  ZARN_CHAFA_CALLS(ZARN_CHAFA_FIELD)
#undef ZARN_CHAFA_FIELD
  bool loaded = false;
};

ChafaCalls chafa;

// Chafa would start a thread per processor for each step of a render,
// fifteen here twice over, for 700 KB more at the peak. The picture comes
// after the cells, which show the screen meanwhile, so two threads draw it
// soon enough.
constexpr int kRenderThreads = 2;

bool LoadChafa() {
  static bool tried = false;
  if (!tried) {
    tried = true;
    void* library = dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      return false;
    }
    bool all = true;
#define ZARN_CHAFA_LOAD(field, name)                                      \
  chafa.field = reinterpret_cast<decltype(&name)>(dlsym(library, #name)); \
  all = all && chafa.field != nullptr;
    ZARN_CHAFA_CALLS(ZARN_CHAFA_LOAD)
#undef ZARN_CHAFA_LOAD
    chafa.loaded = all;
    if (all) {
      chafa.set_n_threads(kRenderThreads);
    }
  }
  return chafa.loaded;
}

constexpr int kSixelBand = 6;

ChafaPixelMode PixelMode(PictureProtocol protocol) {
  return protocol == PictureProtocol::kKitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS;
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

std::string EncodePixels(const PictureTerminal& terminal, const PictureFrame& frame) {
  if (!LoadChafa()) {
    return "";
  }
  ChafaCanvasConfig* config = chafa.canvas_config_new();
  chafa.canvas_config_set_geometry(config, frame.columns, frame.rows);
  chafa.canvas_config_set_cell_geometry(config, terminal.cellWidth, terminal.cellHeight);
  chafa.canvas_config_set_pixel_mode(config, PixelMode(terminal.protocol));
  chafa.canvas_config_set_work_factor(config, 1.0f);
  chafa.canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  ChafaCanvas* canvas = chafa.canvas_new(config);
  chafa.canvas_config_unref(config);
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
  chafa.canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), frame.width,
                               height, frame.width * 4);
  ChafaTermInfo* info = chafa.term_db_get_fallback_info(chafa.term_db_get_default());
  GString* printed = chafa.canvas_print(canvas, info);
  std::string bytes(printed->str, printed->len);
  chafa.string_free(printed, TRUE);
  chafa.term_info_unref(info);
  chafa.canvas_unref(canvas);
  return bytes;
}

}  // namespace

void ConsoleEnablePixelPictures() {
  consolePixelEncoder = EncodePixels;
}
