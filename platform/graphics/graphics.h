// The drawing library: a frame buffer in one mode of a linked adapter driver,
// drawn on with colours, line and fill styles, shapes and stroked text.
//
// Pixels are 0-based (0, 0) top left to (GraphMaxX(), GraphMaxY()); a pixel
// holds a colour value 0..GraphMaxColour(), and a colour number given to the
// library is taken modulo the mode's colour count, as the hardware takes the
// low bits (15 is the highest colour of every mode). Drawing outside the frame
// is clipped. Angles are degrees, counter-clockwise from the positive x axis.
// Circles and arcs are corrected for the mode's pixel aspect ratio: the radius
// is counted in x pixels, the vertical radius is scaled to look round.
//
// While graphics run, every drawing call shows the frame buffer on the text
// screen (80 x 50 half-cell "pixels" of code page 437 block characters in
// video memory), so the console presents it like any screen; where the
// terminal can do better, a picture of the frame (sixels, a kitty
// image or a symbol mosaic, see the console's picture.h) is drawn over those
// cells until GraphStop. With
// ZARN_GRAPHICS_PNG=path set, GraphStop also writes the frame as a PNG image.
//
// Errors are kept for GraphResult; a drawing call before a successful
// GraphStart ends the program with a report that graphics are not
// initialised. Drivers and fonts are linked in and registered; nothing is
// ever loaded from files.
#pragma once

#include <cstdint>
#include <string_view>

// Driver numbers.
constexpr int kGraphDetect = 0;
constexpr int kGraphCga = 1;
constexpr int kGraphMcga = 2;
constexpr int kGraphEga = 3;
constexpr int kGraphEga64 = 4;
constexpr int kGraphEgaMono = 5;
constexpr int kGraphHercules = 7;
constexpr int kGraphVga = 9;

// Results.
constexpr int kGraphOk = 0;
constexpr int kGraphNotInitialised = -1;
constexpr int kGraphNotDetected = -2;
constexpr int kGraphDriverNotFound = -3;
constexpr int kGraphFontNotFound = -8;
constexpr int kGraphInvalidMode = -10;
constexpr int kGraphError = -11;

// Fonts: 0 the 8 x 8 bitmap font (always there), 1 and 2 stroked.
constexpr int kFontDefault = 0;
constexpr int kFontTriplex = 1;
constexpr int kFontSmall = 2;
constexpr int kTextHorizontal = 0;
constexpr int kTextVertical = 1;  // turned a quarter left: the text runs upwards
// Justification: horizontal left / centre / right, vertical bottom / centre /
// top. Bottom puts the baseline on the point, top the top of the capitals.
constexpr int kJustifyLeft = 0;
constexpr int kJustifyCentre = 1;
constexpr int kJustifyRight = 2;
constexpr int kJustifyBottom = 0;
constexpr int kJustifyTop = 2;

constexpr int kFillEmpty = 0;  // the background colour
constexpr int kFillSolid = 1;
// Line styles; kLineUser takes the 16-bit pattern (bit 15 first). Thickness 1
// or 3. Styles apply to lines and rectangles; circles, arcs and text are
// drawn solid and one pixel thick.
constexpr int kLineSolid = 0;
constexpr int kLineDotted = 1;
constexpr int kLineCentre = 2;
constexpr int kLineDashed = 3;
constexpr int kLineUser = 4;

struct GraphDriver;
struct GraphFont;
// The linked drivers: CGA (modes 0-3: 320 x 200 in four colours, each with
// its palette; mode 4: 640 x 200 in two) and Hercules (mode 0: 720 x 348 in
// two colours).
extern const GraphDriver kCgaDriver;
extern const GraphDriver kHerculesDriver;
// The linked stroked fonts.
extern const GraphFont kTriplexFont;
extern const GraphFont kSmallFont;

// The adapter that detection reports. kAuto takes the setting ZARN_ADAPTER
// (cga, mcga, ega, ega64, egamono, hercules, vga or mono); without it, or
// with any other value, a terminal counts as a CGA-class adapter. kMono is a
// text-only monochrome adapter: detection finds no graphics there.
enum class GraphAdapter : uint8_t {
  kAuto,
  kCga,
  kMcga,
  kEga,
  kEga64,
  kEgaMono,
  kHercules,
  kVga,
  kMono
};
void GraphSetAdapter(GraphAdapter adapter);

// Both return the driver's or font's number, or a negative result.
int GraphRegisterDriver(const GraphDriver& driver);
int GraphRegisterFont(const GraphFont& font);
// The adapter's driver and its best mode; kGraphNotDetected when none.
void GraphDetect(int* driver, int* mode);
// Starts graphics with a registered driver (kGraphDetect: the detected one)
// in the given mode: saves the BIOS video mode, switches to the mode's own,
// clears the frame and resets every style. A driver that is not registered
// is looked for in driverDirectory, where it is never found.
void GraphStart(int driver, int mode, std::string_view driverDirectory);
// Writes the PNG when asked for and restores the BIOS video mode saved by
// GraphStart. Nothing when graphics are not running.
void GraphStop();
// The result of the last call that failed since the previous query, then
// kGraphOk again.
int GraphResult();

int GraphMaxX();  // -1 while graphics are not running
int GraphMaxY();
int GraphMaxColour();
// The colour value of a pixel; 0 outside the frame or while not running.
int GraphGetPixel(int x, int y);

void GraphSetColour(int colour);
// The colour shown for colour value 0 (a PC colour number 0-15).
void GraphSetBackground(int colour);
void GraphSetFillStyle(int pattern, int colour);
void GraphSetLineStyle(int style, uint16_t pattern, int thickness);
// Sizes count from 1; the stroked fonts' size 4 (triplex) and 10 (small)
// draw one unit of the font's design per pixel.
void GraphSetTextStyle(int font, int direction, int size);
void GraphSetTextJustify(int horizontal, int vertical);
int GraphTextWidth(std::string_view text);
int GraphTextHeight(std::string_view text);

void GraphClear();
void GraphTextAt(int x, int y, std::string_view text);
void GraphLine(int x1, int y1, int x2, int y2);
void GraphRectangle(int x1, int y1, int x2, int y2);
void GraphCircle(int x, int y, int radius);
void GraphArc(int x, int y, int startAngle, int endAngle, int radius);
// Fills, with the fill style, the area around (x, y) that pixels of the
// border colour enclose (neighbours across edges, not corners).
void GraphFloodFill(int x, int y, int border);
// A filled rectangle in the fill style, without outline.
void GraphBar(int x1, int y1, int x2, int y2);

// Holds the text screen back while a picture is drawn in many calls: until
// GraphReleaseTextScreen, drawing calls leave the cells as they are; the
// release works out each cell over what they changed once, where each call
// would work out again the cells it shares with the calls before it. The
// console shows the screen only when the program waits, so a hold over calls
// made one after another changes nothing that is seen. GraphStart ends a hold.
void GraphHoldTextScreen();
void GraphReleaseTextScreen();

// Writes the frame as a PNG image in the colours the text screen shows;
// false when graphics are not running or the file cannot be written.
bool GraphWritePng(std::string_view path);
