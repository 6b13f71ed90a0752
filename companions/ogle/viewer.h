// OGLE's screen: one file shown from rows 4 to 25 under a frame that names it
// and tells the position (the percentage of the file shown so far, and the
// line number of the top row while it is known without reading the file from
// the start). Text files as lines, binary files (a NUL among the first bytes)
// as rows of 16 bytes in hex; F4 switches. Only the part on the screen is read.
#pragma once

#include <string_view>

// Shows the file until Esc or Q. A file that cannot be opened is reported
// with ShowError and the DOS message; returns the DOS error (0 when shown).
int viewFile(std::string_view path);
// The DOS message for an error code, as DOS programs give it.
const char* dosErrorMessage(int error);
