// Text: the two linked Hershey stroke fonts and the 8 x 8 bitmap font, with
// size, direction and justification.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/graphics/embedded_fonts.h"
#include "platform/graphics/graphics_state.h"
#include "platform/graphics/plane_math.h"
#include "platform/graphics/rom_font.h"

const GraphFont kTriplexFont{kFontTriplex, kTriplexStrokes, kTriplexStrokesBytes, 4};
const GraphFont kSmallFont{kFontSmall, kSimplexStrokes, kSimplexStrokesBytes, 10};

namespace {

constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 96;
// Design units of the Hershey Roman fonts: capitals stand on y = 9 and reach
// up to y = -12.
constexpr int kBaseline = 9;
constexpr int kCapHeight = 21;
constexpr int kPenUp = -128;

struct Glyph {
  int left = 0;
  int right = 0;
  uint32_t first = 0;  // its points in the table's, x == kPenUp between strokes
  uint32_t count = 0;
};

// A font's glyphs with all their points in one array, so that reading a font
// makes two allocations, not one for each glyph as its points come. A
// coordinate is a character's distance from 'R' (or kPenUp): a byte holds it.
struct GlyphTable {
  std::vector<Glyph> glyphs;
  std::vector<std::pair<int8_t, int8_t>> points;
};

// A record whose pairs run past the end of its line continues on the next.
GlyphTable ParseStrokes(const unsigned char* text, size_t bytes) {
  GlyphTable table;
  table.glyphs.reserve(kGlyphCount);
  table.points.reserve(bytes / 2);  // two bytes a point at most
  size_t i = 0;
  auto skipLineEnds = [&] {
    while (i < bytes && (text[i] == '\n' || text[i] == '\r')) {
      ++i;
    }
  };
  auto next = [&]() -> int {
    skipLineEnds();
    return i < bytes ? text[i++] : 'R';
  };
  while (table.glyphs.size() < kGlyphCount) {
    skipLineEnds();
    if (i + 8 > bytes) {
      break;
    }
    int pairs = 0;
    for (size_t k = i + 5; k < i + 8; ++k) {
      pairs = text[k] == ' ' ? pairs : pairs * 10 + (text[k] - '0');
    }
    i += 8;
    Glyph g;
    g.left = next() - 'R';
    g.right = next() - 'R';
    g.first = static_cast<uint32_t>(table.points.size());
    for (int p = 1; p < pairs; ++p) {
      int x = next();
      int y = next();
      table.points.emplace_back(static_cast<int8_t>(x == ' ' ? kPenUp : x - 'R'),
                                static_cast<int8_t>(y - 'R'));
    }
    g.count = static_cast<uint32_t>(table.points.size()) - g.first;
    while (i < bytes && text[i] != '\n') {
      ++i;
    }
    table.glyphs.push_back(g);
  }
  table.glyphs.resize(kGlyphCount);
  return table;
}

const GlyphTable& Glyphs(const GraphFont& font) {
  static GlyphTable tables[3];
  GlyphTable& t = tables[font.number];
  if (t.glyphs.empty()) {
    t = ParseStrokes(font.strokes, font.strokeBytes);
  }
  return t;
}

const Glyph* GlyphOf(const GlyphTable& table, char c) {
  int code = static_cast<unsigned char>(c);
  return code >= kFirstGlyph && code < kFirstGlyph + kGlyphCount ? &table.glyphs[code - kFirstGlyph]
                                                                 : nullptr;
}

const GraphFont* StrokedFont() {
  return graph.font == kFontDefault ? nullptr : graph.fonts[graph.font];
}

double Scale(const GraphFont& font) {
  return static_cast<double>(graph.textSize) / font.sizeForOnePixelPerUnit;
}

int WidthUnits(const GraphFont& font, std::string_view text) {
  int units = 0;
  const GlyphTable& table = Glyphs(font);
  for (char c : text) {
    if (const Glyph* g = GlyphOf(table, c)) {
      units += g->right - g->left;
    }
  }
  return units;
}

double WidthPixels(std::string_view text) {
  const GraphFont* font = StrokedFont();
  return font ? WidthUnits(*font, text) * Scale(*font) : 8.0 * graph.textSize * text.size();
}

// How far the top of the capitals (or of the bitmap cell) lies above the line
// the text stands on.
double AscentPixels() {
  const GraphFont* font = StrokedFont();
  return font ? kCapHeight * Scale(*font) : 8.0 * graph.textSize - 1;
}

// Text is laid out along its direction ("along", growing with the text) and
// across it ("across", growing downwards from the line the text stands on),
// from the justified origin; a text turned upwards maps along to -y and
// across to +x.
struct Placement {
  int x;
  int y;
  double along0;
  double across0;
  std::pair<int, int> pixel(double along, double across) const {
    int a = static_cast<int>(RoundToNearest(along0 + along));
    int c = static_cast<int>(RoundToNearest(across0 + across));
    return graph.textDirection == kTextHorizontal ? std::pair{x + a, y + c}
                                                  : std::pair{x + c, y - a};
  }
};

Placement Place(int x, int y, std::string_view text) {
  constexpr double kAlongShare[] = {0.0, 0.5, 1.0};   // left, centre, right
  constexpr double kAcrossShare[] = {0.0, 0.5, 1.0};  // bottom, centre, top
  return Placement{x, y, -WidthPixels(text) * kAlongShare[graph.justifyHorizontal],
                   AscentPixels() * kAcrossShare[graph.justifyVertical]};
}

void DrawStroked(const GraphFont& font, const Placement& at, std::string_view text) {
  double scale = Scale(font);
  double pen = 0;
  const GlyphTable& table = Glyphs(font);
  for (char c : text) {
    const Glyph* g = GlyphOf(table, c);
    if (g == nullptr) {
      continue;
    }
    bool down = false;
    std::pair<int, int> last;
    for (uint32_t k = g->first; k < g->first + g->count; ++k) {
      auto [px, py] = table.points[k];
      if (px == kPenUp) {
        down = false;
        continue;
      }
      auto p = at.pixel(pen + (px - g->left) * scale, (py - kBaseline) * scale);
      if (down) {
        GraphPlainLine(last.first, last.second, p.first, p.second);
      }
      last = p;
      down = true;
    }
    pen += (g->right - g->left) * scale;
  }
}

void DrawBitmap(const Placement& at, std::string_view text) {
  const int size = graph.textSize;
  const uint8_t value = GraphColourValue(graph.colour);
  const uint8_t* table = BiosRomFont8x8();
  for (size_t k = 0; k < text.size(); ++k) {
    int code = static_cast<unsigned char>(text[k]);
    if (code >= kRomFontCodes) {
      continue;
    }
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if (!(table[code * 8 + row] & (0x80 >> bit))) {
          continue;
        }
        for (int j = 0; j < size * size; ++j) {
          auto [px, py] = at.pixel(static_cast<double>((8 * k + bit) * size + j % size),
                                   static_cast<double>((row - 8) * size + 1 + j / size));
          GraphPlot(px, py, value);
        }
      }
    }
  }
}

}  // namespace

void GraphSetTextStyle(int font, int direction, int size) {
  bool known = font == kFontDefault ||
               (font > 0 && font < static_cast<int>(graph.fonts.size()) && graph.fonts[font]);
  if (!known) {
    graph.result = kGraphFontNotFound;
    return;
  }
  if (direction != kTextHorizontal && direction != kTextVertical) {
    graph.result = kGraphError;
    return;
  }
  graph.font = font;
  graph.textDirection = direction;
  graph.textSize = std::max(size, 1);
}

int GraphTextWidth(std::string_view text) {
  return static_cast<int>(RoundToNearest(WidthPixels(text)));
}

int GraphTextHeight(std::string_view /*text*/) {
  const GraphFont* font = StrokedFont();
  return font ? static_cast<int>(RoundToNearest(kCapHeight * Scale(*font))) : 8 * graph.textSize;
}

void GraphTextAt(int x, int y, std::string_view text) {
  GraphRequireRunning();
  Placement at = Place(x, y, text);
  if (const GraphFont* font = StrokedFont()) {
    DrawStroked(*font, at, text);
  } else {
    DrawBitmap(at, text);
  }
  GraphShowOnTextScreen();
}
