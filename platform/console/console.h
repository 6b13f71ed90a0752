// Console start-up and presentation.
//
// ConsoleStart chooses the terminal presenter when standard input and output
// are a terminal, or headless mode otherwise (and always for tests that ask for
// it). The presenter shows video memory on the host terminal whenever the
// program waits (for a key, a delay or a child) and at exit; the terminal is
// restored on every exit, fatal signals included.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console/keyboard.h"

enum class ConsoleMode : uint8_t { kAuto, kColour, kMonochrome };

struct ConsoleOptions {
  ConsoleMode mode = ConsoleMode::kAuto;  // also set by ZARN_VIDEO=colour|mono
  bool headless = false;
};

void ConsoleStart(const ConsoleOptions& options);
void ConsoleStop();
// Shows video memory now (the presenter does this itself before every wait).
void ConsolePresent();
bool ConsoleIsHeadless();

// Headless mode: keys come from a script; when it runs dry, the handler runs
// (the default stops the program with a message).
void HeadlessPushKeys(const std::vector<BiosKey>& keys);
void HeadlessPushText(std::string_view text);
void HeadlessSetKeysExhaustedHandler(void (*handler)());
size_t HeadlessPendingKeys();
