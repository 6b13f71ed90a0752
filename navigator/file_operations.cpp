/*
 * Carries one Del from confirmation to the changed listing. deleteHighlighted asks, drains the key
 * queue, drops the item's mark and then hands the name to the file or the directory branch, chosen
 * by whether cursorIndex has reached kFirstFileIndex. Both kinds share one listing but have their
 * own last index, so a branch shrinks only its own range. The PassStep returned tells the
 * navigation pass whether to go on, rebuild or end.
 */
#include "navigator/file_operations.h"

#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "navigator/directory_panes.h"
#include "navigator/listing_identity.h"
#include "platform/console/keyboard.h"
#include "platform/dos/drives.h"

namespace {

// Moves the entries behind index down by one over it.
void removeEntry(NavigationPass& pass, int16_t index, int16_t& last) {
  for (int16_t i = index; i < last; ++i) {
    // Name and identity move together, because entryStillListed checks the name at an index
    // against the identity at the same index. With index 3 and last 5, entries 4 and 5 move to 3
    // and 4, and last becomes 4.
    setListingEntry(pass, i, listingEntry(pass, i + 1).view());
    setListingIdentity(i, listingIdentity(i + 1));
  }
  --last;
}

void dropMark(std::string_view name) {
  if (!marksAreHere())
    return;
  uint16_t i = ListFind(navigator.markList, name);
  // 0 means not found and entry 1 is the marks' directory, so marked names start at 2.
  if (i <= 1)
    return;
  ListDelete(navigator.markList, i);
  if (ListCount(navigator.markList) == 1)
    ListDelete(navigator.markList, 1);
}

// The listed file or directory is deleted only while its name still means
// it; otherwise the refusal is the one for a file that cannot be deleted.
void deleteFileEntry(NavigationPass& pass, std::string_view name) {
  if (!entryStillListed(pass, pass.cursorIndex) || DeleteFile(name) != 0) {
    drawItem(pass, pass.highlightColours);
    ShowError("File can not be deleted.  Probably read-only.");
    return;
  }
  removeEntry(pass, pass.cursorIndex, navigator.lastFileIndex);
  // Deleting the last file leaves the cursor one past the range, so it steps back onto the new
  // last file.
  if (navigator.lastFileIndex >= kFirstFileIndex && pass.cursorIndex > navigator.lastFileIndex) {
    pass.cursorIndex = navigator.lastFileIndex;
  }
}

void deleteDirectoryEntry(NavigationPass& pass, std::string_view name) {
  if (!entryStillListed(pass, pass.cursorIndex) || DosRemoveDirectory(name) != 0) {
    drawItem(pass, pass.highlightColours);
    ShowError("Directory can not be deleted.  Either read-only or not empty");
    return;
  }
  removeEntry(pass, pass.cursorIndex, navigator.lastDirIndex);
  if (navigator.lastDirIndex >= 0 && pass.cursorIndex > navigator.lastDirIndex) {
    pass.cursorIndex = navigator.lastDirIndex;
  }
}

}  // namespace

bool confirmDelete(NavigationPass& pass) {
  if (!navigator.deleteSafety)
    return true;
  drawItem(pass, pass.highlightColours);
  return AskYesNo("Delete?", &navigator.lastKey);
}

PassStep deleteHighlighted(NavigationPass& pass) {
  if (!confirmDelete(pass))
    return PassStep::kContinue;
  // Keys queued while the key was held down must not delete what follows.
  while (BiosKeyWaiting())
    navigator.lastKey = ReadKeyPair();
  Text<12> name = listingEntry(pass, pass.cursorIndex);
  dropMark(name.view());
  if (pass.cursorIndex >= kFirstFileIndex) {
    deleteFileEntry(pass, name.view());
  } else {
    deleteDirectoryEntry(pass, name.view());
  }
  // Index 0 may still hold "..", hence the test for below 1. It runs after a refusal too, so Del
  // on ".." of an otherwise empty directory also leaves it.
  if (pass.directoryDepth > 0 && navigator.lastDirIndex < 1 &&
      navigator.lastFileIndex < kFirstFileIndex) {
    changeDirectory("..");
    // With no command pending, runScreensUntilCommand shows a screen again instead of returning.
    navigator.pendingCommand.clear();
    navigator.deleteSafety = true;
    return PassStep::kEnd;
  }
  rememberSelection(pass);
  return PassStep::kRebuild;
}
