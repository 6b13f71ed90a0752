#include "navigator/template_expansion.h"

#include "library/dos/dos_services.h"
#include "library/screen/video.h"
#include "library/support/string_utils.h"
#include "navigator/config_block.h"
#include "navigator/navigator_state.h"
#include "navigator/user_input.h"
#include "platform/console/crt.h"

ExpansionState expansion;

namespace {

constexpr char kSeparator = '`';
constexpr int kCommandLineLength = 78;
constexpr uint8_t kPlainText = 0x07;

// Every occurrence that stands in the text now, left to right; the value put
// in is not searched again.
LongText replaceEach(std::string_view text, std::string_view placeholder, std::string_view value) {
  LongText result;
  size_t from = 0;
  for (size_t at = text.find(placeholder); at != std::string_view::npos;
       at = text.find(placeholder, from)) {
    result += text.substr(from, at - from);
    result += value;
    from = at + placeholder.size();
  }
  result += text.substr(from);
  return result;
}

// Each ^I in turn, searching from the start again after every answer, so a
// ^I the user typed is asked for as well.
LongText askForEachInput(LongText line) {
  int number = 0;
  for (int at = TextPos("^I", line.view()); at != 0; at = TextPos("^I", line.view())) {
    LongText answer = askUserInput(++number);
    LongText joined(line.view().substr(0, at - 1));
    joined += answer;
    joined += line.view().substr(at + 1);
    line = joined;
  }
  return line;
}

void showAndRun(std::string_view line) {
  ClearBox(2, 2, 79, 2);
  // Only the row's 78 cells: a longer per-mark line would run over the frame.
  WriteAt(2, 2, kPlainText, line.substr(0, kCommandLineLength));
  expansion.runLine(line);
}

// Drops marks whose file or directory is gone; a list left with only its
// directory is emptied.
void tidyMarks() {
  for (uint16_t i = ListCount(navigator.markList); i >= 2; --i) {
    LongText full = ListGet(navigator.markList, 1) + ListGet(navigator.markList, i);
    if (!pathExists(full.view()))
      ListDelete(navigator.markList, i);
  }
  if (ListCount(navigator.markList) == 1)
    clearMarks();
}

void runForEachMark(std::string_view segment) {
  tidyMarks();
  uint16_t count = ListCount(navigator.markList);
  // A built-in among the per-mark lines may change the list itself.
  for (uint16_t i = 2; i <= count && i <= ListCount(navigator.markList); ++i) {
    LongText full = ListGet(navigator.markList, 1) + ListGet(navigator.markList, i);
    showAndRun(replaceEach(segment, "^M", full.view()).view());
  }
  tidyMarks();
}

}  // namespace

void expandTemplate(std::string_view commandTemplate) {
  LongText line(commandTemplate);
  line = replaceEach(line.view(), "^B", currentSelection().view());
  line = ReplaceAll("^P\\", "^P", line.view());
  line = replaceEach(line.view(), "^P", config().installDirectory.text().view());
  line = askForEachInput(line);
  line = replaceEach(line.view(), "^J", navigator.lastUserInput.view());
  line = ReplaceAll(" `", "`", line.view());
  line = ReplaceAll("` ", "`", line.view());
  line.truncate(kCommandLineLength);

  ClearBox(1, 4, 80, 25);
  CrtGotoXY(1, 4);

  std::string_view rest = line.view();
  while (!rest.empty()) {
    size_t start = rest.find_first_not_of(kSeparator);
    if (start == std::string_view::npos)
      break;
    rest.remove_prefix(start);
    size_t end = rest.find(kSeparator);
    std::string_view segment = rest.substr(0, end);
    rest.remove_prefix(segment.size());
    if (segment.find("^M") == std::string_view::npos) {
      showAndRun(segment);
    } else {
      runForEachMark(segment);
    }
  }
}
