// A terminal's compiled description, read straight from the file curses
// would load for it: the standard capabilities only, looked up by their
// terminfo names with curses' own answers for absent and unknown ones.
//
// Reading it costs an open and a read; curses' own set-up of a description
// asks the system about the user, every directory of its search and the
// terminal's modes and size first. So a program that only needs to know what
// the terminal can do before it shows its first screen reads it here, and
// leaves curses its own reading for later.
#pragma once

#include <string>
#include <vector>

struct TerminalDescription {
  std::string file;          // the compiled entry, as read
  std::vector<int> numbers;  // by standard index; -1 absent
  std::vector<int> strings;  // offsets into `file`; -1 absent or cancelled
  std::vector<bool> flags;   // by standard index
};

// The description of terminal type `term` ($TERM when null), found in
// curses' order: $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS (an empty
// entry meaning /usr/share/terminfo), then /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo. The variables count only where the program runs with
// its user's own rights, as curses has it. False when no readable, well-formed
// entry is found.
bool ReadTerminalDescription(const char* term, TerminalDescription* out);

// As tigetflag: 1 or 0; -1 when `name` names no boolean capability.
int DescriptionFlag(const TerminalDescription& description, const char* name);
// As tigetnum: the value; -1 when absent; -2 when `name` names no number.
int DescriptionNumber(const TerminalDescription& description, const char* name);
// As tigetstr: the value; null when absent or cancelled; (char*) -1 when
// `name` names no string capability. Valid while `description` lives.
const char* DescriptionString(const TerminalDescription& description, const char* name);
