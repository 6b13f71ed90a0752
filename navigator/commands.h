// The navigator's command side, as the main loop and the navigation screen
// call it: the executor of pending commands, the command line screen, the run
// of \AUTOMENU.BAT, the title run at start-up and the customizer launch.
#pragma once

// Runs navigator.pendingCommand: whole-line built-ins, history, expansion and
// every segment in order.
void executePendingCommand();
// The command line screen (screenMode 1).
void runCommandScreen();
// The \AUTOMENU.BAT run of the Tab cycle (screenMode 2).
void runAutomenu();
// The title program, once at start-up.
void runTitle();
// Shift-Tab on the navigation screen: sets pendingCommand or shows an error.
void launchCustomizer();
