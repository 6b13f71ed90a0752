// Console start-up, the key queue of both modes, and headless mode.
#include "platform/console/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/console/console_host.h"
#include "platform/console/pc_keyboard.h"
#include "platform/console/speaker.h"
#include "platform/console/video.h"

namespace {

constexpr uint8_t kColourMode = 3;
constexpr uint8_t kMonochromeMode = 7;

void StopForExhaustedScript() {
  std::fputs("headless console: the key script ran out\n", stderr);
  std::exit(3);
}

struct ConsoleState {
  bool started = false;
  bool headless = true;
  uint8_t startMode = kColourMode;
  std::deque<BiosKey> keys;
  void (*exhausted)() = StopForExhaustedScript;
};

ConsoleState console;

ConsoleMode ModeFromEnvironment(ConsoleMode requested) {
  if (requested != ConsoleMode::kAuto) {
    return requested;
  }
  const char* video = std::getenv("ZARN_VIDEO");
  if (video != nullptr && std::strcmp(video, "colour") == 0) {
    return ConsoleMode::kColour;
  }
  if (video != nullptr && std::strcmp(video, "mono") == 0) {
    return ConsoleMode::kMonochrome;
  }
  return ConsoleMode::kAuto;
}

}  // namespace

uint8_t ConsoleStartMode() {
  return console.startMode;
}

void ConsoleStart(const ConsoleOptions& options) {
  if (console.started) {
    ConsoleStop();
  }
  ConsoleMode mode = ModeFromEnvironment(options.mode);
  console.headless = options.headless || !HostTerminalAvailable();
  if (console.headless) {
    console.startMode = mode == ConsoleMode::kMonochrome ? kMonochromeMode : kColourMode;
    SpeakerUseVirtualClock(true);
  } else {
    console.startMode = HostOpen(mode);
    std::atexit(ConsoleStop);
  }
  console.started = true;
  BiosSetVideoMode(console.startMode);
}

void ConsoleStop() {
  if (!console.started) {
    return;
  }
  if (!console.headless) {
    HostPresent();
    HostClose();
  }
  console.started = false;
}

void ConsolePresent() {
  if (console.started && !console.headless) {
    HostPresent();
  }
}

bool ConsoleIsHeadless() {
  return console.headless;
}

void HeadlessPushKeys(const std::vector<BiosKey>& keys) {
  console.keys.insert(console.keys.end(), keys.begin(), keys.end());
}

void HeadlessPushText(std::string_view text) {
  for (char c : text) {
    console.keys.push_back(PcKeyForCode(static_cast<uint8_t>(c)));
  }
}

void HeadlessSetKeysExhaustedHandler(void (*handler)()) {
  console.exhausted = handler != nullptr ? handler : StopForExhaustedScript;
}

size_t HeadlessPendingKeys() {
  return console.keys.size();
}

BiosKey BiosReadKey() {
  if (console.keys.empty()) {
    console.exhausted();
    if (console.keys.empty()) {
      StopForExhaustedScript();
    }
  }
  BiosKey key = console.keys.front();
  console.keys.pop_front();
  return key;
}

bool BiosKeyWaiting() {
  return !console.keys.empty();
}
