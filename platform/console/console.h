// Console start-up and presentation.
//
// ConsoleStart chooses the terminal presenter when standard input and output
// are a terminal, or headless mode otherwise (and always for tests that ask for
// it). The presenter shows video memory on the host terminal whenever the
// program waits (for a key, a delay or a child) and at exit; the terminal is
// restored on every exit, fatal signals included.
//
// Input is one stream in both modes: bytes as the terminal sends them,
// decoded into BIOS key pairs on demand. Keys decoded but not yet read keep
// their bytes, so that a child program can be handed the input unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/key_decoder.h"
#include "platform/console/keyboard.h"

enum class ConsoleMode : uint8_t { kAuto, kColour, kMonochrome };

struct ConsoleOptions {
  ConsoleMode mode = ConsoleMode::kAuto;  // also set by ZARN_VIDEO=colour|mono
  bool headless = false;
  // Ask the terminal to report Ctrl-I and Ctrl-M apart from Tab and Enter
  // (and every other modified key); also set by ZARN_KEYS=extended. Ignored
  // inside tmux or screen, which cannot pass such reports on.
  bool extendedKeys = false;
  // The terminal's screen is set up when it is first shown, not at start:
  // for a program that starts another one before its own first screen, and
  // for one whose first screen may then reach the terminal before curses'
  // set-up.
  bool screenLater = false;
};

void ConsoleStart(const ConsoleOptions& options);
void ConsoleStop();
// Shows video memory now (the presenter does this itself before every wait).
// Cheap when nothing changed.
void ConsolePresent();
bool ConsoleIsHeadless();
// True while the presenter shows video memory on a terminal (started, not
// headless).
bool ConsolePresenting();
// The descriptor the keyboard reads (-1 when not presenting), for a caller
// that waits on it together with others; BiosKeyWaiting then decodes what
// came without blocking.
int ConsoleInputDescriptor();
// True while bytes read from it wait for the Esc delay to tell a lone Esc
// from the start of a key's sequence, or for the rest of a terminal's reply:
// such a caller must come back after the delay even when nothing more
// arrives.
bool ConsoleHoldsPartialKey();

// While a child program runs in a pseudo-terminal, it gets the keyboard:
// ConsoleSuspend switches off the extended key reports (the child may not
// understand them) until ConsoleResume. The screen stays the presenter's;
// call ConsolePresent to show what the child wrote into video memory.
void ConsoleSuspend();
void ConsoleResume();
// Raw input for a child: first the bytes of keys decoded but not yet read,
// then whatever the terminal sends, waiting up to `timeoutMs` (-1: no limit)
// for the first byte. Returns the count stored, 0 after the time-out.
size_t ConsoleReadInput(uint8_t* buffer, size_t capacity, int timeoutMs);
// Input for a child program, one unit at a time without waiting: the bytes
// of one key as the terminal sent them, or of something that is no PC key
// (a mouse report, a paste marker, a character code page 437 lacks), with
// the console's reading of them; keys queued as pairs come with no bytes.
// False when no unit is complete yet (a lone ESC is one once the Esc delay
// has passed).
bool ConsoleReadChildInput(std::string* bytes, DecodedKey* decoded);
// The next decoded key, waiting up to `timeoutMs` (-1: no limit); false after
// the time-out. Unlike BiosReadKey it does not present first.
bool ConsoleReadKey(BiosKey* key, int timeoutMs);
// Keys a child program left unread go back to the front of the keyboard
// buffer, before anything typed since: the PC's buffer outlives a program.
void ConsoleUnreadKeys(const std::vector<BiosKey>& keys);

// Headless mode: keys come from a script; when BiosReadKey finds it dry, the
// handler runs: it may queue keys and return, and the read then takes them
// (a handler that returns without adding any gets the default's treatment:
// the program stops with a message). ConsoleStart empties the script and
// puts the default handler back.
void HeadlessPushKeys(const std::vector<BiosKey>& keys);
// Each character becomes the pair of the key that types it on a PC keyboard.
void HeadlessPushText(std::string_view text);
// Bytes as a terminal would send them, decoded like a terminal's input.
void HeadlessPushInput(std::string_view bytes);
void HeadlessSetKeysExhaustedHandler(void (*handler)());
// Keys waiting, counting bytes not yet decoded as the keys they make.
size_t HeadlessPendingKeys();
