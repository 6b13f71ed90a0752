// ZARNINIT: the title screen that ZARN shows at its start, until a key.
//
// The program registers the linked drivers and fonts, detects the adapter and
// checks its arguments (the version text and the year text) before it opens
// the console, so that with the wrong arguments it never touches the screen.
// A monochrome text adapter (BIOS mode 7 without Hercules graphics) gets the
// text title, every other adapter the graphic title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The product's name as both titles show it.
constexpr std::string_view kProductName = "Z A R N";

struct TitleState {
  int driver = 0;  // graphics driver and mode to start
  int mode = 0;
};

extern TitleState title;

// Registration and detection; true when there are exactly two arguments.
bool prepareTitle(const std::vector<std::string>& arguments);
// Shows the title chosen by the video mode and the adapter, waits for a key
// and leaves the screen in text mode, blank.
void showTitle(std::string_view version, std::string_view year);
