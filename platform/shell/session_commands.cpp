// ECHO, SET, PATH, PROMPT, VER, REM, PAUSE, CLS and EXIT.
#include "platform/dos/environment.h"
#include "platform/shell/command_line.h"
#include "platform/shell/internal_commands.h"
#include "platform/shell/shell_console.h"
#include "platform/shell/shell_environment.h"
#include "platform/shell/shell_messages.h"
#include "platform/shell/shell_state.h"
#include "platform/text/ascii.h"

namespace {

// The result is a view into the caller's text. All blanks give an empty view, because substr at
// npos would throw.
std::string_view withoutLeadingBlanks(std::string_view s) {
  size_t first = s.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view withoutTrailingBlanks(std::string_view s) {
  size_t last = s.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// The command processor's copy and the block its programs inherit change together.
void setVariable(std::string_view name, std::string_view value) {
  setShellVariable(name, value);
  DosSetEnvironmentVariable(name, value);
}

}  // namespace

bool runEcho(std::string_view tail) {
  // The tail starts right after the command's name, separator included. "ECHO" and "ECHO  " show
  // the state, while "ECHO." goes on; past this test the tail has at least one character, which
  // substr(1) relies on.
  if (withoutLeadingBlanks(tail).empty() && (tail.empty() || tail[0] == ' ' || tail[0] == '\t')) {
    writeOutputLine(shellState.echoOn ? kMsgEchoOn : kMsgEchoOff);
    return true;
  }
  // The character after ECHO only separates: "ECHO." prints an empty line.
  std::string_view text = tail.substr(1);
  // The trimmed, upper-cased word serves only the comparison. "ECHO  hi" has the tail "  hi" and
  // prints " hi", keeping its second blank and its case.
  std::string word = AsciiUpperText(withoutTrailingBlanks(withoutLeadingBlanks(text)));
  if (word == "ON" || word == "OFF") {
    shellState.echoOn = word == "ON";
  } else {
    writeOutputLine(text);
  }
  return true;
}

bool runSet(std::string_view tail) {
  std::string_view text = withoutLeadingBlanks(tail);
  if (text.empty()) {
    for (const std::string& entry : shellEnvironmentStrings())
      writeOutputLine(entry);
    return true;
  }
  size_t equals = text.find('=');
  // Blanks before the sign are dropped and those after it belong to the value: "SET a = b" stores
  // "A= b". Without a sign, the whole text becomes the name and is refused below.
  std::string name = AsciiUpperText(withoutTrailingBlanks(text.substr(0, equals)));
  if (equals == std::string_view::npos || name.empty()) {
    writeMessage(kMsgSyntaxError);
    return false;
  }
  // "SET X=" passes an empty value, which removes X from the command processor's copy.
  setVariable(name, text.substr(equals + 1));
  return true;
}

bool runPath(std::string_view tail) {
  std::string_view text = withoutLeadingBlanks(tail);
  // "PATH C:\DOS", "PATH=C:\DOS" and "PATH = C:\DOS" all end up as the same text.
  if (!text.empty() && text[0] == '=')
    text = withoutLeadingBlanks(text.substr(1));
  text = withoutTrailingBlanks(text);
  if (text.empty()) {
    writeOutputLine(shellVariableSet("PATH") ? "PATH=" + shellVariable("PATH") : kMsgNoPath);
    return true;
  }
  // A lone semicolon becomes an empty value, which removes the variable, so the next bare PATH
  // answers "No Path".
  setVariable("PATH", text == ";" ? "" : AsciiUpperText(text));
  return true;
}

// "PROMPT $P$G" (or "PROMPT=$P$G") sets it, PROMPT alone goes back to the default.
bool runPrompt(std::string_view tail) {
  if (!tail.empty() && tail[0] == '=')
    tail.remove_prefix(1);
  // An empty value removes the variable, and promptText then falls back to $P$G. Trailing blanks
  // are kept as part of the prompt.
  setVariable("PROMPT", withoutLeadingBlanks(tail));
  return true;
}

bool runVersion(std::string_view) {
  writeOutputLine("");
  writeOutputLine(kMsgVersion);
  writeOutputLine("");
  return true;
}

bool runRemark(std::string_view) {
  return true;
}

bool runPause(std::string_view) {
  writeOutput(kMsgPressAnyKey);
  // After Ctrl-C the "^C" that follows ends the line.
  if (readInputKey() >= 0 || !breakRequested())
    writeOutput("\r\n");
  return true;
}

bool runClearScreen(std::string_view) {
  clearScreen();
  // clearScreen writes nothing to a file or pipe, so the flag is set only when a terminal was
  // really cleared.
  shellState.screenCleared = outputIsTerminal();
  return true;
}

bool runExit(std::string_view) {
  // Only the request is recorded; the function returns normally to its caller.
  shellState.exitRequested = true;
  return true;
}
