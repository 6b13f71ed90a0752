// Inside the console: the host terminal's modes as the program found them,
// asked of the terminal at start-up, and the sequences that give them back.
//
// Start-up sends TerminalModesQuery and hands what the terminal sends back to
// TakeTerminalReplies until it reports that the device attributes answer (the
// last question, which every terminal answers) has come. A mode the terminal
// did not report stays unknown and is given its usual default where the
// program may have changed it. The sequences are plain strings, prepared
// while the terminal is taken, so that signal handlers can send them.
// Not for use outside platform/console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The DEC private modes the program or its children may change.
enum class DecMode : uint8_t {
  kCursorKeys,      // 1: application cursor keys
  kKeypad,          // 66: application keypad
  kAutowrap,        // 7
  kCursorBlink,     // 12
  kCursorVisible,   // 25
  kMouseClicks,     // 1000
  kMouseDrags,      // 1002
  kMouseMotion,     // 1003
  kFocusEvents,     // 1004
  kMouseUtf8,       // 1005
  kMouseSgr,        // 1006
  kMouseUrxvt,      // 1015
  kMetaEscape,      // 1036: Alt+key sent as ESC and the key
  kBracketedPaste,  // 2004
  kCount,
};

constexpr int kDecModeCount = static_cast<int>(DecMode::kCount);

// What the terminal reported; -1 wherever it said nothing.
struct FoundModes {
  int8_t dec[kDecModeCount];  // 1 set, 0 reset, -1 unknown
  int rows = 0;               // the terminal's rows when asked
  int scrollTop = -1;         // 1-based rows of the scroll region
  int scrollBottom = -1;
  int cursorRow = -1;  // 1-based
  int cursorColumn = -1;
  int cursorStyle = -1;  // the DECSCUSR number
  bool penKnown = false;
  std::string pen;           // SGR parameters of the current rendition
  int modifyOtherKeys = -1;  // xterm's level
  int keyboardFlags = -1;    // the CSI u protocol's flags; -1: not spoken
  bool answered = false;     // the device attributes reply came
  bool sixels = false;       // the device attributes list 4
  int cellWidth = 0;         // pixels of a cell, from the cell size report
  int cellHeight = 0;
  // Asked after the program's own request (MetaModeQuery), whose replies
  // come after the device attributes answer: whether Alt now sends ESC and
  // the key (1036), and whether Alt sets the eighth bit (1034); -1 unknown.
  int metaEscapeTaken = -1;
  int eightBitMeta = -1;
  // The device attributes answer asked after those two came: nothing more
  // is to come.
  bool laterAnswered = false;

  FoundModes();
};

// The questions, the device attributes request last.
std::string TerminalModesQuery();

// Takes every complete reply to the questions out of `input`, wherever it
// stands, and records it in `found`; everything else (keys typed meanwhile,
// a reply still incomplete) stays. Returns true when a reply was taken.
bool TakeTerminalReplies(std::string& input, FoundModes& found);

// The same for bytes as they are read, where a reply may be split across two
// reads (a slow link, a loaded machine): `held` is the unfinished reply the
// reads before ended in, and whatever came after it. The bytes of `read`
// that are no reply, and a held part the new bytes show to be none, are
// appended to `keys`; a reply still unfinished at the end stays held.
// Returns true when a reply was taken.
bool TakeTerminalRepliesFromRead(std::string& held, std::string_view read, std::string& keys,
                                 FoundModes& found);
// True when `held` (unfinished as a reply) may as well be keys complete as
// they stand: ESC alone (the Esc key), ESC [ and ESC P (Alt-[, Alt-P), alone
// or with a digit typed after. These cannot wait as long for a reply's rest.
bool HeldReplyMayBeKey(std::string_view held);

// What the program asks for while it runs: Alt as ESC and the key.
std::string TerminalTakeSequence();
// Asks, once the request above is sent, whether the terminal took it and
// whether its Alt sets the eighth bit instead; the device attributes last,
// which every terminal answers, so that the end of the answers shows.
std::string MetaModeQuery();
// True when the terminal said its Alt sets the eighth bit of the character
// and it still does after the request for ESC and the key.
bool MetaSetsEighthBit(const FoundModes& found);
// Modified keys reported apart (Ctrl-I from Tab, Ctrl-M from Enter):
// modifyOtherKeys raised to 2 unless the terminal already has it higher, and
// the CSI u protocol where the terminal speaks it. And back as found.
std::string ExtendedKeysOnSequence(const FoundModes& found);
std::string ExtendedKeysOffSequence(const FoundModes& found);

// Sent while the alternate screen is still shown (setting the scroll region
// moves the cursor, which leaving the alternate screen then puts back): the
// scroll region as found, the whole screen whatever its size now.
std::string TerminalRestoreBeforeLeave(const FoundModes& found);
// Sent after leaving the alternate screen: every mode, the cursor's place
// and style, and the rendition as found. Leaving the alternate screen puts
// the cursor back where it was on most terminals, but some keep it where a
// later cursor save (curses makes them) put it.
std::string TerminalRestoreAfterLeave(const FoundModes& found);
