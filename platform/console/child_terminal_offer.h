// The child terminal, as offered to whoever starts programs: while the
// console presents, a program that offered it runs its children in the child
// terminal; otherwise they inherit its streams. Reached only through this
// offer, so a program that runs no children while it presents (OGLE, the
// title, COMMAND.COM) links neither the terminal emulation nor, unless it
// presents, the presenter.
#pragma once

#include <string>
#include <vector>

#include "platform/console/child_terminal.h"

struct ChildTerminalOffer {
  void (*adjustEnvironment)(std::vector<std::string>& environment);
  int (*run)(ChildTerminalStart start, void* context, int* pid, int* waitStatus);
};

// The child terminal of child_terminal.h.
extern const ChildTerminalOffer kChildTerminal;

// Made by a program that runs children while it presents, before it runs one.
void OfferChildTerminal(const ChildTerminalOffer* offer);
// Set by the console: true while it presents (started on a terminal, not
// headless).
void MarkConsolePresenting(bool presenting);
// The offer while the console presents, else null.
const ChildTerminalOffer* ChildTerminalOffered();
