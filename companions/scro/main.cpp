// SCRO: pages its standard input on the console itself (CON), so that the
// pages show even when its standard output goes to NUL, as in the template
// "dir | scro >nul". "-- More --" on the last row waits: Space shows a page,
// Enter a line, Esc, Q or Ctrl-C stop. At the end of the input "-- End --"
// waits for a key, since a caller such as ZARN draws its own screen again
// as soon as SCRO ends.
#include <string>

#include "companions/scro/pager.h"
#include "platform/console/con_device.h"
#include "platform/console/pc_key_codes.h"
#include "platform/dos/environment.h"
#include "platform/dos/files.h"
#include "platform/dos/session.h"

namespace {

constexpr DosHandle kStandardInput = 0;
constexpr uint16_t kChunk = 4096;
// Input ends at the end-of-file mark, as DOS text does.
constexpr char kEndOfFile = 0x1A;

enum class Answer { kPage, kLine, kStop };

// Shows the prompt on the row the text left free and takes it away again.
Answer ask(std::string_view prompt, bool anyKeyGoesOn) {
  ConDeviceWrite(prompt);
  Answer answer = Answer::kStop;
  for (;;) {
    BiosKey key{0, 0};
    if (!ConDeviceReadKey(&key))
      break;
    if (key.code == kCharEsc || key.code == 'q' || key.code == 'Q' || key.code == kCharCtrlC)
      break;
    if (key.code == ' ' || anyKeyGoesOn) {
      answer = Answer::kPage;
      break;
    }
    if (key.code == kCharEnter) {
      answer = Answer::kLine;
      break;
    }
    ConDeviceWrite("\a");
  }
  ConDeviceWrite("\r" + std::string(prompt.size(), ' ') + "\r");
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  DosSetArguments(argc, argv);
  DosSessionStart(DosSessionOptions{});
  if (!ConDeviceOpen())
    return 1;
  Pager pager;
  pager.columns = ConDeviceColumns();
  int pageRows = ConDeviceRows() - 1;
  pager.rowsLeft = pageRows;
  char buffer[kChunk];
  bool stopped = false;
  bool ended = false;
  while (!stopped && !ended) {
    uint16_t got = 0;
    if (DosReadFile(kStandardInput, buffer, kChunk, &got) != 0 || got == 0)
      break;
    std::string_view text(buffer, got);
    size_t mark = text.find(kEndOfFile);
    if (mark != std::string_view::npos) {
      text = text.substr(0, mark);
      ended = true;
    }
    while (!text.empty()) {
      std::string shown;
      size_t used = PagerFeed(pager, text, &shown);
      ConDeviceWrite(shown);
      text.remove_prefix(used);
      if (pager.rowsLeft > 0)
        continue;
      Answer answer = ask("-- More --", false);
      if (answer == Answer::kStop) {
        stopped = true;
        break;
      }
      pager.rowsLeft = answer == Answer::kLine ? 1 : pageRows;
    }
  }
  if (!stopped) {
    if (pager.column != 0)
      ConDeviceWrite("\r\n");
    ask("-- End --", true);
  }
  ConDeviceClose();
  return 0;
}
