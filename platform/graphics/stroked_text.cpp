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

constexpr size_t kNoRecord = SIZE_MAX;

// A font's glyphs, each read from its record the first time it is drawn or
// measured (a title uses a fifth of them), their points in one array. A
// coordinate is a character's distance from 'R' (or kPenUp): a byte holds it.
struct GlyphTable {
  const unsigned char* strokes = nullptr;    // the font text indexed, nullptr before
  std::array<size_t, kGlyphCount> record{};  // where each record starts, or kNoRecord
  std::array<bool, kGlyphCount> read{};
  std::array<Glyph, kGlyphCount> glyphs{};
  std::vector<std::pair<int8_t, int8_t>> points;
};

bool IsLineEnd(unsigned char c) {
  return c == '\n' || c == '\r';
}

// The pairs of a record, its left and right edge included, from columns 5
// to 7 of its header.
int PairsAt(const unsigned char* text, size_t at) {
  int pairs = 0;
  for (size_t k = at + 5; k < at + 8; ++k) {
    pairs = text[k] == ' ' ? pairs : pairs * 10 + (text[k] - '0');
  }
  return pairs;
}

// Just past the `count` characters from `at` that are no line ends: a
// record's pairs may run on to the next line, though in the linked fonts
// none does, so one look for a line end among them mostly settles it.
size_t PastCharacters(const unsigned char* text, size_t bytes, size_t at, size_t count) {
  if (at + count <= bytes && std::memchr(text + at, '\n', count) == nullptr &&
      std::memchr(text + at, '\r', count) == nullptr) {
    return at + count;
  }
  for (; count > 0 && at < bytes; ++at) {
    count -= IsLineEnd(text[at]) ? 0 : 1;
  }
  return at;
}

// Where each record starts: after the line ends before it; after its eight
// columns of header and two characters a pair, the rest of its last line
// is no part of any record.
void IndexRecords(const GraphFont& font, GlyphTable& table) {
  const unsigned char* text = font.strokes;
  const size_t bytes = font.strokeBytes;
  table.record.fill(kNoRecord);
  size_t i = 0;
  for (int k = 0; k < kGlyphCount; ++k) {
    while (i < bytes && IsLineEnd(text[i])) {
      ++i;
    }
    if (i + 8 > bytes) {
      break;
    }
    table.record[k] = i;
    i = PastCharacters(text, bytes, i + 8, 2 * static_cast<size_t>(std::max(PairsAt(text, i), 1)));
    const auto* lineEnd = static_cast<const unsigned char*>(std::memchr(text + i, '\n', bytes - i));
    i = lineEnd == nullptr ? bytes : static_cast<size_t>(lineEnd - text);
  }
  table.strokes = font.strokes;
}

// Reads glyph k from its record; a record cut short by the font's end reads
// as 'R' (0) from there on.
void ReadGlyph(const GraphFont& font, GlyphTable& table, int k) {
  table.read[k] = true;
  const size_t at = table.record[k];
  if (at == kNoRecord) {
    return;
  }
  const unsigned char* text = font.strokes;
  const size_t bytes = font.strokeBytes;
  size_t i = at + 8;
  auto next = [&]() -> int {
    while (i < bytes && IsLineEnd(text[i])) {
      ++i;
    }
    return i < bytes ? text[i++] : 'R';
  };
  const int pairs = PairsAt(text, at);
  Glyph& g = table.glyphs[k];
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
}

// The table of the font registered under its number; another font
// registered there later gets a table of its own.
GlyphTable& Glyphs(const GraphFont& font) {
  static GlyphTable tables[3];
  GlyphTable& t = tables[font.number];
  if (t.strokes != font.strokes) {
    t = GlyphTable{};
    IndexRecords(font, t);
  }
  return t;
}

const Glyph* GlyphOf(const GraphFont& font, GlyphTable& table, char c) {
  int code = static_cast<unsigned char>(c);
  if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphCount) {
    return nullptr;
  }
  const int k = code - kFirstGlyph;
  if (!table.read[k]) {
    ReadGlyph(font, table, k);
  }
  return &table.glyphs[k];
}

const GraphFont* StrokedFont() {
  return graph.font == kFontDefault ? nullptr : graph.fonts[graph.font];
}

double Scale(const GraphFont& font) {
  return static_cast<double>(graph.textSize) / font.sizeForOnePixelPerUnit;
}

int WidthUnits(const GraphFont& font, std::string_view text) {
  int units = 0;
  GlyphTable& table = Glyphs(font);
  for (char c : text) {
    if (const Glyph* g = GlyphOf(font, table, c)) {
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
  GlyphTable& table = Glyphs(font);
  for (char c : text) {
    const Glyph* g = GlyphOf(font, table, c);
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
