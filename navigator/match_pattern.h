// The match pattern of the Files pane, edited in a small box over the KEY box
// with "*" or "?". Empty becomes "*.*"; "!" and ".!" become "*.!", which
// lists the BAT, COM and EXE files (see readFiles).
#pragma once

#include "navigator/navigator_state.h"

// Lets the user edit matchPattern; true when the pattern changed (the pass
// must end so that the next one lists with it). Esc keeps the old pattern.
bool editMatchPattern(NavigationPass& pass);
