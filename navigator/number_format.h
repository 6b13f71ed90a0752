// Number texts of the navigator: decimal with comma groups (free memory, the
// numbers of the input prompts) and upper-case hexadecimal (the address handed
// to the customizer).
//
// formatNumber shows at most 11 significant digits; places beyond them are
// zeros. Commas separate groups of three digits on both sides of the point.
// formatHex gives 1 to 8 digits: leading zeros are dropped down to m digits.
#pragma once

#include <cstdint>

#include "library/support/text.h"

LongText formatNumber(double x);
Text<8> formatHex(uint32_t v, int16_t m);
