// The speaker and the delay: the terminal bell once per sound, or a virtual
// clock that records the tones for tests.
#include "platform/console/speaker.h"

#include <chrono>
#include <thread>

#include "platform/console/console.h"
#include "platform/console/console_host.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sounds that start closer together than this are heard as one: a burst of
// keys that each beep rings the terminal bell once.
constexpr std::chrono::milliseconds kBellInterval{100};

struct SpeakerState {
  bool virtualClock = false;
  bool on = false;
  uint16_t hertz = 0;
  uint64_t virtualNow = 0;  // milliseconds
  uint64_t toneStart = 0;
  std::vector<SpeakerTone> tones;
  bool rung = false;
  Clock::time_point lastBell{};
};

SpeakerState speaker;

void EndTone() {
  if (!speaker.on) {
    return;
  }
  if (speaker.virtualClock) {
    uint64_t length = speaker.virtualNow - speaker.toneStart;
    speaker.tones.push_back(
        {speaker.hertz, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length)});
  }
  speaker.on = false;
}

void RingForNewSound() {
  Clock::time_point now = Clock::now();
  if (speaker.rung && now - speaker.lastBell < kBellInterval) {
    return;
  }
  speaker.rung = true;
  speaker.lastBell = now;
  HostRingBell();
}

}  // namespace

void SpeakerSound(uint16_t hertz) {
  // A tone that follows another without silence (the warble's) is the same
  // sound: one bell for all of it.
  bool newSound = !speaker.on;
  EndTone();
  speaker.on = true;
  speaker.hertz = hertz;
  speaker.toneStart = speaker.virtualNow;
  if (newSound && !speaker.virtualClock) {
    RingForNewSound();
  }
}

void SpeakerNoSound() {
  EndTone();
}

void DelayMilliseconds(uint16_t ms) {
  if (speaker.virtualClock) {
    speaker.virtualNow += ms;
    return;
  }
  // The bell has no length to wait out: holding the program for a tone's
  // duration would only hold up the keys behind it.
  if (speaker.on) {
    return;
  }
  ConsolePresent();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SpeakerUseVirtualClock(bool on) {
  EndTone();
  speaker.virtualClock = on;
}

const std::vector<SpeakerTone>& SpeakerRecordedTones() {
  return speaker.tones;
}
void SpeakerClearRecordedTones() {
  speaker.tones.clear();
}
bool SpeakerIsOn() {
  return speaker.on;
}
