/*
 * Copies text to the output byte by byte, following the cursor column, until the rows run out;
 * column and rowsLeft carry over from call to call.
 */
#include "companions/scro/pager.h"

namespace {

constexpr char kCr = '\r', kLf = '\n', kTab = '\t', kBackspace = '\b', kBell = 7;
constexpr int kTabWidth = 8;

}  // namespace

size_t PagerFeed(Pager& pager, std::string_view text, std::string* shown) {
  size_t used = 0;
  for (char c : text) {
    if (pager.rowsLeft <= 0)
      break;
    bool moves = c != kCr && c != kLf && c != kBackspace && c != kBell;
    // The break waits for the next character, so CR LF after an exactly full row adds no empty
    // one. If the break takes the last row, c stays uncounted and comes again in the next call.
    if (moves && pager.column >= pager.columns) {
      *shown += "\r\n";
      pager.column = 0;
      if (--pager.rowsLeft <= 0)
        break;
    }
    *shown += c;
    ++used;
    if (c == kLf) {
      pager.column = 0;
      --pager.rowsLeft;
    } else if (c == kCr) {
      pager.column = 0;
    } else if (c == kBackspace) {
      pager.column = pager.column > 0 ? pager.column - 1 : 0;
    } else if (c == kTab) {
      pager.column = (pager.column / kTabWidth + 1) * kTabWidth;
    } else if (c != kBell) {
      ++pager.column;
    }
  }
  return used;
}
