/*
 * Turns byte offsets into lines, pages, matches and screen cells, with no state of its own beyond
 * what the FileWindow caches. LineAt, FindText and ExpandLine loop over spans, because a span
 * stops at the end of its block; an empty span ends the loop, so bytes that cannot be read do not
 * hold it up forever. The backward scans go byte by byte and give up after kLineCap bytes, so a
 * file without LFs costs no more.
 */
#include "companions/ogle/text_lines.h"

#include <algorithm>
#include <string>

#include "platform/dos/code_page.h"

namespace {

constexpr uint8_t kLf = 0x0A, kCr = 0x0D, kTab = 0x09;
constexpr uint32_t kTabWidth = 8;

// Offset of the last LF in [low, high), or -1.
int64_t lastNewlineBefore(FileWindow& window, uint32_t low, uint32_t high) {
  for (uint32_t p = high; p > low; --p)
    if (WindowByte(window, p - 1) == kLf)
      return p - 1;
  return -1;
}

}  // namespace

TextLine LineAt(FileWindow& window, uint32_t start) {
  TextLine line{start, start, start, false};
  uint32_t limit = start + std::min(kLineCap, window.size - start);
  uint32_t p = start;
  while (p < limit) {
    std::string_view span = WindowSpan(window, p, limit - p);
    if (span.empty())
      break;
    size_t lf = span.find(static_cast<char>(kLf));
    if (lf != std::string_view::npos) {
      uint32_t at = p + static_cast<uint32_t>(lf);
      // When at equals start, the byte before belongs to an earlier line or piece, and dropping it
      // would put end before start.
      line.end = at > start && WindowByte(window, at - 1) == kCr ? at - 1 : at;
      line.next = at + 1;
      line.endsWithNewline = true;
      return line;
    }
    p += static_cast<uint32_t>(span.size());
  }
  line.end = line.next = p;
  return line;
}

uint32_t PreviousLineStart(FileWindow& window, uint32_t start) {
  if (start == 0)
    return 0;
  // The previous line ends just before start; its own LF (if any) is at start - 1.
  uint32_t textEnd = WindowByte(window, start - 1) == kLf ? start - 1 : start;
  // If no LF turns up within kLineCap bytes, the cut is made there: from 8203, with an LF at 8202
  // and none before it, the result is 8202 - 4096 = 4106.
  uint32_t low = textEnd > kLineCap ? textEnd - kLineCap : 0;
  int64_t lf = lastNewlineBefore(window, low, textEnd);
  if (lf >= 0)
    return static_cast<uint32_t>(lf + 1);
  return low;
}

uint32_t LineStartOf(FileWindow& window, uint32_t offset) {
  uint32_t low = offset > kLineCap ? offset - kLineCap : 0;
  int64_t lf = lastNewlineBefore(window, low, offset);
  return lf >= 0 ? static_cast<uint32_t>(lf + 1) : low;
}

uint32_t LastPageTop(FileWindow& window, int rows) {
  uint32_t top = window.size;
  // A final LF ends the last line rather than starting an empty one.
  if (top > 0)
    top = PreviousLineStart(window, top);
  // The step above has already placed the last line, so i starts at 1: for four lines "1" to "4"
  // of two bytes each and 2 rows, top goes 8, 6, 4.
  for (int i = 1; i < rows && top > 0; ++i)
    top = PreviousLineStart(window, top);
  return top;
}

FoundText FindText(FileWindow& window, uint32_t from, std::string_view text) {
  FoundText result;
  if (text.empty())
    return result;
  std::string folded;
  // Folding goes byte for byte, so the folded text is as long as the match in the file.
  for (char c : text)
    folded += static_cast<char>(Cp437Upper(static_cast<uint8_t>(c)));
  uint8_t first = static_cast<uint8_t>(folded[0]);
  uint32_t p = from;
  while (p < window.size && window.size - p >= folded.size()) {
    std::string_view span = WindowSpan(window, p, window.size - p);
    if (span.empty())
      break;
    for (size_t i = 0; i < span.size(); ++i) {
      uint8_t c = static_cast<uint8_t>(span[i]);
      if (Cp437Upper(c) == first) {
        uint32_t at = p + static_cast<uint32_t>(i);
        size_t k = 1;
        // The rest is compared through WindowByte rather than the span, since a match may run on
        // into the next block.
        while (k < folded.size() && at + k < window.size &&
               Cp437Upper(WindowByte(window, at + static_cast<uint32_t>(k))) ==
                   static_cast<uint8_t>(folded[k]))
          ++k;
        if (k == folded.size()) {
          result.found = true;
          result.offset = at;
          return result;
        }
      }
      // Reached only when no match starts at this byte, so the count covers just the bytes before
      // the match.
      if (c == kLf)
        ++result.newlines;
    }
    p += static_cast<uint32_t>(span.size());
  }
  return result;
}

uint32_t ColumnOf(FileWindow& window, const TextLine& line, uint32_t offset) {
  uint32_t column = 0;
  // A tab at column 1 leads to (1 / 8 + 1) * 8 = 8, and one at column 8 leads to 16.
  for (uint32_t p = line.start; p < offset && p < line.end; ++p)
    column = WindowByte(window, p) == kTab ? (column / kTabWidth + 1) * kTabWidth : column + 1;
  return column;
}

uint32_t ExpandLine(FileWindow& window, const TextLine& line, uint32_t leftColumn, int width,
                    uint32_t markStart, uint32_t markEnd, RowImage* row) {
  std::fill(row->chars, row->chars + width, ' ');
  std::fill(row->marked, row->marked + width, false);
  uint32_t column = 0;
  auto put = [&](uint8_t c, bool mark) {
    if (column >= leftColumn && column < leftColumn + static_cast<uint32_t>(width)) {
      row->chars[column - leftColumn] = c;
      row->marked[column - leftColumn] = mark;
    }
    // Cells outside the row are counted too, since tab stops and the returned width are measured
    // from the start of the line.
    ++column;
  };
  uint32_t p = line.start;
  while (p < line.end) {
    std::string_view span = WindowSpan(window, p, line.end - p);
    if (span.empty())
      break;
    for (char ch : span) {
      uint8_t c = static_cast<uint8_t>(ch);
      bool mark = p >= markStart && p < markEnd;
      if (c == kTab) {
        // The test comes last so that a tab that already stands on a stop still fills eight
        // columns.
        do
          put(' ', mark);
        while (column % kTabWidth != 0);
      } else {
        put(c, mark);
      }
      ++p;
    }
  }
  return column;
}
