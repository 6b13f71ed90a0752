/*
 * Runs one pass of the navigation screen: it takes a buffer, reads the listing into the pass,
 * draws the panes and turns keys into actions. runNavigationScreen repeats buildView and keyLoop
 * while the step is kRebuild; keyLoop reads a key and dispatch picks its action from two tables or
 * the movement rules. An action answers with a PassStep or leaves text in
 * navigator.pendingCommand, and either can end the pass. The highlight outlives the pass as a
 * remembered name, since the listing is freed at the end.
 */
#include "navigator/navigation_screen.h"

#include <algorithm>
#include <iterator>

#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "navigator/config_block.h"
#include "navigator/directory_panes.h"
#include "navigator/file_operations.h"
#include "navigator/launches.h"
#include "navigator/listing_identity.h"
#include "navigator/marks.h"
#include "navigator/match_pattern.h"
#include "navigator/movement.h"
#include "platform/console/crt.h"
#include "platform/console/pc_key_codes.h"
#include "platform/text/ascii.h"

namespace {

using Action = PassStep (*)(NavigationPass&);

// Actions on an item test this before they look at an entry, because an empty listing leaves the
// index at -1.
bool nothingHighlighted(const NavigationPass& pass) {
  return pass.cursorIndex < 0;
}

PassStep beepKey(NavigationPass&) {
  Beep();
  return PassStep::kContinue;
}

PassStep letterCommand(NavigationPass&) {
  // The index stays within 0..25: keyLoop has made the letter upper case and the table sends only
  // 'A' to 'Z' here, so 'd' picks entry 3. An empty template leaves pendingCommand empty, and the
  // pass goes on.
  navigator.pendingCommand = config().letterCommands[navigator.lastKey.code - 'A'].text();
  return PassStep::kContinue;
}

PassStep enterItem(NavigationPass& pass) {
  if (nothingHighlighted(pass))
    return beepKey(pass);
  if (pass.cursorIndex < kFirstFileIndex) {
    // The directory may have disappeared since the listing was read, so it is checked again before
    // the change.
    if (!entryStillListed(pass, pass.cursorIndex)) {
      ShowError("Directory can not be entered.");
      return PassStep::kContinue;
    }
    changeDirectory(listingEntry(pass, pass.cursorIndex).view());
    return PassStep::kEnd;
  }
  commandForFile(pass);
  // The step is kContinue even though a command may now be pending; keyLoop sees the pending
  // command and ends the pass.
  return PassStep::kContinue;
}

PassStep commandScreen(NavigationPass&) {
  CrtClearScreen();
  navigator.screenMode = ScreenMode::kCommandLine;
  navigator.pendingCommand.clear();
  return PassStep::kEnd;
}

PassStep editPattern(NavigationPass& pass) {
  return editMatchPattern(pass) ? PassStep::kEnd : PassStep::kContinue;
}

PassStep rootward(NavigationPass& pass, std::string_view target) {
  // The depth was taken when the pass began and stays valid, because each change of directory here
  // ends the pass.
  if (pass.directoryDepth == 0) {
    ShowError("Already at root directory.");
    return PassStep::kContinue;
  }
  changeDirectory(target);
  return PassStep::kEnd;
}
PassStep toRoot(NavigationPass& pass) {
  return rootward(pass, "\\");
}
PassStep toParent(NavigationPass& pass) {
  return rootward(pass, "..");
}

void drawBothPanes(const NavigationPass& pass) {
  drawDirectoriesPane(pass);
  drawFilesPane(pass);
}

PassStep mark(NavigationPass& pass) {
  if (nothingHighlighted(pass))
    return beepKey(pass);
  markItem(pass);
  drawBothPanes(pass);
  return PassStep::kContinue;
}

PassStep unmark(NavigationPass& pass) {
  if (nothingHighlighted(pass))
    return beepKey(pass);
  unmarkItem(pass);
  drawBothPanes(pass);
  return PassStep::kContinue;
}

// A range of character codes with its action; a single key has first equal to last.
struct CharacterKey {
  uint8_t first;
  uint8_t last;
  Action action;
};

// Only capitals are listed because keyLoop converts the code first. The ranges do not overlap, so
// their order does not matter.
constexpr CharacterKey kCharacterKeys[] = {
    {'A', 'Z', letterCommand},
    {kCharEnter, kCharEnter, enterItem},
    {kCharTab, kCharTab, commandScreen},
    {'*', '*', editPattern},
    {'?', '?', editPattern},
    {'\\', '\\', toRoot},
    {'/', '/', toRoot},
    {'.', '.', toParent},
    {'+', '+', mark},
    {'-', '-', unmark},
};

PassStep marksJump(NavigationPass&) {
  jumpToMarks();
  return PassStep::kEnd;
}

PassStep dropMarks(NavigationPass& pass) {
  if (dropAllMarks())
    drawBothPanes(pass);
  return PassStep::kContinue;
}

PassStep toggleSafety(NavigationPass&) {
  // Nothing is drawn here, since keyLoop redraws the safety status before it reads the next key.
  navigator.deleteSafety = !navigator.deleteSafety;
  return PassStep::kContinue;
}

PassStep customizer(NavigationPass&) {
  launchCustomizer();
  return PassStep::kEnd;
}

PassStep deleteItem(NavigationPass& pass) {
  if (nothingHighlighted(pass))
    return beepKey(pass);
  // The step is handed on as it is, so a deletion can ask for kRebuild.
  return deleteHighlighted(pass);
}

// Keys without a character code, which dispatch tells apart by their scan code.
struct ExtendedKey {
  uint8_t scan;
  Action action;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {kScanAltM, marksJump},   {kScanAltU, dropMarks},
    {kScanIns, toggleSafety}, {kScanTab, customizer},  // Shift-Tab
    {kScanDel, deleteItem},
};

PassStep move(NavigationPass& pass) {
  Movement m = moveCursor(navigator.lastKey.scan, pass.cursorIndex, navigator.lastDirIndex,
                          navigator.lastFileIndex);
  if (m.beep) {
    Beep();
    return PassStep::kContinue;
  }
  // The new index is stored before any drawing, because the panes are drawn from the pass. For
  // kRedrawNone this is enough: keyLoop has already drawn the old item in normal colours and
  // highlights the new one next.
  pass.cursorIndex = m.cursor;
  if (m.redraw & kRedrawDirectories)
    drawDirectoriesPane(pass);
  if (m.redraw & kRedrawFiles)
    drawFilesPane(pass);
  return PassStep::kContinue;
}

PassStep dispatch(NavigationPass& pass) {
  const KeyPair key = navigator.lastKey;
  // A code of 0 marks an extended key. An unknown character beeps, while an unknown extended key
  // falls through to the end and is ignored silently.
  if (key.code != 0) {
    auto it = std::find_if(
        std::begin(kCharacterKeys), std::end(kCharacterKeys),
        [&](const CharacterKey& k) { return key.code >= k.first && key.code <= k.last; });
    return it == std::end(kCharacterKeys) ? beepKey(pass) : it->action(pass);
  }
  auto it = std::find_if(std::begin(kExtendedKeys), std::end(kExtendedKeys),
                         [&](const ExtendedKey& k) { return key.scan == k.scan; });
  if (it != std::end(kExtendedKeys))
    return it->action(pass);
  if (isMovementKey(key.scan)) {
    // With nothing listed there is nothing to move over.
    if (nothingHighlighted(pass))
      return beepKey(pass);
    return move(pass);
  }
  return PassStep::kContinue;
}

// Reads and acts on keys until an action asks for the rebuild point or the end
// of the pass; `actionKey` is the key that did.
// The pattern line and the safety status, redrawn before every key since a
// key may change either.
void drawStatusRows() {
  // The default pattern has no line of its own. An old line cannot linger, since a changed pattern
  // ends the pass and the next one clears the screen.
  if (!(navigator.matchPattern == "*.*")) {
    WriteAt(1, 2, 0x07, ("Current matching PATTERN = " + navigator.matchPattern).view());
  }
  drawSafetyStatus();
}

// The directory listed was removed from outside: DOS has moved the current
// directory to its nearest parent that is still there.
bool listedDirectoryGone() {
  // Compares with the name stored at the start of the pass. Actions that change the directory
  // themselves end the pass, so a difference seen here came from outside.
  return !(DirectoryOfDrive(navigator.currentDrive) == navigator.currentDirectory);
}

PassStep keyLoop(NavigationPass& pass, KeyPair& actionKey) {
  for (;;) {
    drawStatusRows();
    drawItem(pass, pass.highlightColours);
    navigator.lastKey = ReadKeyPair();
    // The key would act on names that are gone: the next pass lists the parent.
    if (listedDirectoryGone()) {
      ShowError("Directory no longer exists.");
      return PassStep::kEnd;
    }
    navigator.lastKey.code = AsciiUpper(navigator.lastKey.code);
    actionKey = navigator.lastKey;
    // The highlight is taken off before the action can move the cursor; otherwise the old item
    // would stay highlighted beside the new one.
    drawItem(pass, pass.normalColours);
    PassStep step = dispatch(pass);
    if (step != PassStep::kContinue)
      return step;
    if (!navigator.pendingCommand.empty())
      return PassStep::kEnd;
  }
}

// Everything below the path line, with the highlight placed by name.
void buildView(NavigationPass& pass) {
  restoreSelection(pass);
  // With no name remembered for this directory yet, the item now highlighted becomes the
  // selection.
  if (currentSelection().empty())
    rememberSelection(pass);
  drawDirectoriesPane(pass);
  drawFilesPane(pass);
  drawKeyBox();
  // Whatever notice the pass shows next stands over a complete screen.
  drawStatusRows();
}

// Without its listing the screen cannot show anything; the command line still
// works (EXIT, MEM, commands that free memory), so the navigator goes there.
void runWithoutListing() {
  CrtClearScreen();
  ShowError("Not enough memory for the directory listing.");
  navigator.screenMode = ScreenMode::kCommandLine;
  navigator.pendingCommand.clear();
}

}  // namespace

void commandForFile(NavigationPass& pass) {
  // The name must be remembered first, because the command is chosen from currentSelection.
  rememberSelection(pass);
  navigator.pendingCommand = commandForExtension(currentSelection().view());
}

void runNavigationScreen() {
  NavigationPass pass;
  DosAlloc(pass.listingBuffer, kListingBytes);
  if (pass.listingBuffer.isNull()) {
    runWithoutListing();
    return;
  }
  navigator.currentDrive = CurrentDriveLetter();
  navigator.currentDirectory = DirectoryOfDrive(navigator.currentDrive);
  pass.directoryDepth = directoryDepth(navigator.currentDirectory.view());
  CrtClearScreen();
  HideCursor();
  WriteAt(1, 1, 0x0A, navigator.currentDirectory.view());
  readListing(pass);
  fillDriveSelections();
  // Compared before the next statement overwrites the stored name. A cut listing is announced once
  // while the same directory is listed again; a pass whose listing is not cut resets the name, so
  // a later cut is announced anew.
  bool reported = navigator.cutListingReported == navigator.currentDirectory;
  navigator.cutListingReported = pass.listingCut ? navigator.currentDirectory : Text<65>();
  pass.listingCut = pass.listingCut && !reported;

  KeyPair actionKey;
  PassStep step = PassStep::kRebuild;
  // A rebuild draws the view again without another readListing in this loop. Each notice below is
  // cleared once shown, so it does not come back on a rebuild.
  while (step == PassStep::kRebuild) {
    buildView(pass);
    if (pass.listingCut) {
      ShowMessage("Too many entries: only 256 directories and 4784 files are listed.");
      pass.listingCut = false;
    }
    if (!navigator.startNotice.empty()) {
      ShowMessage(navigator.startNotice.view());
      navigator.startNotice.clear();
    }
    if (pass.unreadable) {
      ShowError("Directory can not be read.");
      pass.unreadable = false;
    }
    step = keyLoop(pass, actionKey);
  }

  // Done before DosFree, while the highlighted entry can still be read from the listing. Tab
  // leaves no command, so it is tested by its key.
  if (!navigator.pendingCommand.empty() || actionKey.code == kCharTab)
    rememberSelection(pass);
  ShowCursor();
  DosFree(pass.listingBuffer);
  CrtClearScreen();
}
