// The child terminal, as a started console offers it to whoever starts
// programs: a presenting console runs its children in the child terminal, a
// program without one lets them inherit its streams. Reached only through
// this offer, so a program that never presents (COMMAND.COM /C) links
// neither the presenter nor the terminal emulation.
#pragma once

#include <string>
#include <vector>

#include "platform/console/child_terminal.h"

struct ChildTerminalOffer {
  void (*adjustEnvironment)(std::vector<std::string>& environment);
  int (*run)(ChildTerminalStart start, void* context, int* pid, int* waitStatus);
};

// Null while the console does not present (before ConsoleStart on a terminal,
// headless, after ConsoleStop).
const ChildTerminalOffer* ChildTerminalOffered();
void OfferChildTerminal(const ChildTerminalOffer* offer);
