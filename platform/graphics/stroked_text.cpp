// Text: the two linked Hershey stroke fonts and the 8 x 8 bitmap font, with
// size, direction and justification.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// A coordinate is a character's distance from 'R' (or kPenUp): a byte holds it.
using Point = std::pair<int8_t, int8_t>;

constexpr bool IsLineEnd(unsigned char c) {
  return c == '\n' || c == '\r';
}

// The pairs of a record, its left and right edge included, from columns 5
// to 7 of its header.
constexpr int PairsAt(const unsigned char* text, size_t at) {
  int pairs = 0;
  for (size_t k = at + 5; k < at + 8; ++k) {
    pairs = text[k] == ' ' ? pairs : pairs * 10 + (text[k] - '0');
  }
  return pairs;
}

// Just past the `count` characters from `at` that are no line ends: a
// record's pairs may run on to the next line.
constexpr size_t PastCharacters(const unsigned char* text, size_t bytes, size_t at, size_t count) {
  for (; count > 0 && at < bytes; ++at) {
    count -= IsLineEnd(text[at]) ? 0 : 1;
  }
  return at;
}

// Reads a font's text record after record, for the glyphs 32..127 in order:
// sink.glyph(k, left, right) opens glyph k and sink.point(x, y) adds a point
// to it. A record starts after the line ends before it; after its eight
// columns of header and two characters a pair, the rest of its last line is
// no part of any record. A record cut short by the font's end reads as 'R'
// (0) from there on; glyphs past the last record are left to the sink.
template <typename Sink>
constexpr void ReadRecords(const unsigned char* text, size_t bytes, Sink& sink) {
  size_t i = 0;
  for (int k = 0; k < kGlyphCount; ++k) {
    while (i < bytes && IsLineEnd(text[i])) {
      ++i;
    }
    if (i + 8 > bytes) {
      return;
    }
    const int pairs = PairsAt(text, i);
    size_t at = i + 8;
    auto next = [&]() -> int {
      while (at < bytes && IsLineEnd(text[at])) {
        ++at;
      }
      return at < bytes ? text[at++] : 'R';
    };
    const int left = next() - 'R';
    const int right = next() - 'R';
    sink.glyph(k, left, right);
    for (int p = 1; p < pairs; ++p) {
      const int x = next();
      const int y = next();
      sink.point(static_cast<int8_t>(x == ' ' ? kPenUp : x - 'R'), static_cast<int8_t>(y - 'R'));
    }
    i = PastCharacters(text, bytes, i + 8, 2 * static_cast<size_t>(std::max(pairs, 1)));
    while (i < bytes && text[i] != '\n') {
      ++i;
    }
  }
}

// A font's glyphs, their points in one array.
struct GlyphTable {
  const Glyph* glyphs;
  const Point* points;
};

// The points of a font's records, counted.
struct PointCount {
  size_t points = 0;
  constexpr void glyph(int, int, int) {}
  constexpr void point(int8_t, int8_t) { ++points; }
};

constexpr size_t CountPoints(const unsigned char* text, size_t bytes) {
  PointCount count;
  ReadRecords(text, bytes, count);
  return count.points;
}

// The glyphs of a linked font, read while compiling: a start reads nothing.
template <size_t kPoints>
struct LinkedGlyphs {
  std::array<Glyph, kGlyphCount> glyphs{};
  std::array<Point, kPoints> points{};
  size_t used = 0;
  int open = -1;
  constexpr void glyph(int k, int left, int right) {
    close();
    glyphs[k].left = left;
    glyphs[k].right = right;
    glyphs[k].first = static_cast<uint32_t>(used);
    open = k;
  }
  constexpr void point(int8_t x, int8_t y) { points[used++] = Point{x, y}; }
  constexpr void close() {
    if (open >= 0) {
      glyphs[open].count = static_cast<uint32_t>(used) - glyphs[open].first;
    }
  }
};

template <size_t kPoints>
constexpr LinkedGlyphs<kPoints> ReadLinked(const unsigned char* text, size_t bytes) {
  LinkedGlyphs<kPoints> table;
  ReadRecords(text, bytes, table);
  table.close();
  return table;
}

constexpr auto kTriplexGlyphs = ReadLinked<CountPoints(kTriplexStrokes, kTriplexStrokesBytes)>(
    kTriplexStrokes, kTriplexStrokesBytes);
constexpr auto kSimplexGlyphs = ReadLinked<CountPoints(kSimplexStrokes, kSimplexStrokesBytes)>(
    kSimplexStrokes, kSimplexStrokesBytes);

// The glyphs of a font registered from another text, read whole the first
// time it is drawn or measured.
struct ReadGlyphs {
  const unsigned char* strokes = nullptr;  // the text read, nullptr before
  std::array<Glyph, kGlyphCount> glyphs{};
  std::vector<Point> points;
  int open = -1;
  void glyph(int k, int left, int right) {
    close();
    glyphs[k] = Glyph{left, right, static_cast<uint32_t>(points.size()), 0};
    open = k;
  }
  void point(int8_t x, int8_t y) { points.emplace_back(x, y); }
  void close() {
    if (open >= 0) {
      glyphs[open].count = static_cast<uint32_t>(points.size()) - glyphs[open].first;
    }
  }
};

GlyphTable Glyphs(const GraphFont& font) {
  if (font.strokes == kTriplexStrokes) {
    return {kTriplexGlyphs.glyphs.data(), kTriplexGlyphs.points.data()};
  }
  if (font.strokes == kSimplexStrokes) {
    return {kSimplexGlyphs.glyphs.data(), kSimplexGlyphs.points.data()};
  }
  // Another font registered under the number later gets a table of its own.
  static ReadGlyphs tables[3];
  ReadGlyphs& t = tables[font.number];
  if (t.strokes != font.strokes) {
    t = ReadGlyphs{};
    ReadRecords(font.strokes, font.strokeBytes, t);
    t.close();
    t.strokes = font.strokes;
  }
  return {t.glyphs.data(), t.points.data()};
}

const Glyph* GlyphOf(const GlyphTable& table, char c) {
  int code = static_cast<unsigned char>(c);
  if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphCount) {
    return nullptr;
  }
  return &table.glyphs[code - kFirstGlyph];
}

const GraphFont* StrokedFont() {
  return graph.font == kFontDefault ? nullptr : graph.fonts[graph.font];
}

double Scale(const GraphFont& font) {
  return static_cast<double>(graph.textSize) / font.sizeForOnePixelPerUnit;
}

int WidthUnits(const GraphFont& font, std::string_view text) {
  int units = 0;
  const GlyphTable table = Glyphs(font);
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
  const GlyphTable table = Glyphs(font);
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
