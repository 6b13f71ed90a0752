// EDLIN's commands over the lines in memory, as DOS's line editor takes them
// at its "*" prompt: [line][,line][,line][,count][?]letter[text], or a line
// alone to edit it. Lines are numbered from 1; "." is the current line, "#"
// the line after the last, +n and -n count from the current line.
//
// Pure over its I/O record, so that the whole editor can be driven by a test:
// `write` shows text (code page 437, CR LF line ends), `readLine` reads one
// typed line edited against a template (F1 and F3 copy from it) and shows
// its end (after Ctrl-C too), `readKey` one key's character, `readFile` a
// whole file for T.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class EdlinInput { kLine, kEnd, kBreak };

struct EdlinIo {
  std::function<void(std::string_view)> write;
  std::function<EdlinInput(std::string_view templ, std::string* line)> readLine;
  std::function<int()> readKey;  // -1 at the end of the input
  // False with the DOS message when the file cannot be read.
  std::function<bool(std::string_view path, std::string* text, std::string* message)> readFile;
};

struct EdlinState {
  std::vector<std::string> lines;
  std::vector<std::string> written;  // lines W has written out, before `lines`
  int current = 1;                   // 1..lines + 1
  std::string searchText;            // S's text, kept for an S without one
  std::string replaceOld, replaceNew;
  bool haveReplace = false;
};

enum class EdlinStep { kGoOn, kEnd, kQuit };

// Runs one command line typed at the prompt.
EdlinStep EdlinCommand(EdlinState& state, std::string_view command, const EdlinIo& io);
// "       5:*text": the number in 8 columns, then ':' and '*' on the current line.
std::string EdlinLineText(int number, bool current, std::string_view text);
