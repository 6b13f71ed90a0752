// A text cut at its separators: search paths, drive and device maps, path
// components, the words of a command tail.
//
// Header only and free of any other unit, like ascii.h, so every layer takes
// it from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces of `text` between any of the characters of `separators`, in
// order. Empty pieces (separators doubled, leading or trailing) are left out,
// so an empty text gives none.
inline std::vector<std::string> SplitText(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos)
      end = text.size();
    if (end > start)
      parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}
