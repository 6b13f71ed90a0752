// The two programs of the product that the navigator starts: the title
// program once at start-up, and the customizer on Shift-Tab, which is handed
// the real-mode address of the configuration block's marker (configMarkerAddress,
// 8 hexadecimal digits, segment first) so that it can change the live block
// while the navigator waits.
#pragma once

// The title program, once at start-up.
void runTitle();
// Shift-Tab on the navigation screen: sets pendingCommand or shows an error.
void launchCustomizer();
