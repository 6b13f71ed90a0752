#include "navigator/template_expansion.h"

#include <algorithm>
#include <string>

#include "library/dos/dos_search.h"
#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "navigator/config_block.h"
#include "navigator/listing_identity.h"
#include "navigator/navigator_state.h"
#include "navigator/user_input.h"
#include "platform/console/crt.h"

ExpansionState expansion;

namespace {

constexpr char kSeparator = '`';
constexpr size_t kLongestLine = 255;
constexpr size_t kCommandLineLength = 78;
constexpr uint8_t kPlainText = 0x07;

// The line while its placeholders are filled in, and for each character
// whether it came in with the highlighted item's name. What a name holds is
// only ever the name: its backticks separate no commands (Enter on a file
// named a`zz views that file and never runs zz) and its ^M, ^P, ^I or ^J are
// no placeholders ("del ^B" on a file named X^M deletes that file, not the marks).
struct Line {
  std::string text;
  std::string ofName;  // one flag per character of text
};

// Appends what fits in 255 characters, as a join of texts does.
void append(Line& line, std::string_view s, bool ofName) {
  s = s.substr(0, kLongestLine - line.text.size());
  line.text += s;
  line.ofName.append(s.size(), ofName);
}

void appendPart(Line& line, const Line& from, size_t pos, size_t count = std::string::npos) {
  count = std::min(count, from.text.size() - pos);
  count = std::min(count, kLongestLine - line.text.size());
  line.text.append(from.text, pos, count);
  line.ofName.append(from.ofName, pos, count);
}

void erase(Line& line, size_t pos, size_t count) {
  line.text.erase(pos, count);
  line.ofName.erase(pos, count);
}

bool isSeparator(const Line& line, size_t i) {
  return i < line.text.size() && line.text[i] == kSeparator && !line.ofName[i];
}

// The next occurrence of a placeholder from `from` on, outside the name.
size_t findPlaceholder(const Line& line, std::string_view placeholder, size_t from = 0) {
  for (size_t at = line.text.find(placeholder, from); at != std::string::npos;
       at = line.text.find(placeholder, at + 1)) {
    if (line.ofName.find('\1', at) >= at + placeholder.size())
      return at;
  }
  return std::string::npos;
}

// Every occurrence that stands in the text now, left to right; the value put
// in is not searched again.
Line replaceEach(const Line& line, std::string_view placeholder, std::string_view value,
                 bool valueOfName = false) {
  Line result;
  size_t from = 0;
  for (size_t at = findPlaceholder(line, placeholder); at != std::string::npos;
       at = findPlaceholder(line, placeholder, from)) {
    appendPart(result, line, from, at - from);
    append(result, value, valueOfName);
    from = at + placeholder.size();
  }
  appendPart(result, line, from);
  return result;
}

// Each ^I in turn, searching from the start again after every answer, so a
// ^I the user typed is asked for as well.
void askForEachInput(Line& line) {
  int number = 0;
  for (size_t at = findPlaceholder(line, "^I"); at != std::string::npos;
       at = findPlaceholder(line, "^I")) {
    LongText answer = askUserInput(++number);
    Line joined;
    appendPart(joined, line, 0, at);
    append(joined, answer.view(), false);
    appendPart(joined, line, at + 2);
    line = joined;
  }
}

// Blanks directly before a separator go, then those directly after one.
void dropBlanksAroundSeparators(Line& line) {
  for (size_t i = line.text.size(); i-- > 0;) {
    if (line.text[i] == ' ' && isSeparator(line, i + 1))
      erase(line, i, 1);
  }
  for (size_t i = 0; i < line.text.size(); ++i) {
    while (isSeparator(line, i) && i + 1 < line.text.size() && line.text[i + 1] == ' ')
      erase(line, i + 1, 1);
  }
}

void showAndRun(std::string_view line) {
  ClearBox(2, 2, 79, 2);
  // Only the row's 78 cells: a longer per-mark line would run over the frame.
  WriteAt(2, 2, kPlainText, line.substr(0, kCommandLineLength));
  expansion.runLine(line);
}

// Drops marks whose file or directory is gone, or whose name has come to
// mean another; a list left with only its directory is emptied.
void tidyMarks() {
  for (uint16_t i = ListCount(navigator.markList); i >= 2; --i) {
    LongText full = ListGet(navigator.markList, 1) + ListGet(navigator.markList, i);
    if (!PathExists(full.view()) || !StillNamesFile(full.view(), markIdentity(full.view())))
      ListDelete(navigator.markList, i);
  }
  if (ListCount(navigator.markList) == 1)
    clearMarks();
}

void runForEachMark(const Line& segment) {
  tidyMarks();
  uint16_t count = ListCount(navigator.markList);
  // A built-in among the per-mark lines may change the list itself.
  for (uint16_t i = 2; i <= count && i <= ListCount(navigator.markList); ++i) {
    LongText full = ListGet(navigator.markList, 1) + ListGet(navigator.markList, i);
    showAndRun(replaceEach(segment, "^M", full.view()).text);
  }
  tidyMarks();
}

}  // namespace

void expandTemplate(std::string_view commandTemplate) {
  Line line;
  append(line, commandTemplate, false);
  // The highlighted name stands for the file it was listed for, or nothing.
  LongText selection = currentSelection();
  if (findPlaceholder(line, "^B") != std::string::npos && !selection.empty() &&
      !StillNamesFile((navigator.currentDirectory + selection).view(),
                      selectionIdentity(navigator.currentDrive, selection.view()))) {
    ShowError("File not found.");
    return;
  }
  line = replaceEach(line, "^B", currentSelection().view(), true);
  for (size_t at = findPlaceholder(line, "^P\\"); at != std::string::npos;
       at = findPlaceholder(line, "^P\\")) {
    erase(line, at + 2, 1);
  }
  line = replaceEach(line, "^P", config().installDirectory.text().view());
  askForEachInput(line);
  line = replaceEach(line, "^J", navigator.lastUserInput.view());
  dropBlanksAroundSeparators(line);
  if (line.text.size() > kCommandLineLength)
    erase(line, kCommandLineLength, std::string::npos);

  ClearBox(1, 4, 80, 25);
  CrtGotoXY(1, 4);

  for (size_t start = 0; start < line.text.size();) {
    if (isSeparator(line, start)) {
      ++start;
      continue;
    }
    size_t end = start;
    while (end < line.text.size() && !isSeparator(line, end))
      ++end;
    Line segment;
    appendPart(segment, line, start, end - start);
    if (findPlaceholder(segment, "^M") == std::string::npos) {
      showAndRun(segment.text);
    } else {
      runForEachMark(segment);
    }
    start = end;
  }
}
