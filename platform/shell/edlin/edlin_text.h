// EDLIN's file text: a DOS text file as lines and back. Lines end in CR LF
// (a bare LF is taken too); the end-of-file mark Ctrl-Z ends the text on
// reading and is written after the last line, as DOS writes text files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitTextLines(std::string_view text);
std::string JoinTextLines(const std::vector<std::string>& written,
                          const std::vector<std::string>& lines);
