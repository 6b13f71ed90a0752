// The speaker and the delay: the terminal bell once per tone and a real
// sleep, or a virtual clock that records the tones for tests.
#include "platform/console/speaker.h"

#include <chrono>
#include <thread>

#include "platform/console/console.h"
#include "platform/console/console_host.h"

namespace {

struct SpeakerState {
  bool virtualClock = false;
  bool on = false;
  uint16_t hertz = 0;
  uint64_t virtualNow = 0;  // milliseconds
  uint64_t toneStart = 0;
  std::vector<SpeakerTone> tones;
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

}  // namespace

void SpeakerSound(uint16_t hertz) {
  EndTone();
  speaker.on = true;
  speaker.hertz = hertz;
  speaker.toneStart = speaker.virtualNow;
  if (!speaker.virtualClock) {
    HostRingBell();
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
