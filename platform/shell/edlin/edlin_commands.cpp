/*
 * Runs one line editor command at a time over a vector of text lines. EdlinCommand parses the
 * typed line into parameters, an optional "?", a letter and its text, then hands an Editor holding
 * them to the function for that letter. The parsed command lasts for one call, while the lines,
 * current line and remembered S and R texts live in the caller's EdlinState. Line numbers start at
 * 1 and the current line may be one past the last, so the functions clip their ranges before
 * indexing with n - 1.
 */
#include "platform/shell/edlin/edlin_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/shell/edlin/edlin_text.h"
#include "platform/text/ascii.h"

namespace {

// Ctrl-Z: it ends an insertion, and in R it separates the old text from the new.
constexpr char kEndOfFile = 0x1A;
constexpr int kPageLines = 23;
// L without parameters shows 11 lines before the current one, that line and 11 after it, which
// makes the 23 of kPageLines.
constexpr int kLinesBefore = 11;
constexpr int kMostParameters = 4;
constexpr char kEntryError[] = "Entry error\r\n";
constexpr char kNotFound[] = "Not found\r\n";

// How a parameter was written. It is turned into a line number later, by Editor::line, because "."
// and "#" depend on the editor's state. kNone is a place left blank, as the first one in ",5L".
enum class Ref { kNone, kNumber, kCurrent, kPastEnd, kRelative };

struct Parameter {
  Ref ref = Ref::kNone;
  int value = 0;
};

struct Parsed {
  std::vector<Parameter> parameters;
  bool query = false;
  char letter = 0;  // upper case; 0 for a line alone
  std::string_view rest;
};

void skipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
}

// Takes digits off the front of s, or returns nothing and leaves s alone when there are none. The
// cap is applied after each digit, so a long run of digits cannot overflow: 99999 stops at 65529.
std::optional<int> number(std::string_view& s) {
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front())))
    return std::nullopt;
  long n = 0;
  while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
    n = std::min<long>(n * 10 + (s.front() - '0'), 65529);
    s.remove_prefix(1);
  }
  return static_cast<int>(n);
}

// A blank place is valid and leaves p as kNone. False is returned just for a sign without digits
// after it.
bool parameter(std::string_view& s, Parameter* p) {
  skipBlanks(s);
  if (s.empty())
    return true;
  char c = s.front();
  if (c == '.' || c == '#') {
    s.remove_prefix(1);
    p->ref = c == '.' ? Ref::kCurrent : Ref::kPastEnd;
    return true;
  }
  if (c == '+' || c == '-') {
    s.remove_prefix(1);
    std::optional<int> n = number(s);
    if (!n)
      return false;
    p->ref = Ref::kRelative;
    p->value = c == '+' ? *n : -*n;
    return true;
  }
  if (std::optional<int> n = number(s)) {
    p->ref = Ref::kNumber;
    p->value = *n;
  }
  return true;
}

// At least one parameter is stored, if only a blank one, and places keep their position: "1,,5M"
// gives 1, none and 5. A comma after the fourth is an error.
bool parse(std::string_view s, Parsed* parsed) {
  for (;;) {
    Parameter p;
    if (!parameter(s, &p))
      return false;
    parsed->parameters.push_back(p);
    skipBlanks(s);
    if (s.empty() || s.front() != ',')
      break;
    if (parsed->parameters.size() == kMostParameters)
      return false;
    s.remove_prefix(1);
  }
  if (!s.empty() && s.front() == '?') {
    parsed->query = true;
    s.remove_prefix(1);
    skipBlanks(s);
  }
  // An empty line is valid and edits the next line, but a "?" needs a letter to apply to.
  if (s.empty())
    return !parsed->query;
  char letter = AsciiUpper(s.front());
  if (std::string_view("LPIDEQWRSCMT").find(letter) == std::string_view::npos)
    return false;
  parsed->letter = letter;
  // Blanks after the letter stay, since they may be part of a text to search for. The view points
  // into the caller's command.
  parsed->rest = s.substr(1);
  return true;
}

struct Editor {
  EdlinState& state;
  const EdlinIo& io;
  Parsed parsed;

  int last() const { return static_cast<int>(state.lines.size()); }
  bool given(size_t i) const {
    return i < parsed.parameters.size() && parsed.parameters[i].ref != Ref::kNone;
  }
  // Parameter i as a line number (at least 1), or `otherwise` when not given.
  int line(size_t i, int otherwise) const {
    if (!given(i))
      return otherwise;
    const Parameter& p = parsed.parameters[i];
    int n = p.ref == Ref::kNumber    ? p.value
            : p.ref == Ref::kCurrent ? state.current
            : p.ref == Ref::kPastEnd ? last() + 1
                                     : state.current + p.value;
    return std::max(n, 1);
  }
  void show(int n) const {
    io.write(EdlinLineText(n, n == state.current, state.lines[n - 1]) + "\r\n");
  }
  void list(int from, int to) const {
    for (int n = std::max(from, 1); n <= std::min(to, last()); ++n)
      show(n);
  }
  // The typed key is echoed when printable. The end of the input (-1) and other keys count as no.
  bool yes(std::string_view question) const {
    io.write(question);
    int key = io.readKey();
    if (key > 0x20 && key < 0x7F)
      io.write(std::string(1, static_cast<char>(key)));
    io.write("\r\n");
    return key == 'Y' || key == 'y';
  }
};

void listCommand(Editor& e) {
  int from = e.line(0, std::max(1, e.state.current - kLinesBefore));
  int to = e.line(1, from + kPageLines - 1);
  if (e.given(1) && !e.given(0) && to < from)
    from = to;
  e.list(from, to);
}

void pageCommand(Editor& e) {
  int from = e.line(0, e.state.current == 1 ? 1 : e.state.current + 1);
  int to = std::min(e.line(1, from + kPageLines - 1), e.last());
  if (from > to)
    return;
  // Set before listing, so that the "*" appears on the last line shown.
  e.state.current = to;
  e.list(from, to);
}

void insertCommand(Editor& e) {
  // At most one past the last line, which makes "#I" append.
  int at = std::min(e.line(0, e.state.current), e.last() + 1);
  for (;;) {
    e.state.current = at;
    e.io.write(EdlinLineText(at, true, ""));
    std::string text;
    EdlinInput got = e.io.readLine("", &text);
    // A line holding Ctrl-Z is dropped whole, with whatever was typed before it.
    if (got != EdlinInput::kLine || text.find(kEndOfFile) != std::string::npos)
      break;
    e.state.lines.insert(e.state.lines.begin() + (at - 1), text);
    ++at;
  }
  e.state.current = at;
}

void deleteCommand(Editor& e) {
  int from = e.line(0, e.state.current);
  int to = e.line(1, e.given(0) ? from : e.state.current);
  if (from > to) {
    e.io.write(kEntryError);
    return;
  }
  if (from > e.last())
    return;
  to = std::min(to, e.last());
  // The second iterator is one past the end of the range: "2,3D" erases from begin + 1 up to begin
  // + 3.
  e.state.lines.erase(e.state.lines.begin() + (from - 1), e.state.lines.begin() + to);
  // The line that moved up into the gap becomes current, or the place after the last line when the
  // tail was deleted.
  e.state.current = std::min(from, e.last() + 1);
}

void editLine(Editor& e) {
  int n = e.line(0, e.state.current + 1);
  // A typed 0 is looked for in the parameter itself, because line() has already made it 1.
  if (e.given(0) && e.parsed.parameters[0].ref == Ref::kNumber &&
      e.parsed.parameters[0].value == 0) {
    e.io.write(kEntryError);
    return;
  }
  if (n > e.last())
    return;
  e.state.current = n;
  e.show(n);
  e.io.write(EdlinLineText(n, true, ""));
  std::string text;
  EdlinInput got = e.io.readLine(e.state.lines[n - 1], &text);
  // Enter alone, Ctrl-C and the end of the input keep the old text.
  if (got == EdlinInput::kLine && !text.empty())
    e.state.lines[n - 1] = text;
}

// S and R look from the line after the current one to the end unless told.
std::pair<int, int> searchRange(Editor& e) {
  int from = e.line(0, e.state.current + 1);
  int to = std::min(e.line(1, e.last()), e.last());
  return {from, to};
}

void searchCommand(Editor& e) {
  std::string text(e.parsed.rest);
  if (text.empty())
    text = e.state.searchText;
  // An S without text repeats the last one.
  e.state.searchText = text;
  auto [from, to] = searchRange(e);
  if (!text.empty()) {
    for (int n = from; n <= to; ++n) {
      if (e.state.lines[n - 1].find(text) == std::string::npos)
        continue;
      // show marks the current line, so the match becomes current before it is shown and the old
      // line returns if the answer is no.
      int was = e.state.current;
      e.state.current = n;
      e.show(n);
      if (!e.parsed.query || e.yes("O.K.? "))
        return;
      e.state.current = was;
    }
  }
  e.io.write(kNotFound);
}

void replaceCommand(Editor& e) {
  std::string_view rest = e.parsed.rest;
  if (!rest.empty()) {
    // Without Ctrl-Z the new text is empty and R deletes the old text. An R with nothing after it
    // repeats the last pair.
    size_t mark = rest.find(kEndOfFile);
    e.state.replaceOld = std::string(rest.substr(0, mark));
    e.state.replaceNew = mark == std::string_view::npos ? "" : std::string(rest.substr(mark + 1));
    e.state.haveReplace = true;
  }
  const std::string& from = e.state.replaceOld;
  const std::string& to = e.state.replaceNew;
  auto [first, lastLine] = searchRange(e);
  bool any = false;
  // An empty old text would match at each position, and the inner loop would not end.
  for (int n = first; e.state.haveReplace && !from.empty() && n <= lastLine; ++n) {
    std::string& line = e.state.lines[n - 1];
    bool changed = false;
    size_t at = 0;
    while ((at = line.find(from, at)) != std::string::npos) {
      std::string candidate = line.substr(0, at) + to + line.substr(at + from.size());
      bool take = true;
      if (e.parsed.query) {
        e.io.write(EdlinLineText(n, false, candidate) + "\r\n");
        take = e.yes("O.K.? ");
      }
      if (take) {
        line = candidate;
        // Continues after the inserted text, so replacing "a" with "aa" does not find its own
        // result again.
        at += to.size();
        changed = true;
      } else {
        at += from.size();
      }
      // Set for a refused match too: "Not found" means that there was no occurrence.
      any = true;
    }
    if (changed) {
      e.state.current = n;
      if (!e.parsed.query)
        e.io.write(EdlinLineText(n, false, line) + "\r\n");
    }
  }
  if (!any)
    e.io.write(kNotFound);
}

void copyOrMove(Editor& e, bool move) {
  int from = e.line(0, e.state.current);
  int to = e.line(1, e.given(0) ? from : e.state.current);
  if (!e.given(2) || from > to || from > e.last()) {
    e.io.write(kEntryError);
    return;
  }
  to = std::min(to, e.last());
  int target = std::min(e.line(2, 1), e.last() + 1);
  int count = move ? 1 : e.line(3, 1);
  // A target inside the block is refused. Its first line and the line just after it are allowed,
  // and leave a moved block in place.
  if (target > from && target <= to) {
    e.io.write(kEntryError);
    return;
  }
  std::vector<std::string> block(e.state.lines.begin() + (from - 1), e.state.lines.begin() + to);
  int size = static_cast<int>(block.size());
  if (move) {
    e.state.lines.erase(e.state.lines.begin() + (from - 1), e.state.lines.begin() + to);
    // Erasing the block moves the lines after it up: with "1,2,5M" the target 5 becomes 3.
    if (target > to)
      target -= size;
    e.state.lines.insert(e.state.lines.begin() + (target - 1), block.begin(), block.end());
  } else {
    for (int i = 0; i < count; ++i)
      e.state.lines.insert(e.state.lines.begin() + (target - 1), block.begin(), block.end());
  }
  e.state.current = target;
}

void transferCommand(Editor& e) {
  std::string_view name = e.parsed.rest;
  skipBlanks(name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
    name.remove_suffix(1);
  if (name.empty()) {
    e.io.write(kEntryError);
    return;
  }
  std::string text, message;
  // The file is read before the lines are touched, so a failure leaves them unchanged.
  if (!e.io.readFile(name, &text, &message)) {
    e.io.write(message + "\r\n");
    return;
  }
  int at = std::min(e.line(0, e.state.current), e.last() + 1);
  std::vector<std::string> lines = SplitTextLines(text);
  e.state.lines.insert(e.state.lines.begin() + (at - 1), lines.begin(), lines.end());
  e.state.current = at;
}

void writeCommand(Editor& e) {
  // Without a count W writes only to make room, and there is room.
  if (!e.given(0))
    return;
  int n = std::min(e.line(0, 1), e.last());
  // Appended to `written` before they are erased; since `written` stands before `lines`, the order
  // of the text is kept.
  e.state.written.insert(e.state.written.end(), e.state.lines.begin(), e.state.lines.begin() + n);
  e.state.lines.erase(e.state.lines.begin(), e.state.lines.begin() + n);
  e.state.current = 1;
}

}  // namespace

std::string EdlinLineText(int number, bool current, std::string_view text) {
  char label[16];
  std::snprintf(label, sizeof label, "%8d:%c", number, current ? '*' : ' ');
  return label + std::string(text);
}

EdlinStep EdlinCommand(EdlinState& state, std::string_view command, const EdlinIo& io) {
  Editor e{state, io, {}};
  if (!parse(command, &e.parsed)) {
    io.write(kEntryError);
    return EdlinStep::kGoOn;
  }
  // The letters here are the ones parse lets through, so a new command has to be added in both
  // places.
  switch (e.parsed.letter) {
    case 0:
      editLine(e);
      break;
    case 'L':
      listCommand(e);
      break;
    case 'P':
      pageCommand(e);
      break;
    case 'I':
      insertCommand(e);
      break;
    case 'D':
      deleteCommand(e);
      break;
    case 'S':
      searchCommand(e);
      break;
    case 'R':
      replaceCommand(e);
      break;
    case 'C':
      copyOrMove(e, false);
      break;
    case 'M':
      copyOrMove(e, true);
      break;
    case 'T':
      transferCommand(e);
      break;
    case 'W':
      writeCommand(e);
      break;
    case 'E':
      return EdlinStep::kEnd;
    case 'Q':
      return e.yes("Abort edit (Y/N)? ") ? EdlinStep::kQuit : EdlinStep::kGoOn;
  }
  return EdlinStep::kGoOn;
}
