#include "navigator/marks.h"

#include "library/screen/message_box.h"
#include "library/support/heap.h"
#include "navigator/directory_panes.h"
#include "navigator/listing_identity.h"

namespace {

// Marks need a text block and possibly a larger list record.
constexpr uint32_t kRoomForAMark = 16;

// To the next directory or the next file, never from the last directory
// into the files.
void moveOn(NavigationPass& pass) {
  int16_t& c = pass.cursorIndex;
  if (c < navigator.lastDirIndex || (c >= kFirstFileIndex && c < navigator.lastFileIndex))
    ++c;
}

// A directory as the DOS change takes it: without its trailing backslash,
// except for a root (C:\ stays, C:\DOS\ becomes C:\DOS).
LongText changeForm(std::string_view directory) {
  LongText path(directory);
  if (path.length() > 3 && path.at(path.length()) == '\\')
    path.truncate(path.length() - 1);
  return path;
}

}  // namespace

void markItem(NavigationPass& pass) {
  drawItem(pass, pass.highlightColours);
  if (ListCount(navigator.markList) > 0 && !marksAreHere())
    clearMarks();
  Text<12> name = listingEntry(pass, pass.cursorIndex);
  if (name == "..") {
    ShowError("Parent directory can not be marked.");
    return;
  }
  if (HeapMaxAvail() < kRoomForAMark) {
    ShowError("Insufficient room for more marks.");
    return;
  }
  if (ListFind(navigator.markList, name.view()) >= 2) {
    ShowError("This item is already marked.");
    return;
  }
  if (ListCount(navigator.markList) == 0) {
    ListAppend(navigator.markList, navigator.currentDirectory.view());
  }
  uint16_t before = ListCount(navigator.markList);
  ListAppend(navigator.markList, name.view());
  rememberMarkIdentity((navigator.currentDirectory + name).view(),
                       listingIdentity(pass.cursorIndex));
  if (ListCount(navigator.markList) == before) {
    // The heap gave out after all: keep the list whole rather than leave the
    // directory entry alone in it.
    if (before == 1)
      ListDelete(navigator.markList, 1);
    ShowError("Insufficient room for more marks.");
    return;
  }
  moveOn(pass);
}

void unmarkItem(NavigationPass& pass) {
  drawItem(pass, pass.highlightColours);
  uint16_t i = marksAreHere()
                   ? ListFind(navigator.markList, listingEntry(pass, pass.cursorIndex).view())
                   : 0;
  if (i < 2) {
    ShowError("This item has not been marked.");
    return;
  }
  ListDelete(navigator.markList, i);
  moveOn(pass);
  if (ListCount(navigator.markList) == 1)
    ListDelete(navigator.markList, 1);
}

bool dropAllMarks() {
  if (ListCount(navigator.markList) == 0) {
    ShowError("No files or directories have been marked.");
    return false;
  }
  clearMarks();
  return true;
}

void jumpToMarks() {
  if (marksAreHere()) {
    // Emptied even when the change is refused, so that a vanished directory
    // does not keep Alt-M failing.
    if (!navigator.returnDirectory.empty())
      enterDirectory(navigator.returnDirectory.view());
    navigator.returnDirectory.clear();
  } else {
    navigator.returnDirectory = changeForm(navigator.currentDirectory.view());
    if (ListCount(navigator.markList) < 2) {
      ShowError("No items have been marked.");
    } else {
      enterDirectory(changeForm(ListGet(navigator.markList, 1).view()).view());
    }
  }
  navigator.pendingCommand.clear();
}
