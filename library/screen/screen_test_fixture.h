// Test fixture: a headless console with a virtual speaker clock, helpers to
// read cells and to script keys by name ("ab{Enter}"), and a hook that runs
// when the key script runs dry so a test can look at a box while it waits.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library/screen/key_pair.h"
#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/console/video_memory.h"

using ScreenImage = std::array<uint8_t, kVideoBytes>;

inline ScreenImage TakeScreen() {
  ScreenImage s;
  std::memcpy(s.data(), VideoMemory(), kVideoBytes);
  return s;
}

inline uint8_t CharAt(const ScreenImage& s, int x, int y) {
  return s[((y - 1) * 80 + x - 1) * 2];
}
inline uint8_t AttrAt(const ScreenImage& s, int x, int y) {
  return s[((y - 1) * 80 + x - 1) * 2 + 1];
}
inline uint8_t CharAt(int x, int y) {
  return CharAt(TakeScreen(), x, y);
}
inline uint8_t AttrAt(int x, int y) {
  return AttrAt(TakeScreen(), x, y);
}

// Characters of row y, columns x1..x2.
inline std::string RowText(const ScreenImage& s, int y, int x1, int x2) {
  std::string r;
  for (int x = x1; x <= x2; ++x)
    r += static_cast<char>(CharAt(s, x, y));
  return r;
}
inline std::string RowText(int y, int x1, int x2) {
  return RowText(TakeScreen(), y, x1, x2);
}

// Fills the whole screen with cells that differ in character and attribute.
inline void FillScreen() {
  uint8_t* m = VideoMemory();
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    m[i * 2] = static_cast<uint8_t>('!' + i % 90);
    m[i * 2 + 1] = static_cast<uint8_t>(0x11 + i % 0x6E);
  }
}

inline BiosKey NamedKey(std::string_view name) {
  static const std::map<std::string_view, BiosKey> kKeys = {
      {"Enter", {0x0D, 0x1C}},    {"Esc", {0x1B, 0x01}},       {"Bksp", {0x08, 0x0E}},
      {"CtrlX", {0x18, 0x2D}},    {"Left", {0x00, 0x4B}},      {"Right", {0x00, 0x4D}},
      {"CtrlLeft", {0x00, 0x73}}, {"CtrlRight", {0x00, 0x74}}, {"Home", {0x00, 0x47}},
      {"End", {0x00, 0x4F}},      {"Del", {0x00, 0x53}},       {"F1", {0x00, 0x3B}},
  };
  auto it = kKeys.find(name);
  EXPECT_NE(it, kKeys.end()) << "unknown key " << name;
  return it == kKeys.end() ? BiosKey{0, 0} : it->second;
}

// Queues keys: plain characters as typed text, {Name} as a named key.
inline void PushKeys(std::string_view script) {
  while (!script.empty()) {
    if (script[0] == '{') {
      size_t end = script.find('}');
      HeadlessPushKeys({NamedKey(script.substr(1, end - 1))});
      script.remove_prefix(end + 1);
    } else {
      HeadlessPushText(script.substr(0, 1));
      script.remove_prefix(1);
    }
  }
}

// Tones of one Beep each; other tones are not counted.
inline int BeepCount() {
  int n = 0;
  for (const SpeakerTone& t : SpeakerRecordedTones())
    n += t.hertz == 1000 && t.milliseconds == 100;
  return n;
}

class HeadlessScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleStart({.mode = ConsoleMode::kColour, .headless = true});
    SpeakerUseVirtualClock(true);
    SpeakerClearRecordedTones();
    InitVideo();
    onKeysExhausted = nullptr;
    HeadlessSetKeysExhaustedHandler(nullptr);
    while (HeadlessPendingKeys() > 0)
      BiosReadKey();
    HeadlessSetKeysExhaustedHandler(&KeysExhausted);
  }
  void TearDown() override { ConsoleStop(); }

  // Runs when a read finds no key left; it must queue the next key.
  static inline std::function<void()> onKeysExhausted;

 private:
  static void KeysExhausted() {
    if (onKeysExhausted) {
      auto hook = onKeysExhausted;
      onKeysExhausted = nullptr;
      hook();
      return;
    }
    // Waiting for a key that never comes would hang the run: stop it here.
    std::fputs("the key script ran dry\n", stderr);
    std::abort();
  }
};
