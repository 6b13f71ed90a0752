/*
 * Runs the command line screen: it draws the header, then edits a line until a key leaves a
 * command pending or moves on to the next screen. Each edit leaves its last key in
 * navigator.lastKey, and the loops here and in the list of previous commands decide by that key.
 * The chosen command travels in navigator.pendingCommand; nothing is executed here. The list
 * leaves its closing key in lastKey too, which tells the outer loop whether to end or to go on
 * editing.
 */
#include "navigator/command_screen.h"

#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "library/support/string_utils.h"
#include "navigator/builtins.h"
#include "navigator/config_block.h"
#include "navigator/navigator_state.h"
#include "navigator/user_input.h"
#include "platform/console/crt.h"
#include "platform/console/pc_key_codes.h"

namespace {

constexpr uint8_t kMarksAttr = 0x8A;
constexpr uint8_t kPlainText = 0x07;
constexpr uint8_t kLabelAttr = 0x87;
constexpr char kHorizontal = '\xC4';
constexpr std::string_view kSingleFrame = "\xDA";
constexpr std::string_view kDoubleFrame = "\xC9";
constexpr int kItemCells = 12;

const CharSet kCommandLineScans{kScanDown, kScanIns};
const CharSet kListScans{kScanUp, kScanDown, kScanCtrlHome, kScanCtrlEnd, kScanPgUp, kScanPgDn};

bool isChar(const KeyPair& key, uint8_t c) {
  return key.code == c;
}
// Function and cursor keys carry code 0. Without that test a typed character could be taken for
// one of them by its scan code.
bool isScan(const KeyPair& key, uint8_t s) {
  return key.code == 0 && key.scan == s;
}

// F1-F10 recall and Alt-F1-F10 store, the same on the command line and in the
// list; false for any other key.
bool handleFunctionKey(const KeyPair& key, Text<78>& line) {
  if (key.code != 0)
    return false;
  if (key.scan >= kScanF1 && key.scan <= kScanF10) {
    // Relies on consecutive scan codes: F3 is two above F1, which gives command 3.
    recallStoredCommand(key.scan - kScanF1 + 1, line);
    return true;
  }
  if (key.scan >= kScanAltF1 && key.scan <= kScanAltF10) {
    storeCommand(key.scan - kScanAltF1 + 1, line);
    return true;
  }
  return false;
}

void showOnCommandRow(std::string_view command) {
  // Cleared first, so that a shorter command leaves no tail of the longer one before it.
  ClearBox(2, 2, 79, 2);
  WriteAt(2, 2, kPlainText, command);
}

void drawHeader() {
  DrawFrame(1, 1, 80, 3, kSingleFrame, kFrameAttr, DirectoryOfDrive(CurrentDriveLetter()).view());
  // The first entry is the directory itself, so marks exist only from a count of 2.
  if (ListCount(navigator.markList) > 1) {
    WriteAt(2, 3, kMarksAttr, ListGet(navigator.markList, 1).view());
  } else {
    WriteAt(2, 3, kFrameAttr, std::string(4, kHorizontal));
  }
  LongText item = currentSelection();
  if (!item.empty()) {
    // A remembered full path shows its last 12 characters, so that the item
    // always ends at column 79 and never runs over the frame's corner.
    std::string_view tail = item.view();
    // A text of 15 characters loses its first 3.
    if (tail.size() > kItemCells)
      tail.remove_prefix(tail.size() - kItemCells);
    // Padding on the left and turning blanks into line characters lets the frame run on up to the
    // name: "README" is drawn behind six line cells, in columns 68 to 79.
    std::string shown(PadLeft(tail, kItemCells).view());
    for (char& c : shown) {
      if (c == ' ')
        c = kHorizontal;
    }
    WriteAt(68, 1, kFrameAttr, shown);
  }
}

// The list of previous commands below the header; leaves with the key that
// ended it in lastKey (Enter with the chosen entry pending).
void runPreviousCommands() {
  // Needs at least one entry, which openPreviousCommands makes sure of. Entry i stands on row i +
  // 4, so three entries fill rows 5 to 7 inside a frame from row 4 to row 8.
  StringList& history = navigator.historyList;
  int count = ListCount(history);
  DrawFrame(1, 4, 80, static_cast<uint8_t>(count + 5), kDoubleFrame, kFrameAttr,
            "Previous Commands");
  ClearBox(2, 5, 79, static_cast<uint8_t>(count + 4));
  for (int i = 1; i <= count; ++i) {
    WriteAt(2, static_cast<uint8_t>(i + 4), kPlainText, ListGet(history, i).view());
  }
  int current = 1;
  Text<78> entry = ListGet(history, current);
  for (;;) {
    editCommandLine(entry, static_cast<uint8_t>(current + 4), kListScans);
    // A reference, so it shows the key of the latest edit.
    const KeyPair& key = navigator.lastKey;
    int chosen = current;
    if (isChar(key, kCharEnter)) {
      navigator.pendingCommand = entry;
      showOnCommandRow(entry.view());
      return;
    } else if (isChar(key, kCharEsc)) {
      return;
    } else if (isChar(key, kCharTab)) {
      tabToNextScreen();
      return;
    } else if (isScan(key, kScanUp)) {
      // Up on the first entry gives 0 and closes the list; the command line then goes on with its
      // typed text.
      if (--chosen == 0)
        return;
    } else if (isScan(key, kScanDown)) {
      if (chosen == count) {
        Beep();
      } else {
        ++chosen;
      }
    } else if (isScan(key, kScanPgUp) || isScan(key, kScanCtrlHome)) {
      chosen = 1;
    } else if (isScan(key, kScanPgDn) || isScan(key, kScanCtrlEnd)) {
      chosen = count;
    } else {
      // A recall replaces the text being edited and the highlight stays, so Enter then runs the
      // recalled command.
      handleFunctionKey(key, entry);
    }
    if (chosen != current) {
      // Edits of an entry are dropped when the highlight leaves it.
      uint8_t row = static_cast<uint8_t>(current + 4);
      ClearBox(2, row, 79, row);
      WriteAt(2, row, kPlainText, ListGet(history, current).view());
      current = chosen;
      entry = ListGet(history, current);
    }
  }
}

// Ins: the most recent command again; false when there is none.
bool rerunLatest() {
  if (ListCount(navigator.historyList) == 0) {
    ShowError("There are no commands saved yet.");
    return false;
  }
  navigator.pendingCommand = ListGet(navigator.historyList, 1);
  showOnCommandRow(navigator.pendingCommand.view());
  CrtGotoXY(1, 4);
  return true;
}

void openPreviousCommands() {
  if (ListCount(navigator.historyList) == 0) {
    ShowError("There are no previous commands stored.");
    return;
  }
  runPreviousCommands();
  // After Enter the clearing is left to runCommandScreen, which does it when a command is pending.
  if (!isChar(navigator.lastKey, kCharEnter))
    ClearBox(1, 4, 80, 25);
}

}  // namespace

// k runs from 1 to 10, while both arrays start at 0. The recalled command replaces the whole line,
// so an empty slot empties it.
void recallStoredCommand(int k, Text<78>& line) {
  line = navigator.storedCommands[k - 1];
  ClearBox(1, 25, 80, 25);
  WriteAt(1, 25, kLabelAttr, config().functionKeyLabels[k - 1].text().view());
}

void storeCommand(int k, const Text<78>& line) {
  navigator.storedCommands[k - 1] = line;
  ClearBox(1, 25, 80, 25);
  WriteAt(1, 25, kLabelAttr, ("Stored to " + config().functionKeyLabels[k - 1].text()).view());
}

void runCommandScreen() {
  drawHeader();
  Text<78> line;
  for (;;) {
    editCommandLine(line, 2, kCommandLineScans);
    const KeyPair& key = navigator.lastKey;
    if (isChar(key, kCharEnter)) {
      navigator.pendingCommand = line;
      break;
    } else if (isChar(key, kCharEsc)) {
      // Only the pending command is dropped; the typed line stays and editing goes on.
      navigator.pendingCommand.clear();
    } else if (isChar(key, kCharTab)) {
      tabToNextScreen();
      break;
    } else if (isScan(key, kScanIns)) {
      // With nothing to re-run the user stays, the typed line kept.
      if (rerunLatest())
        break;
    } else if (isScan(key, kScanDown)) {
      openPreviousCommands();
      if (isChar(navigator.lastKey, kCharEnter) || isChar(navigator.lastKey, kCharTab))
        break;
    } else {
      handleFunctionKey(key, line);
    }
  }
  // Nothing is pending after Tab or after Enter on an empty line, so the rows are left alone then.
  // Otherwise the output of the command starts on a clean row 4.
  if (!navigator.pendingCommand.empty()) {
    ClearBox(1, 4, 80, 25);
    CrtGotoXY(1, 4);
  }
}
