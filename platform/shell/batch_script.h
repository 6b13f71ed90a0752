// The text side of batch files: splitting a file into lines, replacing the
// parameters, finding labels, and reading IF and FOR commands. Nothing here
// touches files or runs commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lines end at CR LF, a lone LF or a lone CR; the file ends at the first
// end-of-file mark (byte 26).
std::vector<std::string> splitBatchLines(std::string_view contents);

// Replaces %0..%9 by parameters[shift + n] (empty past the end), %NAME% by the
// variable's value, and %% by %. A '%' that opens no name is dropped.
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& parameters,
                            size_t shift);

// A line whose first non-blank character is ':'. Labels are never run.
bool isLabelLine(std::string_view line);
// Index of the first line carrying label (with or without its ':'), compared
// without regard to case on the first 8 characters; -1 when none does.
int findBatchLabel(const std::vector<std::string>& lines, std::string_view label);

enum class IfKind { kErrorLevel, kExist, kEqual };

struct IfCommand {
  bool valid = false;  // false: "Syntax error"
  bool negate = false;
  IfKind kind = IfKind::kEqual;
  std::string left;   // EXIST's file name, or the first string of ==
  std::string right;  // the second string of ==
  int level = 0;      // ERRORLEVEL's number
  std::string command;
};

// Reads the tail of IF: [NOT] ERRORLEVEL n | [NOT] EXIST name | [NOT] a==b,
// then the command to run.
IfCommand parseIf(std::string_view tail);

struct ForCommand {
  bool valid = false;
  std::string variable;  // "%V" (the batch expansion has made "%%V" into this)
  std::vector<std::string> items;
  std::string command;
};

// Reads the tail of FOR: %V IN (item ...) DO command.
ForCommand parseFor(std::string_view tail);
// The command with every occurrence of the variable replaced by item.
std::string substituteForVariable(std::string_view command, std::string_view variable,
                                  std::string_view item);
