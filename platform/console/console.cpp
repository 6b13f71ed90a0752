// Console start-up, the key stream of both modes, and headless mode.
#include "platform/console/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/console/child_terminal_offer.h"
#include "platform/console/console_host.h"
#include "platform/console/key_decoder.h"
#include "platform/console/pc_keyboard.h"
#include "platform/console/speaker.h"
#include "platform/console/video_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

// A lone ESC is the Esc key when nothing follows within this time; the
// bytes of one escape sequence arrive far closer together.
constexpr int kEscDelayMs = 25;

// Does not return, and BiosReadKey counts on that: after this call there is nothing queued for
// TakeKey to take.
void StopForExhaustedScript() {
  std::fputs("headless console: the key script ran out\n", stderr);
  std::exit(3);
}

struct QueuedKey {
  BiosKey key;
  std::string bytes;  // as they came; empty for keys pushed as pairs
};

// Input moves one way: bytes gather in `input`, and DecodeInput cuts whole units off its front and
// appends their keys to `keys`. So what is in `keys` comes before what is in `input`, and code
// that hands input on must empty `keys` first.
struct ConsoleState {
  bool started = false;
  bool headless = true;
  bool extendedKeys = false;
  uint8_t startMode = kColourMode;
  // Built when the first key is decoded, not at start: a program's first
  // screen need not wait for it, and most loads never read a key. A table
  // built while presenting adds the terminal description's sequences.
  KeyTable keyTable;
  std::deque<QueuedKey> keys;
  std::string input;  // bytes not yet decoded
  Clock::time_point lastInput{};
  void (*exhausted)() = StopForExhaustedScript;
};

ConsoleState console;

const KeyTable& Keys() {
  if (console.keyTable.sequences.empty()) {
    // BuildKeyTable's result replaces the whole table, so the Alt flag, which ReadHost may have
    // stored before the first key was decoded, is carried across.
    bool meta = console.keyTable.metaSetsEighthBit;
    if (ConsolePresenting()) {
      HostOpenScreen();  // the description the sequences come from
    }
    console.keyTable = BuildKeyTable(ConsolePresenting() ? HostKeyCapability : nullptr);
    console.keyTable.metaSetsEighthBit = meta;
  }
  return console.keyTable;
}

bool EnvironmentIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, value) == 0;
}

bool EnvironmentStartsWith(const char* name, const char* prefix) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strncmp(v, prefix, std::strlen(prefix)) == 0;
}

// A mode given by the caller wins, then ZARN_VIDEO; ZARN_ADAPTER counts only while ZARN_VIDEO is
// unset. With ZARN_VIDEO=colour and ZARN_ADAPTER=hercules the result is colour.
ConsoleMode ModeFromEnvironment(ConsoleMode requested) {
  if (requested != ConsoleMode::kAuto) {
    return requested;
  }
  if (EnvironmentIs("ZARN_VIDEO", "colour")) {
    return ConsoleMode::kColour;
  }
  // These adapters have the monochrome text mode only.
  if (EnvironmentIs("ZARN_VIDEO", "mono") ||
      (std::getenv("ZARN_VIDEO") == nullptr &&
       (EnvironmentIs("ZARN_ADAPTER", "mono") || EnvironmentIs("ZARN_ADAPTER", "hercules")))) {
    return ConsoleMode::kMonochrome;
  }
  return ConsoleMode::kAuto;
}

// tmux and screen turn the reports back into plain bytes, losing the
// distinction, so asking for them there only costs.
bool WantExtendedKeys(const ConsoleOptions& options) {
  bool wanted = options.extendedKeys || EnvironmentIs("ZARN_KEYS", "extended");
  bool multiplexer = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr ||
                     EnvironmentStartsWith("TERM", "tmux") ||
                     EnvironmentStartsWith("TERM", "screen");
  return wanted && !multiplexer;
}

// Decodes until `input` is empty or its front is an unfinished sequence (length 0), which stays
// there for more bytes. `final` tells DecodeKey that no more will come. Units that make no key are
// dropped here.
void DecodeInput(bool final) {
  while (!console.input.empty()) {
    DecodedKey d = DecodeKey(Keys(), console.input, final);
    if (d.length == 0) {
      return;
    }
    if (d.hasKey) {
      console.keys.push_back({d.key, console.input.substr(0, d.length)});
    }
    console.input.erase(0, d.length);
  }
}

// Reads what the terminal sent; the terminal's answer on how it sends Alt
// may have come with it.
bool ReadHost(int timeoutMs) {
  if (!HostReadBytes(console.input, timeoutMs)) {
    return false;
  }
  console.lastInput = Clock::now();
  console.keyTable.metaSetsEighthBit = HostMetaSetsEighthBit();
  return true;
}

int MillisecondsSince(Clock::time_point t) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// True once a key is queued; false when `timeoutMs` (-1: no limit) ran out.
bool WaitForKey(int timeoutMs) {
  // The time limit runs from here across all passes of the loop, so several partial reads do not
  // extend it.
  const Clock::time_point start = Clock::now();
  bool readOnce = false;
  for (;;) {
    DecodeInput(false);
    if (!console.keys.empty()) {
      return true;
    }
    if (console.headless) {
      // Nothing arrives later in headless mode, so an empty script fails at once whatever
      // `timeoutMs` is.
      if (console.input.empty()) {
        return false;
      }
      DecodeInput(true);  // a script's bytes are all there is
      continue;
    }
    int wait = timeoutMs < 0 ? -1 : std::max(0, timeoutMs - MillisecondsSince(start));
    if (!console.input.empty()) {
      // The wait is cut to what is left of the Esc delay. With a limit of 100 ms and an ESC that
      // came 10 ms ago it is 15 ms; if nothing follows, the ESC is then decoded as final.
      int escLeft = kEscDelayMs - MillisecondsSince(console.lastInput);
      if (escLeft <= 0) {
        DecodeInput(true);
        continue;
      }
      wait = wait < 0 ? escLeft : std::min(wait, escLeft);
    }
    // A limit of 0 must still look at the host once, so the first pass reads with wait 0 and the
    // second gives up. Bytes of an unfinished sequence stay in `input` for the next call.
    if (wait == 0 && readOnce) {
      return false;
    }
    readOnce = true;
    ReadHost(wait);
  }
}

// Needs a queued key, so call it only after WaitForKey returned true. The key's bytes are dropped
// with it and can no longer be handed to a child.
BiosKey TakeKey() {
  BiosKey key = console.keys.front().key;
  console.keys.pop_front();
  return key;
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
  uint8_t videoMode = console.headless ? 0 : HostOpen(mode, options.screenLater);
  console.headless = videoMode == 0;
  console.keys.clear();
  console.input.clear();
  // An empty table makes Keys build a new one; the old sequences may belong to the other mode.
  console.keyTable = KeyTable{};
  console.exhausted = StopForExhaustedScript;
  if (console.headless) {
    console.startMode = mode == ConsoleMode::kMonochrome ? kMonochromeMode : kColourMode;
    SpeakerUseVirtualClock(true);
  } else {
    console.startMode = videoMode;
    console.extendedKeys = WantExtendedKeys(options);
    HostSetExtendedKeys(console.extendedKeys);
    // ConsoleStart may run many times, but the exit handler is registered once; ConsoleStop
    // returns at once when the console is already stopped.
    static bool stopAtExit = false;
    if (!stopAtExit) {
      std::atexit(ConsoleStop);
      stopAtExit = true;
    }
  }
  console.started = true;
  MarkConsolePresenting(!console.headless);
  BiosSetVideoMode(console.startMode);
}

void ConsoleStop() {
  if (!console.started) {
    return;
  }
  if (!console.headless) {
    // The last screen must be shown before HostClose gives the terminal back.
    HostPresent();
    HostClose();
  }
  // Back to the state before start-up: keys can only come from a script.
  console.headless = true;
  console.started = false;
  MarkConsolePresenting(false);
}

void ConsolePresent() {
  if (ConsolePresenting()) {
    HostPresent();
  }
}

bool ConsoleIsHeadless() {
  return console.headless;
}

bool ConsolePresenting() {
  return console.started && !console.headless;
}

int ConsoleInputDescriptor() {
  return ConsolePresenting() ? HostInputDescriptor() : -1;
}

void ConsoleSuspend() {
  if (ConsolePresenting()) {
    HostSetExtendedKeys(false);
  }
}

void ConsoleResume() {
  if (ConsolePresenting()) {
    HostSetExtendedKeys(console.extendedKeys);
  }
}

bool ConsoleHoldsPartialKey() {
  return !console.input.empty() || (ConsolePresenting() && HostHoldsPartialReply());
}

// Queued keys come first, then the undecoded bytes, which keeps their order; the host is read only
// when both are empty. What exceeds `capacity` goes back to `input`: of ESC [1;5H with room for 3,
// ESC [1 is returned and ;5H waits for the next call.
size_t ConsoleReadInput(uint8_t* buffer, size_t capacity, int timeoutMs) {
  std::string pending;
  for (const QueuedKey& k : console.keys) {
    pending += k.bytes.empty() ? EncodeKey(Keys(), k.key) : k.bytes;
  }
  console.keys.clear();
  pending += console.input;
  console.input.clear();
  if (pending.empty() && !console.headless) {
    HostReadBytes(pending, timeoutMs);
  }
  size_t n = std::min(capacity, pending.size());
  std::memcpy(buffer, pending.data(), n);
  console.input = pending.substr(n);
  console.lastInput = Clock::now();
  return n;
}

bool ConsoleReadChildInput(std::string* bytes, DecodedKey* decoded) {
  if (!console.keys.empty()) {
    QueuedKey& front = console.keys.front();
    *decoded = {front.bytes.size(), true, front.key};
    *bytes = std::move(front.bytes);
    console.keys.pop_front();
    return true;
  }
  if (console.input.empty() && !console.headless) {
    ReadHost(0);
  }
  if (console.input.empty()) {
    return false;
  }
  bool final = console.headless || MillisecondsSince(console.lastInput) >= kEscDelayMs;
  *decoded = DecodeKey(Keys(), console.input, final);
  if (decoded->length == 0) {
    return false;
  }
  bytes->assign(console.input, 0, decoded->length);
  console.input.erase(0, decoded->length);
  return true;
}

bool ConsoleReadKey(BiosKey* key, int timeoutMs) {
  if (!WaitForKey(timeoutMs)) {
    return false;
  }
  *key = TakeKey();
  return true;
}

// Inserted as one block to keep their order: a and b put back before a waiting c are read as a, b,
// c. They carry no bytes, so ConsoleReadInput encodes them anew.
void ConsoleUnreadKeys(const std::vector<BiosKey>& keys) {
  std::deque<QueuedKey> unread;
  for (BiosKey k : keys) {
    unread.push_back({k, {}});
  }
  console.keys.insert(console.keys.begin(), unread.begin(), unread.end());
}

void HeadlessPushKeys(const std::vector<BiosKey>& keys) {
  // Bytes pushed earlier become keys first; otherwise the new keys would overtake them in the
  // queue.
  DecodeInput(true);
  for (BiosKey k : keys) {
    console.keys.push_back({k, {}});
  }
}

void HeadlessPushText(std::string_view text) {
  DecodeInput(true);
  for (char c : text) {
    console.keys.push_back({PcKeyForCode(static_cast<uint8_t>(c)), {}});
  }
}

void HeadlessPushInput(std::string_view bytes) {
  console.input += bytes;
}

void HeadlessSetKeysExhaustedHandler(void (*handler)()) {
  console.exhausted = handler != nullptr ? handler : StopForExhaustedScript;
}

size_t HeadlessPendingKeys() {
  DecodeInput(true);
  return console.keys.size();
}

BiosKey BiosReadKey() {
  ConsolePresent();
  // Without a limit WaitForKey returns only with a key, so the handler below runs in headless mode
  // only.
  if (!WaitForKey(console.headless ? 0 : -1)) {
    console.exhausted();
    // The handler may have pushed keys or raw bytes; this second look decodes the bytes too.
    if (!WaitForKey(0)) {
      StopForExhaustedScript();
    }
  }
  return TakeKey();
}

bool BiosKeyWaiting() {
  ConsolePresent();
  return WaitForKey(0);
}
