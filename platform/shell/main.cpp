// COMMAND.COM: "/C line" runs the line and ends with ERRORLEVEL as its exit
// code; without /C it is the interactive prompt.
#include <string>

#include "platform/dos/code_page.h"
#include "platform/dos/environment.h"
#include "platform/dos/session.h"
#include "platform/shell/command_line.h"
#include "platform/shell/command_processor.h"
#include "platform/shell/redirection.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_environment.h"
#include "platform/shell/shell_state.h"

namespace {

// The command processor's resident part, in paragraphs of conventional memory.
constexpr uint16_t kImageParagraphs = 256;

// Position just after a "/C" that starts a word of the tail, or npos.
size_t afterRunSwitch(std::string_view tail) {
  for (size_t i = 0; i + 1 < tail.size(); ++i) {
    bool wordStart = i == 0 || tail[i - 1] == ' ' || tail[i - 1] == '\t';
    if (wordStart && tail[i] == '/' && (tail[i + 1] == 'C' || tail[i + 1] == 'c'))
      return i + 2;
  }
  return std::string_view::npos;
}

// The environment as SET left it, back to a booting program that ran this
// command processor for C:\AUTOEXEC.BAT.
void handBackShellEnvironment() {
  std::string block;
  for (const std::string& s : shellEnvironmentStrings()) {
    block += s;
    block.push_back('\0');
  }
  block.push_back('\0');
  DosHandBackEnvironment(block.data());
}

}  // namespace

int main(int argc, char** argv) {
  DosSetArguments(argc, argv);
  DosSessionOptions options;
  options.imageParagraphs = kImageParagraphs;
  DosSessionStart(options);
  loadShellEnvironmentOnUse(DosEnvironmentBlock);
  installBreakHandler();
  keepConsoleStreams();
  takeTerminal();

  // Started from a Unix shell, the arguments are host text (UTF-8); from one
  // of our programs they are DOS text already.
  bool exact = true;
  std::string tail =
      DosSessionBootedHere() ? Cp437FromUtf8(DosCommandTail(), &exact) : DosCommandTail();
  size_t line = afterRunSwitch(tail);
  if (line != std::string_view::npos) {
    runCommandLine(std::string_view(tail).substr(line));
  } else {
    runInteractive();
  }
  releaseTerminal();
  // Only a command processor that joined a session has a parent to hand its
  // environment back to; the one that booted it leaves its block unmade.
  if (!DosSessionBootedHere())
    handBackShellEnvironment();
  return shellState.errorLevel;
}
