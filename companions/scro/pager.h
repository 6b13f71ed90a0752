// SCRO's paging: which part of its input fits the rows still allowed on the
// screen, counting the rows the text takes on a screen `columns` wide (a
// line longer than the screen takes several; a tab goes to the next 8th
// column). Pure: text in, what to show out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Pager {
  int columns = 80;
  int column = 0;    // 0-based cursor column
  int rowsLeft = 0;  // row ends that may still be written before the prompt
};

// Appends to *shown what of `text` can be shown now and returns how many
// bytes of it that took; fewer than text.size() means the allowance ran out
// and the prompt is due before the rest. A row too long for the screen is
// broken with CR LF, so the prompt always starts a row of its own.
size_t PagerFeed(Pager& pager, std::string_view text, std::string* shown);
