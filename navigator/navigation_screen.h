// The navigation screen (screenMode 0). One call is one pass: it takes the
// listing buffer from DOS, reads the current drive, directory and listing,
// draws the panes and acts on keys until a key leaves a command in
// pendingCommand or ends the pass otherwise (a change of directory, screen or
// match pattern). The buffer is given back before the pass returns, so no
// command ever runs while it is held.
#pragma once

#include "navigator/navigator_state.h"

void runNavigationScreen();
// Enter on a file: remembers it and sets pendingCommand by its extension.
void commandForFile(NavigationPass& pass);
