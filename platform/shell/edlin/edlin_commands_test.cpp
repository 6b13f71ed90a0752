/*
 * Drives the editor without a console or a disk. Script supplies typed lines, keys and files
 * through an EdlinIo and collects what is shown. A table of cases runs commands against a fresh
 * state and compares the lines, the current line and part of the output. Separate tests cover the
 * edit template, the Q and E results, and the conversion between file text and lines.
 */
#include "platform/shell/edlin/edlin_commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/shell/edlin/edlin_text.h"

namespace {

using Lines = std::vector<std::string>;

// The editor over scripted input: typed lines (a line "^C" stands for
// Ctrl-C), keys for the Y/N questions, files for T.
struct Script {
  // Used up from the front, one for each line the editor reads.
  std::deque<std::string> typed;
  std::string keys;
  std::map<std::string, std::string> files;
  std::string shown;
  // The template passed with each readLine, kept so that a test can check what the user would be
  // editing.
  std::vector<std::string> templates;

  // The functions hold a pointer to this Script, so it has to outlive the returned record and stay
  // where it is.
  EdlinIo io() {
    EdlinIo io;
    io.write = [this](std::string_view t) { shown += t; };
    io.readLine = [this](std::string_view templ, std::string* line) {
      templates.emplace_back(templ);
      // Running out of typed lines is the end of the input, so an insertion that lacks its Ctrl-Z
      // still finishes.
      if (typed.empty())
        return EdlinInput::kEnd;
      *line = typed.front();
      typed.pop_front();
      return *line == "^C" ? EdlinInput::kBreak : EdlinInput::kLine;
    };
    io.readKey = [this] {
      if (keys.empty())
        return -1;
      // Keys are handed out one at a time; "ny" answers no to the first question and yes to the
      // second.
      int k = keys[0];
      keys.erase(0, 1);
      return k;
    };
    io.readFile = [this](std::string_view path, std::string* text, std::string* message) {
      auto it = files.find(std::string(path));
      if (it == files.end()) {
        *message = "File not found";
        return false;
      }
      *text = it->second;
      return true;
    };
    return io;
  }
};

// Numbered(3) gives "l1", "l2", "l3", so a line's text tells where it stood before a command moved
// it.
Lines Numbered(int n) {
  Lines lines;
  for (int i = 1; i <= n; ++i)
    lines.push_back("l" + std::to_string(i));
  return lines;
}

struct Case {
  const char* what;
  Lines start;
  int current;
  std::vector<std::string> commands;
  std::deque<std::string> typed;
  std::string keys;
  Lines end;
  int endCurrent;
  // Looked for anywhere in the output; an empty string matches whatever was shown.
  std::string shows;  // a part of the output
};

TEST(EdlinCommand, EditsAsDosLineEditorDoes) {
  const Lines five = Numbered(5);
  const std::vector<Case> cases = {
      {"list a range", five, 1, {"2,3L"}, {}, "", five, 1, "       2: l2\r\n       3: l3\r\n"},
      {"list marks the current line", five, 3, {"L"}, {}, "", five, 3, "       3:*l3\r\n"},
      {"page makes the last line current", five, 1, {"1,4P"}, {}, "", five, 4, "       4:*l4"},
      {"insert before a line until Ctrl-Z",
       five,
       1,
       {"3I"},
       {"new a", "new b", "\x1A"},
       "",
       {"l1", "l2", "new a", "new b", "l3", "l4", "l5"},
       5,
       "       3:*"},
      {"insert ends on Ctrl-C too",
       five,
       1,
       {"#I"},
       {"tail", "^C"},
       "",
       {"l1", "l2", "l3", "l4", "l5", "tail"},
       7,
       ""},
      {"delete a range; the next line is current",
       five,
       1,
       {"2,3D"},
       {},
       "",
       {"l1", "l4", "l5"},
       2,
       ""},
      {"delete relative to the current line",
       five,
       4,
       {"-1,.D"},
       {},
       "",
       {"l1", "l2", "l5"},
       3,
       ""},
      {"a line number edits it against its text",
       five,
       1,
       {"2"},
       {"changed"},
       "",
       {"l1", "changed", "l3", "l4", "l5"},
       2,
       "       2:*l2\r\n       2:*"},
      {"Enter alone keeps the line", five, 1, {"2"}, {""}, "", five, 2, ""},
      {"an empty command edits the next line",
       five,
       2,
       {""},
       {"x"},
       "",
       {"l1", "l2", "x", "l4", "l5"},
       3,
       ""},
      {"search from the next line",
       {"ab", "cd", "ab"},
       1,
       {"Sab"},
       {},
       "",
       {"ab", "cd", "ab"},
       3,
       "       3:*ab"},
      {"confirmed search goes on after N",
       {"ab", "ab", "ab"},
       1,
       {"1?Sab"},
       {},
       "ny",
       {"ab", "ab", "ab"},
       2,
       "O.K.? "},
      {"search that finds nothing", five, 1, {"Szz"}, {}, "", five, 1, "Not found"},
      {"replace in a range",
       {"a a", "b", "a"},
       1,
       {"1,3Ra\x1Az"},
       {},
       "",
       {"z z", "b", "z"},
       3,
       "       1: z z\r\n       3: z\r\n"},
      {"confirmed replace asks per occurrence",
       {"a a"},
       1,
       {"1?Ra\x1Az"},
       {},
       "ny",
       {"a z"},
       1,
       "       1: z a\r\nO.K.? n\r\n"},
      {"copy a block before a line",
       five,
       1,
       {"1,2,5C"},
       {},
       "",
       {"l1", "l2", "l3", "l4", "l1", "l2", "l5"},
       5,
       ""},
      {"copy twice", {"a", "b"}, 1, {"1,1,3,2C"}, {}, "", {"a", "b", "a", "a"}, 3, ""},
      {"move a block down", five, 1, {"1,2,5M"}, {}, "", {"l3", "l4", "l1", "l2", "l5"}, 3, ""},
      {"move a block up", five, 1, {"4,5,1M"}, {}, "", {"l4", "l5", "l1", "l2", "l3"}, 1, ""},
      {"copy into itself is an entry error", five, 1, {"1,3,2C"}, {}, "", five, 1, "Entry error"},
      {"transfer a file in", {"a", "b"}, 1, {"2TC:\\IN.TXT"}, {}, "", {"a", "x", "y", "b"}, 2, ""},
      {"transfer a missing file", {"a"}, 1, {"TC:\\NO.TXT"}, {}, "", {"a"}, 1, "File not found"},
      {"an unknown letter", five, 1, {"1Z"}, {}, "", five, 1, "Entry error"},
      {"write moves lines out of memory", five, 3, {"2W"}, {}, "", {"l3", "l4", "l5"}, 1, ""},
  };
  // State and script are made anew for each case, so the cases do not depend on their order.
  for (const Case& c : cases) {
    EdlinState state;
    state.lines = c.start;
    state.current = c.current;
    Script script;
    script.typed = c.typed;
    script.keys = c.keys;
    // The Ctrl-Z at the end must not reach the text: T brings in "x" and "y" alone.
    script.files["C:\\IN.TXT"] = "x\r\ny\r\n\x1A";
    EdlinIo io = script.io();
    for (const std::string& command : c.commands)
      EXPECT_EQ(EdlinCommand(state, command, io), EdlinStep::kGoOn) << c.what;
    // These checks do not stop the test, so one run reports each failing case by its `what`.
    EXPECT_EQ(state.lines, c.end) << c.what;
    EXPECT_EQ(state.current, c.endCurrent) << c.what;
    EXPECT_NE(script.shown.find(c.shows), std::string::npos) << c.what << "\n" << script.shown;
  }
}

TEST(EdlinCommand, TheLineEditedIsTheTemplateAndQuitAsksFirst) {
  EdlinState state;
  state.lines = {"old text"};
  Script script;
  script.typed = {"new"};
  // Editing a line reads no key, so 'n' answers the first quit and 'Y' the second.
  script.keys = "nY";
  EdlinIo io = script.io();
  EdlinCommand(state, "1", io);
  // An assertion that stops the test, since the next line indexes the first template.
  ASSERT_EQ(script.templates.size(), 1u);
  EXPECT_EQ(script.templates[0], "old text");
  // A refused quit goes on editing. The small letter also shows that commands ignore case.
  EXPECT_EQ(EdlinCommand(state, "q", io), EdlinStep::kGoOn);
  EXPECT_EQ(EdlinCommand(state, "Q", io), EdlinStep::kQuit);
  EXPECT_NE(script.shown.find("Abort edit (Y/N)? Y\r\n"), std::string::npos);
  // E ends at once; both keys are used up by now, and it asks no question.
  EXPECT_EQ(EdlinCommand(state, "e", io), EdlinStep::kEnd);
}

TEST(EdlinText, ReadsCrLfOrLfUpToCtrlZAndWritesCrLfAndCtrlZ) {
  // Covers both line ends, a last line without one, and text after Ctrl-Z, which is dropped.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\x1A"
                           "junk"),
            (Lines{"a", "b", "c"}));
  // The last line end closes a line and does not open another, so this is two lines and not three.
  EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (Lines{"a", ""}));
  EXPECT_EQ(SplitTextLines(""), Lines{});
  // Lines already written out come first, and Ctrl-Z closes the text.
  EXPECT_EQ(JoinTextLines({"w"}, {"a", ""}), "w\r\na\r\n\r\n\x1A");
}

}  // namespace
