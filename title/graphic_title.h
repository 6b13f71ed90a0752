// The graphic title: the maker's name and address, the product name, the
// version line and the maker's logo, laid out in proportion to the frame
// (320 x 200 on a CGA-class adapter, 720 x 348 on a Hercules card).
#pragma once

#include <string_view>

// Draws on the running graphics, with text sizes for the driver in `title`.
void drawGraphicTitle(std::string_view version, std::string_view year);
