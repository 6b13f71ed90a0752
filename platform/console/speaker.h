// The PC speaker and the millisecond delay. A sound (tones from SpeakerSound
// until SpeakerNoSound) rings the terminal bell once, and not again for
// sounds that start within 100 ms of that bell. A delay while a tone sounds
// returns at once, so a beep never holds up the keys; other delays are
// waited out. Tests switch to a virtual clock that records tones.
#pragma once

#include <cstdint>
#include <vector>

// Starts a tone of `hertz` (the divisor 1193181 / hertz on a PC).
void SpeakerSound(uint16_t hertz);
void SpeakerNoSound();
void DelayMilliseconds(uint16_t ms);

struct SpeakerTone {
  uint16_t hertz;
  uint16_t milliseconds;
};

// With the virtual clock, delays take no time and every tone is recorded
// with the time it sounded.
void SpeakerUseVirtualClock(bool on);
const std::vector<SpeakerTone>& SpeakerRecordedTones();
void SpeakerClearRecordedTones();
// True while a tone is sounding (between SpeakerSound and SpeakerNoSound).
bool SpeakerIsOn();
