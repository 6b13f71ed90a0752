// expandTemplate: turns a command template into command lines and runs them.
//
// ^B (the remembered item of the current drive), ^P (the install directory,
// backslashes written right after it dropped), ^I (a numbered "User Input"
// prompt each) and ^J (the latest typed input, after every ^I) are filled in
// over the whole line, which may grow to 255 characters meanwhile. Blanks
// around backticks go, the line is cut to 78 characters and split at
// backticks; runs of backticks count as one and empty segments are skipped. A
// backtick that came in with the item's name (^B) belongs to the name and
// separates nothing, so a listed name can never become a command of its own. A
// segment holding ^M runs once per mark with the mark's full name in place,
// the marks tidied before and after. Placeholders are capital letters only: a
// caret and a lower-case letter, ^m included, are passed on as written. Text
// put in by a step is not searched again by that step.
#pragma once

#include <string_view>

#include "navigator/builtins.h"

using LineRunner = void (*)(std::string_view line);

struct ExpansionState {
  // Where every command line goes, in order: runSegment. This is the one seam
  // for unit tests, which put a recorder here to see the lines without
  // running them.
  LineRunner runLine = runSegment;
};

extern ExpansionState expansion;

void expandTemplate(std::string_view commandTemplate);
