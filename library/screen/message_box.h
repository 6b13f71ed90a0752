// Message boxes, prompts and beeps at the foot of the screen. Every box saves
// rows 21-25, draws over rows 23-25 and restores the five rows afterwards.
#pragma once

#include <string_view>

#include "library/screen/key_pair.h"

void ShowMessage(std::string_view message);
void ShowError(std::string_view message);
// True for Y, false for N; the last key read is stored in *lastKey when given.
bool AskYesNo(std::string_view question, KeyPair* lastKey = nullptr);
// 1000 Hz for 100 ms.
void Beep();
// Six times 500 Hz then 1000 Hz, 10 ms each.
void ErrorBeep();
