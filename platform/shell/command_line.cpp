/*
 * Cuts command lines apart in stages. parseCommandLine separates the pipeline and lifts out the
 * redirections, splitCommandName takes the name off a stage's text, and the remaining tail is
 * split by the rules of its receiver: internal commands, COPY or a host program. The delimiter
 * sets build on each other, from blanks to argument delimiters to name delimiters, so a change to
 * a smaller set reaches the larger ones. Nothing is kept between calls.
 */
#include "platform/shell/command_line.h"

#include "platform/text/ascii.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The operators end a name as well as blanks do, so "sort<in.txt>out.txt" yields two names without
// any blank.
bool endsRedirectName(char c) {
  return isBlank(c) || c == '<' || c == '>' || c == '|';
}

std::string trimmed(std::string_view s) {
  size_t first = 0;
  while (first < s.size() && isBlank(s[first]))
    ++first;
  size_t last = s.size();
  while (last > first && isBlank(s[last - 1]))
    --last;
  return std::string(s.substr(first, last - first));
}

// Reads the file name after a redirection operator at line[pos]; empty when none.
std::string readRedirectName(std::string_view line, size_t& pos) {
  while (pos < line.size() && isBlank(line[pos]))
    ++pos;
  size_t start = pos;
  while (pos < line.size() && !endsRedirectName(line[pos]))
    ++pos;
  return std::string(line.substr(start, pos - start));
}

bool isArgumentDelimiter(char c) {
  return isBlank(c) || c == ',' || c == ';' || c == '=';
}

}  // namespace

ParsedLine parseCommandLine(std::string_view line) {
  ParsedLine parsed;
  PipelineStage stage;
  std::string text;
  // Stores the stage and starts a fresh one. An empty stage sets the error but is stored all the
  // same, so "dir |" gives two stages.
  auto closeStage = [&]() {
    stage.text = trimmed(text);
    if (stage.text.empty())
      parsed.syntaxError = true;
    parsed.stages.push_back(stage);
    stage = PipelineStage();
    text.clear();
  };
  size_t pos = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c == '|') {
      ++pos;
      closeStage();
    } else if (c == '<' || c == '>') {
      // Only '>' can be doubled. In "<<x" the first '<' finds no name before the second one, which
      // makes it a syntax error.
      bool append = c == '>' && pos + 1 < line.size() && line[pos + 1] == '>';
      pos += append ? 2 : 1;
      std::string name = readRedirectName(line, pos);
      if (name.empty())
        parsed.syntaxError = true;
      // A later redirection replaces an earlier one of the same direction: "type a > one > two"
      // keeps "two", and append follows the last '>' too.
      if (c == '<') {
        stage.redirection.input = name;
      } else {
        stage.redirection.output = name;
        stage.redirection.append = append;
      }
      // The operator separates like a blank: "echo a>x b" is "echo a b".
      text += ' ';
    } else {
      text += c;
      ++pos;
    }
  }
  // A blank line closes no stage and is no error. After a '|' the last stage is closed even when
  // empty, and a line with only ">x" is closed because of its redirection; both then count as
  // syntax errors.
  if (!parsed.stages.empty() || !trimmed(text).empty() || !stage.redirection.input.empty() ||
      !stage.redirection.output.empty()) {
    closeStage();
  }
  return parsed;
}

bool isNameDelimiter(char c) {
  return isArgumentDelimiter(c) || c == '/';
}

CommandWords splitCommandName(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && isBlank(text[start]))
    ++start;
  size_t end = start;
  while (end < text.size() && !isNameDelimiter(text[end]))
    ++end;
  return {std::string(text.substr(start, end - start)), std::string(text.substr(end))};
}

std::vector<std::string> splitArguments(std::string_view tail, bool switchesSeparate) {
  std::vector<std::string> words;
  std::string word;
  for (char c : tail) {
    // A '/' ends the word before it but is not dropped: in "*.txt/w" it stores "*.txt" and then
    // becomes the first character of "/w".
    if (isArgumentDelimiter(c) || (switchesSeparate && c == '/' && !word.empty())) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    }
    if (!isArgumentDelimiter(c))
      word += c;
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

CopyArguments parseCopyArguments(std::string_view tail) {
  CopyArguments arguments;
  // Each group is one argument: words that a '+' links form a single group.
  std::vector<std::string> groups;
  bool linked = false;
  for (const std::string& word : splitArguments(tail)) {
    // splitArguments returns no empty words, which makes word[0] and word.back() valid here.
    if (word[0] == '/') {
      // Skipping a switch leaves linked untouched, so in "a+ /B b" the "b" still joins "a".
      arguments.binary = arguments.binary || AsciiUpperText(word) == "/B";
      continue;
    }
    if (!groups.empty() && (linked || word[0] == '+')) {
      // This can double a '+', as "a+" and "b" become "a++b"; the empty piece between them is
      // dropped when the sources are cut.
      groups.back() += "+" + word;
    } else {
      groups.push_back(word);
    }
    linked = word.back() == '+';
  }
  if (groups.empty())
    return arguments;
  size_t start = 0;
  const std::string& sources = groups[0];
  while (start <= sources.size()) {
    size_t end = sources.find('+', start);
    if (end == std::string::npos)
      end = sources.size();
    // Empty pieces come from leading, trailing and doubled '+'. A lone "+" therefore leaves no
    // sources at all.
    if (end > start)
      arguments.sources.push_back(sources.substr(start, end - start));
    start = end + 1;
  }
  if (groups.size() > 1)
    arguments.target = groups[1];
  // The second group stays the target even when more groups follow.
  arguments.tooMany = groups.size() > 2;
  return arguments;
}

std::vector<HostWord> splitHostWords(std::string_view tail) {
  std::vector<HostWord> words;
  HostWord word;
  bool inWord = false;
  bool inQuotes = false;
  for (char c : tail) {
    // A quote opens a word even if no text follows, so "" gives an empty word. Inside a word it
    // only switches grouping: a"b c"d is the one word "ab cd".
    if (c == '"') {
      inQuotes = !inQuotes;
      word.quoted = true;
      inWord = true;
    } else if (isBlank(c) && !inQuotes) {
      if (inWord)
        words.push_back(word);
      word = HostWord{};
      inWord = false;
    } else {
      word.text += c;
      inWord = true;
    }
  }
  // A quote left open groups everything up to the end of the tail, and that word is kept.
  if (inWord)
    words.push_back(word);
  return words;
}
