// The prompt as PROMPT describes it: text shown as it is, except the $
// codes: $P current drive and directory, $N current drive, $G >, $L <, $B |,
// $Q =, $$ $, $_ a new line, $E escape, $H backspace, $D date, $T time,
// $V the version line. An unknown code shows nothing.
#pragma once

#include <string>
#include <string_view>

struct PromptFacts {
  std::string directory;  // "C:\WORK"
  std::string date;       // "Tue 12-22-2026"
  std::string time;       // "13:05:09.00"
  std::string version;
};

std::string formatPrompt(std::string_view format, const PromptFacts& facts);
