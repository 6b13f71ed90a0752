// Console services over the text screen: cursor positioning, clearing the
// screen, text output at the cursor (with scrolling), restoring the start-up
// text mode. Columns and rows are 1-based here.
#pragma once

#include <cstdint>
#include <string_view>

void CrtGotoXY(uint8_t column, uint8_t row);
uint8_t CrtWhereX();
uint8_t CrtWhereY();
// Blanks the screen in attribute 0x07 and homes the cursor.
void CrtClearScreen();
// Writes at the cursor in attribute 0x07; CR, LF, BS and BEL act as on a
// console, the screen scrolls at the bottom.
void CrtWrite(std::string_view text);
void CrtWriteLine(std::string_view text);
// Restores the text mode that was active at start-up.
void CrtRestoreTextMode();
