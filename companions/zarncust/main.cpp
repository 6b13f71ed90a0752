// ZARNCUST, the customizer: ZARNCUST [address]. Start-up in the order every
// program of ours keeps: console, DOS session, video.
#include <string>

#include "companions/zarncust/customizer.h"
#include "library/screen/text_windows.h"
#include "platform/console/console.h"
#include "platform/console/crt.h"
#include "platform/dos/environment.h"
#include "platform/dos/session.h"

namespace {

// The program's own image: its copy of the block and a little more.
constexpr uint16_t kImageParagraphs = 512;

std::string argumentOf(const std::string& tail) {
  size_t first = tail.find_first_not_of(' ');
  size_t last = tail.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : tail.substr(first, last - first + 1);
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleStart(ConsoleOptions{});
  DosSetArguments(argc, argv);
  DosSessionOptions session;
  session.imageParagraphs = kImageParagraphs;
  DosSessionStart(session);
  InitVideo();
  int exitCode = runCustomizer(argumentOf(DosCommandTail()));
  CrtClearScreen();
  ConsoleStop();
  return exitCode;
}
