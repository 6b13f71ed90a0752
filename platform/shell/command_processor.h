// Running command lines, commands and batch files, and the interactive prompt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A whole line: its pipeline, each command with its redirections.
void runCommandLine(std::string_view line);
// One command without redirections: a drive change, an internal command or a
// program. A batch file started from a batch file replaces it, unless `call`
// asks for it to run nested and return (CALL).
void executeCommand(std::string_view text, bool call = false);
// Runs the lines of a batch file (parameters[0] is its name as typed).
void runBatchFile(const std::string& dosPath, const std::vector<std::string>& parameters,
                  bool call);
// The prompt, a line, its commands, until EXIT or the end of the input.
void runInteractive();
