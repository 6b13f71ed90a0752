/*
 * Chooses and runs the title. prepareTitle stores the driver and mode in the shared title state,
 * and showTitle and the graphic drawing read them from there, so it has to be called first. Both
 * ways through showTitle draw, wait for a key and then clear up.
 */
#include "title/title.h"

#include "library/screen/text_windows.h"
#include "platform/console/crt.h"
#include "platform/graphics/graphics.h"
#include "title/graphic_title.h"
#include "title/text_title.h"

TitleState title;

namespace {

constexpr uint8_t kMonochromeTextMode = 7;
// The adapters whose best mode is replaced by the 320 x 200 four-colour mode.
constexpr int kCgaClass[] = {kGraphCga, kGraphMcga, kGraphEga, kGraphEga64, kGraphEgaMono};
constexpr int kCgaFourColours = 2;
constexpr int kHerculesMode = 0;

}  // namespace

bool prepareTitle(const std::vector<std::string>& arguments) {
  GraphRegisterDriver(kCgaDriver);
  GraphRegisterDriver(kHerculesDriver);
  GraphRegisterFont(kSmallFont);
  GraphRegisterFont(kTriplexFont);
  GraphDetect(&title.driver, &title.mode);
  for (int driver : kCgaClass) {
    if (title.driver == driver) {
      title.driver = kGraphCga;
      title.mode = kCgaFourColours;
    }
  }
  // Runs after the loop, which leaves Hercules alone; an adapter in neither group keeps its
  // detected mode.
  if (title.driver == kGraphHercules) {
    title.mode = kHerculesMode;
  }
  return arguments.size() == 2;
}

void showTitle(std::string_view version, std::string_view year) {
  if (GetVideoMode() == kMonochromeTextMode && title.driver != kGraphHercules) {
    drawTextTitle(version, year);
    ReadKeyPair();
    // Blanks the text but leaves the cursor hidden, as drawTextTitle set it.
    ClearBox(1, 1, 80, 25);
    return;
  }
  GraphStart(title.driver, title.mode, "");
  drawGraphicTitle(version, year);
  ReadKeyPair();
  GraphStop();
  CrtRestoreTextMode();
}
