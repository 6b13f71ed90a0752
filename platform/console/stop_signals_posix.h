// Inside the console: holding back a stop and a continue from outside while
// the terminal is written or the sequences their handlers send are made.
#pragma once

#include <signal.h>

// Blocks SIGTSTP and SIGCONT; returns the mask to give back.
sigset_t HoldStopSignals();
// Gives back the mask HoldStopSignals returned; a held signal comes now.
void ReleaseStopSignals(const sigset_t& previous);
