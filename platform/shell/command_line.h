// Command lines as the command processor reads them.
//
// There is no quoting: blanks and tabs separate words, '|' separates the
// commands of a pipeline, and '<', '>' and '>>' take the next word as a file
// name wherever they stand. The command name ends at a blank, a tab, one of
// ",;=" or the switch character '/', so "dir/w" is DIR with the tail "/w".
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Redirection {
  std::string input;   // empty: standard input as inherited
  std::string output;  // empty: standard output as inherited
  bool append = false;
};

// One command of a pipeline: its text without the redirections, trimmed.
struct PipelineStage {
  std::string text;
  Redirection redirection;
};

struct ParsedLine {
  std::vector<PipelineStage> stages;  // empty for a blank line
  bool syntaxError = false;           // a redirection without a name, an empty stage
};

ParsedLine parseCommandLine(std::string_view line);

// The command name and everything after it. The tail keeps its first
// character, the delimiter that ended the name (" foo", "/w", ".."), or is empty.
struct CommandWords {
  std::string name;
  std::string tail;
};

CommandWords splitCommandName(std::string_view text);

// Blank, tab, ',', ';', '=' and '/': the characters that end a command name.
bool isNameDelimiter(char c);

// Words of a tail for the internal commands: blanks, tabs, ',', ';' and '='
// separate, and a '/' inside a word starts a new word ("*.txt/w" gives
// "*.txt" and "/w") unless switches are not separate (a batch file's
// parameters keep "a/b" whole).
std::vector<std::string> splitArguments(std::string_view tail, bool switchesSeparate = true);

// A word of a tail for a host program; a quoted one (any part of it in
// double quotes) is passed as it stands, without path or wildcard forms.
struct HostWord {
  std::string text;
  bool quoted = false;
};
// Words of a tail for a host program: only blanks and tabs separate, and
// not inside double quotes, which group and are taken away ("" is an empty
// word), as a DOS program's start-up code splits its command line.
std::vector<HostWord> splitHostWords(std::string_view tail);

// COPY's words: the sources joined by '+' ("a+b", "a + b", "a+ b" alike),
// at most one target after them, and whether /B stands anywhere (other
// switches are accepted and have no effect).
struct CopyArguments {
  std::vector<std::string> sources;  // empty: "Required parameter missing"
  std::string target;                // empty: none given
  bool tooMany = false;              // a second target: "Invalid number of parameters"
  bool binary = false;               // /B: joined files are taken whole
};
CopyArguments parseCopyArguments(std::string_view tail);
