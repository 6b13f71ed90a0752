/*
 * Draws the title on graphics that are already running. The frame size is read back from them and
 * turned into lengths by percentages, which place the logo and most of the text. The text sizes
 * depend on title.driver, so prepareTitle must have run first.
 */
#include "title/graphic_title.h"

#include "library/support/text.h"
#include "platform/graphics/graphics.h"
#include "title/title.h"

namespace {

constexpr int kWhite = 15;
constexpr int kBlack = 0;
constexpr std::string_view kMakerName[] = {"Quillmoor", "Softworks"};
constexpr std::string_view kMakerAddress[] = {"12 Tannery Walk", "Brackenfold, Eastmere",
                                              "Telephone (555) 014-2290"};

// percent / 100 of whole, rounded to the nearest integer, halves away from 0.
int share(int percent, int whole) {
  // Adding half the divisor before dividing does the rounding: share(4, 720) is (5760 + 100) / 200
  // = 29, for 28.8.
  return (percent * whole * 2 + 100) / 200;
}

struct Layout {
  int logoHeight, logoWidth, headX, logoTop, headRing, stripeX, stripeWidth, bodyDrop, innerRadius,
      bodyX, bodyRadius, textX;
};

Layout layoutFor(int w, int h) {
  Layout l{};
  l.logoHeight = share(46, h);
  l.logoWidth = share(22, w);
  l.headX = share(6, w);
  l.logoTop = share(4, w);
  l.headRing = share(5, w);
  l.stripeX = share(17, w);
  l.stripeWidth = share(3, w);
  l.bodyDrop = share(32, h);
  l.innerRadius = share(6, w);
  l.bodyX = share(10, w);
  l.bodyRadius = share(8, w);
  // The middle of the space right of the logo: (320 - 70) / 2 + 70 = 195.
  l.textX = (w - l.logoWidth) / 2 + l.logoWidth;
  return l;
}

void drawLogo(const Layout& l) {
  const int top = l.logoTop;
  GraphRectangle(0, top, l.logoWidth, top + l.logoHeight);
  GraphSetColour(kBlack);
  // Opens the frame's top edge around the head, columns 3 to 35 at 320 x 200. The head's fill
  // starts on this row and is bounded by white, so a white edge here would stop it.
  GraphLine(l.headX - l.headRing, top, l.headX + l.headRing, top);
  GraphSetColour(kWhite);
  GraphCircle(l.headX, top, top);
  GraphFloodFill(l.headX, top, kWhite);
  GraphCircle(l.stripeX - l.innerRadius, top + l.bodyDrop, l.innerRadius);
  GraphFloodFill(l.stripeX - l.innerRadius, top + l.bodyDrop, kWhite);
  GraphArc(l.headX, top, 180, 360, l.headRing);
  GraphSetColour(kWhite);
  GraphCircle(l.bodyX, top + l.bodyDrop, l.bodyRadius);
  // The seed is two columns left of the ring, at 4, 64 for 320 x 200, so the logo around the ring
  // turns white and the ring's inside stays dark.
  GraphFloodFill(l.bodyX - l.bodyRadius - 2, l.bodyDrop, kWhite);
  GraphSetColour(kBlack);
  GraphSetFillStyle(kFillSolid, kBlack);
  GraphBar(l.stripeX, top, l.stripeX + l.stripeWidth, top + l.logoHeight);
}

}  // namespace

void drawGraphicTitle(std::string_view version, std::string_view year) {
  const int w = GraphMaxX() + 1;
  const int h = GraphMaxY() + 1;
  const Layout l = layoutFor(w, h);
  const bool cga = title.driver == kGraphCga;
  auto size = [cga](int onCga, int otherwise) { return cga ? onCga : otherwise; };

  // The cells are worked out once, from the whole title.
  GraphHoldTextScreen();
  GraphClear();
  GraphSetColour(kWhite);
  GraphSetBackground(kBlack);
  GraphSetFillStyle(kFillSolid, kWhite);
  GraphSetLineStyle(kLineSolid, 0, 1);

  GraphSetTextStyle(kFontTriplex, kTextHorizontal, size(3, 6));
  GraphSetTextJustify(kJustifyCentre, kJustifyTop);
  GraphTextAt(l.textX, 0, kMakerName[0]);
  GraphTextAt(l.textX, l.logoHeight / 3, kMakerName[1]);

  GraphSetTextStyle(kFontSmall, kTextHorizontal, size(4, 8));
  for (int i = 0; i < 3; ++i) {
    GraphTextAt(l.textX, (6 + i) * h / 17, kMakerAddress[i]);
  }

  GraphSetTextJustify(kJustifyCentre, kJustifyBottom);
  GraphSetTextStyle(kFontTriplex, kTextHorizontal, size(8, 16));
  GraphTextAt(w / 2, 9 * h / 10, kProductName);

  GraphSetTextJustify(kJustifyLeft, kJustifyBottom);
  GraphSetTextStyle(kFontSmall, kTextHorizontal, size(4, 6));
  GraphTextAt(1, h - 2, (LongText("Version ") + version + "   " + year).view());

  // Comes after the texts because it leaves black as the drawing and fill colour, and black text
  // would not show.
  drawLogo(l);
  GraphReleaseTextScreen();
}
