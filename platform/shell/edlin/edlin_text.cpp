/*
 * Converts between a file's text and the editor's lines: splitting stops at the first Ctrl-Z and
 * accepts LF or CR LF, and joining writes CR LF and a closing Ctrl-Z.
 */
#include "platform/shell/edlin/edlin_text.h"

namespace {

constexpr char kEndOfFile = 0x1A;

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  size_t mark = text.find(kEndOfFile);
  if (mark != std::string_view::npos)
    text = text.substr(0, mark);
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.emplace_back(line);
    // A last line without a line end is kept; text ending in LF leaves nothing over, so no empty
    // line is added.
    if (lf == std::string_view::npos)
      break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& written,
                          const std::vector<std::string>& lines) {
  std::string text;
  for (const auto* part : {&written, &lines})
    for (const std::string& line : *part)
      text += line + "\r\n";
  text += kEndOfFile;
  return text;
}
