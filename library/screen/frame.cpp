// Box-drawing frames: the eight characters come from the style by table, then
// the outline is written with WriteAt in one attribute.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/screen/text_windows.h"

namespace {

// Corners in the order TL, TR, BR, BL; edges top, right, bottom, left. Edge i
// starts at corner i, so it follows from that corner's arm.
struct FrameChars {
  std::array<uint8_t, 4> corners;
  std::array<uint8_t, 4> edges;
};

// One rule serves one corner position. singleArms lists the box-drawing characters whose arm along
// that edge is a single line, twinArms those whose arm is double; a hit makes single or twin the
// edge character.
struct EdgeRule {
  uint8_t single;
  std::array<uint8_t, 8> singleArms;
  uint8_t twin;
  std::array<uint8_t, 8> twinArms;
};

// Row i follows the right arm of TL, the down arm of TR, the left arm of BR and the up arm of BL.
// 0xBB as TR has a double arm down, so the right edge becomes 0xBA, while 0xBF gives 0xB3.
constexpr std::array<EdgeRule, 4> kEdgeFromCorner = {{
    {0xC4,
     {0xDA, 0xC2, 0xC3, 0xC5, 0xD6, 0xD2, 0xC7, 0xD7},
     0xCD,
     {0xD5, 0xD1, 0xC6, 0xD8, 0xC9, 0xCB, 0xCC, 0xCE}},
    {0xB3,
     {0xC2, 0xBF, 0xC5, 0xB4, 0xD1, 0xB8, 0xD8, 0xB5},
     0xBA,
     {0xD2, 0xB7, 0xD7, 0xB6, 0xCB, 0xBB, 0xCE, 0xB9}},
    {0xC4,
     {0xC5, 0xB4, 0xC1, 0xD9, 0xD7, 0xB6, 0xD0, 0xBD},
     0xCD,
     {0xD8, 0xB5, 0xCF, 0xBE, 0xCE, 0xB9, 0xCA, 0xBC}},
    {0xB3,
     {0xC3, 0xC5, 0xC0, 0xC1, 0xC6, 0xD8, 0xD4, 0xCF},
     0xBA,
     {0xC7, 0xD7, 0xD3, 0xD0, 0xCC, 0xCE, 0xC8, 0xCA}},
}};

struct FrameSet {
  std::string_view pickedBy;
  FrameChars chars;
};

// No character stands in two pickedBy strings, so the order of the sets has no effect. The mixed
// sets are picked by their corners alone, since their edge characters already pick an all-single
// or all-double frame.
constexpr std::array<FrameSet, 4> kFrameSets = {{
    {"\xB3\xC4\xDA\xBF\xD9\xC0", {{0xDA, 0xBF, 0xD9, 0xC0}, {0xC4, 0xB3, 0xC4, 0xB3}}},
    {"\xD6\xB7\xD3\xBD", {{0xD6, 0xB7, 0xBD, 0xD3}, {0xC4, 0xBA, 0xC4, 0xBA}}},
    {"\xD5\xB8\xD4\xBE", {{0xD5, 0xB8, 0xBE, 0xD4}, {0xCD, 0xB3, 0xCD, 0xB3}}},
    {"\xBA\xCD\xC9\xBB\xC8\xBC", {{0xC9, 0xBB, 0xBC, 0xC8}, {0xCD, 0xBA, 0xCD, 0xBA}}},
}};

bool Holds(const std::array<uint8_t, 8>& arms, uint8_t c) {
  return std::find(arms.begin(), arms.end(), c) != arms.end();
}

// Reads style[0] to style[3], so the style must hold four characters; DrawFrame checks that first.
FrameChars FromCorners(std::string_view style) {
  FrameChars f{};
  for (size_t i = 0; i < 4; ++i) {
    uint8_t corner = static_cast<uint8_t>(style[i]);
    const EdgeRule& rule = kEdgeFromCorner[i];
    f.corners[i] = corner;
    f.edges[i] = Holds(rule.singleArms, corner) ? rule.single
                 : Holds(rule.twinArms, corner) ? rule.twin
                                                : ' ';
  }
  return f;
}

FrameChars FromFirstCharacter(char first) {
  for (const FrameSet& set : kFrameSets) {
    if (set.pickedBy.find(first) != std::string_view::npos)
      return set.chars;
  }
  uint8_t c = static_cast<uint8_t>(first);
  return FrameChars{{c, c, c, c}, {c, c, c, c}};
}

std::string Line(uint8_t left, uint8_t edge, uint8_t right, int inner) {
  std::string s(1, static_cast<char>(left));
  // The count converts to an unsigned size, so a negative inner has to become 0 here. With x1 ==
  // x2 inner is -1 and just the two ends are written.
  s.append(std::max(inner, 0), static_cast<char>(edge));
  s += static_cast<char>(right);
  return s;
}

}  // namespace

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view style, uint8_t attr,
               std::string_view title) {
  // Callers never pass an empty style; a blank frame is the harmless reading.
  FrameChars f =
      style.size() == 4 ? FromCorners(style) : FromFirstCharacter(style.empty() ? ' ' : style[0]);
  enum { kTL, kTR, kBR, kBL };
  enum { kTop, kRight, kBottom, kLeft };
  int inner = x2 - x1 - 1;
  WriteAt(x1, y1, attr, Line(f.corners[kTL], f.edges[kTop], f.corners[kTR], inner));
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    WriteAt(x1, r, attr, std::string(1, static_cast<char>(f.edges[kLeft])));
    WriteAt(x2, r, attr, std::string(1, static_cast<char>(f.edges[kRight])));
  }
  WriteAt(x1, y2, attr, Line(f.corners[kBL], f.edges[kBottom], f.corners[kBR], inner));
  // The title goes last because it overwrites the top edge. It is not clipped: a long one runs
  // over the right corner and beyond.
  WriteAt(x1 + 1, y1, attr, title);
}
