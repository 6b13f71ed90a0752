// Inside the console: holding back signals from outside for a moment, a stop
// and a continue above all, while the terminal is written or the sequences
// their handlers send are made.
#pragma once

#include <signal.h>

#include <initializer_list>

// Blocks `signals`; returns the mask to give back with ReleaseSignals.
sigset_t HoldSignals(std::initializer_list<int> signals);
// Gives back the mask HoldSignals returned; a held signal comes now.
void ReleaseSignals(const sigset_t& previous);

// Blocks SIGTSTP and SIGCONT; returns the mask to give back.
sigset_t HoldStopSignals();
// Gives back the mask HoldStopSignals returned; a held signal comes now.
void ReleaseStopSignals(const sigset_t& previous);
