/*
 * Turns batch file text into lines and takes each line apart. Contents go through splitBatchLines
 * once; a line is then expanded before its FOR tail is parsed, so parseFor meets a variable with
 * one '%' where the file has two. The parsers walk their text with a single position that nextWord
 * moves forward. Their results start invalid and become valid in the last step, so an early return
 * reports a syntax error and leaves the fields read so far filled in.
 */
#include "platform/shell/batch_script.h"

#include "platform/shell/command_line.h"
#include "platform/shell/shell_environment.h"
#include "platform/text/ascii.h"

namespace {

constexpr char kEndOfFile = 26;
constexpr size_t kLabelLength = 8;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

size_t skipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && isBlank(s[pos]))
    ++pos;
  return pos;
}

// The next word of s from pos (ended by a blank or any of extraStops); pos moves past it.
std::string nextWord(std::string_view s, size_t& pos, std::string_view extraStops = {}) {
  pos = skipBlanks(s, pos);
  size_t start = pos;
  // The stop character itself stays unread, so the caller can still test for it: "a==b" with '='
  // as a stop gives "a" and leaves pos on the first '='.
  while (pos < s.size() && !isBlank(s[pos]) && extraStops.find(s[pos]) == std::string_view::npos)
    ++pos;
  return std::string(s.substr(start, pos - start));
}

// Brings a wanted label and a label line to the same form, so that both can be compared directly:
// "  :LongLabel1 text" becomes "LONGLABE". The name also ends at '/', ',', ';' and '=', and a lone
// ':' gives an empty key.
std::string labelKey(std::string_view label) {
  size_t start = skipBlanks(label, 0);
  if (start < label.size() && label[start] == ':')
    ++start;
  size_t end = start;
  while (end < label.size() && !isNameDelimiter(label[end]))
    ++end;
  return AsciiUpperText(label.substr(start, std::min(end - start, kLabelLength)));
}

std::string restAfterBlanks(std::string_view s, size_t pos) {
  return std::string(s.substr(skipBlanks(s, pos)));
}

}  // namespace

std::vector<std::string> splitBatchLines(std::string_view contents) {
  std::vector<std::string> lines;
  // The cut comes before the splitting, so an unfinished line in front of the mark is still kept
  // by the last check below.
  size_t end = contents.find(kEndOfFile);
  if (end != std::string_view::npos)
    contents = contents.substr(0, end);
  std::string line;
  for (size_t i = 0; i < contents.size(); ++i) {
    char c = contents[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end; without skipping the LF, each such pair would add an empty
      // line.
      if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')
        ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last line end is a line too, but contents that finish with a line end get no
  // extra empty one.
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

std::string expandBatchLine(std::string_view line, const std::vector<std::string>& parameters,
                            size_t shift) {
  std::string out;
  size_t pos = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c != '%') {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 >= line.size())
      break;  // a lone '%' at the end
    char next = line[pos + 1];
    // Both signs are consumed together, so the second cannot open a name: "%%f" gives "%f".
    if (next == '%') {
      out += '%';
      pos += 2;
    } else if (next >= '0' && next <= '9') {
      // One digit is read, so "%10" is parameter 1 followed by "0". The shift moves %0 as well:
      // with shift 1, %0 reads parameters[1].
      size_t index = shift + static_cast<size_t>(next - '0');
      if (index < parameters.size())
        out += parameters[index];
      pos += 2;
    } else {
      size_t close = line.find('%', pos + 1);
      // Only the sign is skipped; the text after it is copied as usual, so "50% off" becomes "50
      // off".
      if (close == std::string_view::npos) {
        ++pos;
      } else {
        // The value goes straight to the output and is not scanned again, so a '%' inside it stays
        // as it is.
        out += shellVariable(line.substr(pos + 1, close - pos - 1));
        pos = close + 1;
      }
    }
  }
  return out;
}

bool isLabelLine(std::string_view line) {
  size_t pos = skipBlanks(line, 0);
  return pos < line.size() && line[pos] == ':';
}

int findBatchLabel(const std::vector<std::string>& lines, std::string_view label) {
  std::string wanted = labelKey(label);
  // A line holding just ':' also has an empty key and would otherwise match an empty label.
  if (wanted.empty())
    return -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isLabelLine(lines[i]) && labelKey(lines[i]) == wanted)
      return static_cast<int>(i);
  }
  return -1;
}

IfCommand parseIf(std::string_view tail) {
  IfCommand result;
  size_t pos = 0;
  // Remembers where the condition starts, because the word read next is only a keyword candidate
  // and may turn out to be the first string of a comparison.
  size_t before = pos;
  std::string word = nextWord(tail, pos, "=");
  if (AsciiEqualIgnoringCase(word, "NOT")) {
    result.negate = true;
    before = pos;
    word = nextWord(tail, pos, "=");
  }
  if (AsciiEqualIgnoringCase(word, "ERRORLEVEL")) {
    result.kind = IfKind::kErrorLevel;
    std::string number = nextWord(tail, pos);
    // Digits alone, at most three of them, keep std::stoi from throwing on text or on a number too
    // large for int.
    if (number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return result;
    }
    result.level = std::stoi(number);
  } else if (AsciiEqualIgnoringCase(word, "EXIST")) {
    result.kind = IfKind::kExist;
    result.left = nextWord(tail, pos);
    if (result.left.empty())
      return result;
  } else {
    // a==b: the first string may be empty ("==%1"), blanks may stand around "==".
    pos = before;
    result.kind = IfKind::kEqual;
    result.left = nextWord(tail, pos, "=");
    pos = skipBlanks(tail, pos);
    // pos is at most the length of the tail, so substr cannot throw; a tail that ends here just
    // compares unequal.
    if (tail.substr(pos, 2) != "==")
      return result;
    pos += 2;
    // No '=' stop here: in "a==b=c" the second string is "b=c".
    result.right = nextWord(tail, pos);
  }
  result.command = restAfterBlanks(tail, pos);
  result.valid = !result.command.empty();
  return result;
}

ForCommand parseFor(std::string_view tail) {
  ForCommand result;
  size_t pos = 0;
  result.variable = nextWord(tail, pos);
  if (result.variable.size() != 2 || result.variable[0] != '%')
    return result;
  // With '(' as a stop, "IN(a b)" is read like "IN (a b)".
  if (!AsciiEqualIgnoringCase(nextWord(tail, pos, "("), "IN"))
    return result;
  pos = skipBlanks(tail, pos);
  if (pos >= tail.size() || tail[pos] != '(')
    return result;
  // The first ')' ends the list, so no item can contain one.
  size_t close = tail.find(')', pos);
  if (close == std::string_view::npos)
    return result;
  // Items split like the arguments of internal commands, so "(a,b;c)" holds three. An empty list
  // is not a syntax error.
  result.items = splitArguments(tail.substr(pos + 1, close - pos - 1));
  pos = close + 1;
  if (!AsciiEqualIgnoringCase(nextWord(tail, pos), "DO"))
    return result;
  result.command = restAfterBlanks(tail, pos);
  result.valid = !result.command.empty();
  return result;
}

// Matches the variable exactly, case included, and does not look at what follows: "%foo" with "%f"
// and item "X" gives "Xoo". The variable must not be empty, since an empty one would match without
// moving pos forward.
std::string substituteForVariable(std::string_view command, std::string_view variable,
                                  std::string_view item) {
  std::string out;
  size_t pos = 0;
  while (pos < command.size()) {
    if (command.substr(pos, variable.size()) == variable) {
      out += item;
      pos += variable.size();
    } else {
      out += command[pos++];
    }
  }
  return out;
}
