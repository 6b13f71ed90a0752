/*
 * Removes an equal entry before checking the depth, so repeating a command costs a full list no
 * other entry.
 */
#include "navigator/history.h"

#include "navigator/navigator_state.h"

void recordHistory(std::string_view command) {
  StringList& history = navigator.historyList;
  uint16_t equal = ListFind(history, command);
  if (equal != 0)
    ListDelete(history, equal);
  if (ListCount(history) == kHistoryDepth)
    ListDelete(history, kHistoryDepth);
  ListInsert(history, 1, command);
}
