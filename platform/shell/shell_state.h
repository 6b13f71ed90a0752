// The command processor's state: one record for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A batch file being run: its lines are read once when it starts.
struct BatchContext {
  std::string path;  // DOS path
  std::vector<std::string> lines;
  size_t next = 0;                      // index of the line to run next
  std::vector<std::string> parameters;  // %0 (the name as typed) first
  size_t shift = 0;                     // SHIFTs done: %n is parameters[shift + n]
};

struct ShellState {
  bool echoOn = true;
  uint8_t errorLevel = 0;
  bool exitRequested = false;
  bool screenCleared = false;  // by CLS: the next prompt goes on the top row
  // Batch files, the innermost last: CALL nests one, starting a batch file
  // from a batch file without CALL replaces the innermost.
  std::vector<BatchContext> batches;
};

extern ShellState shellState;
