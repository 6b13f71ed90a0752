// The two programs of the product that the navigator starts: the title
// program once at start-up, and the customizer on Shift-Tab, which is handed
// the real-mode address of the configuration block's marker (configMarkerAddress,
// 8 hexadecimal digits, segment first) so that it can change the live block
// while the navigator waits. Implements runTitle and launchCustomizer of
// commands.h.
#pragma once

#include "navigator/commands.h"
