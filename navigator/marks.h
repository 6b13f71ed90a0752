// Marks: items of one directory chosen with "+" and dropped with "-", the
// input of the ^M placeholder and of MARK and UNMARK.
//
// markList is empty, or holds the marks' directory (currentDirectory form) as
// entry 1 and the marked names (as listed) as entries 2.., in marking order.
// A list holding entry 1 alone never persists. Marks survive changes of
// directory and drive; "+" in another directory drops them silently first.
#pragma once

#include "navigator/navigator_state.h"

// Marks the highlighted item and moves the highlight on.
void markItem(NavigationPass& pass);
// Unmarks the highlighted item and moves the highlight on.
void unmarkItem(NavigationPass& pass);
// Alt-U: true when there were marks and they were dropped (the panes must be
// drawn again); otherwise the message was shown.
bool dropAllMarks();
// Alt-M: to the marks' directory, or from there back to returnDirectory. A
// refused change is reported and leaves the navigator where it was.
void jumpToMarks();
