// Redirection of the command processor's standard input and output, and with
// them of every program it starts: DOS names resolve through the session's
// drives, NUL is the null device (no file is made). Pipelines run one command
// after another through temporary host files, as DOS ran them.
#pragma once

#include <string>

#include "platform/shell/command_line.h"

// The streams as they were before a command's redirection.
struct SavedStreams {
  int input = -1;
  int output = -1;
};

// Keeps the standard streams the command processor was started with: they
// are CON, the console, for "> CON" and "< CON" whatever a command redirects.
void keepConsoleStreams();
// Applies the redirections of one command; on failure the message has been
// shown and nothing is left redirected.
bool redirectStreams(const Redirection& redirection, SavedStreams* saved);
// Standard output into (or standard input from) a host file of a pipeline.
bool redirectOutputToHostFile(const std::string& hostPath, SavedStreams* saved);
bool redirectInputFromHostFile(const std::string& hostPath, SavedStreams* saved);
void restoreStreams(SavedStreams* saved);

// An empty temporary host file for one stage of a pipeline ("" when none can be made).
std::string createPipeFile();
void removePipeFile(const std::string& hostPath);
