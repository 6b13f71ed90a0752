// The list of previous commands: navigator.historyList, entry 1 the most
// recent, at most 20 entries, no two equal (case matters). Commands are kept
// as typed, before expansion.
#pragma once

#include <string_view>

constexpr int kHistoryDepth = 20;

// Moves an equal entry to the top, or inserts the command there, dropping
// the oldest entry of a full list.
void recordHistory(std::string_view command);
