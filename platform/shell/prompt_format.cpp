/*
 * Expands a prompt format in one left-to-right pass, replacing each $ pair by fixed text or one of
 * the caller's facts; it looks up no date, time or directory itself.
 */
#include "platform/shell/prompt_format.h"
#include "platform/text/ascii.h"

std::string formatPrompt(std::string_view format, const PromptFacts& facts) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // A $ that ends the format has no code after it and is shown.
    if (format[i] != '$' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    // Stepping past the code here keeps the second $ of "$$" from starting another pair.
    char code = format[++i];
    switch (AsciiUpper(code)) {
      case 'P':
        out += facts.directory;
        break;
      case 'N':
        out += facts.directory.substr(0, 1);
        break;
      case 'G':
        out += '>';
        break;
      case 'L':
        out += '<';
        break;
      case 'B':
        out += '|';
        break;
      case 'Q':
        out += '=';
        break;
      case '$':
        out += '$';
        break;
      case '_':
        out += "\r\n";
        break;
      case 'E':
        out += '\x1b';
        break;
      case 'H':
        out += '\b';
        break;
      case 'D':
        out += facts.date;
        break;
      case 'T':
        out += facts.time;
        break;
      case 'V':
        out += facts.version;
        break;
      default:
        break;
    }
  }
  return out;
}
