/*
 * Feeds command templates to expandTemplate and compares the recorded command lines, the marks
 * left over and the titles of the prompts raised. A case first lays out its files, marks,
 * highlighted name and scripted answers, since the expansion draws on them. Prompts are answered
 * from inside the call: when the edit runs out of keys, answerPrompt reads the title off the
 * screen and queues the next answer. A second test calls askUserInput directly, for the screen it
 * must restore and the answer it must keep.
 */
#include "navigator/template_expansion.h"

#include <gtest/gtest.h>

#include "navigator/commands_test_fixture.h"

namespace {

using Expansion = CommandsTest;

// Answers each "User Input" prompt in turn and notes its title.
std::vector<std::string> answers;
std::vector<std::string> promptTitles;

// Called when a prompt wants a key and none is queued. The frame is drawn before the edit starts,
// so the title is already on row 23.
void answerPrompt() {
  std::string title = RowText(23, 2, 20);
  // The frame's double line (0xCD in code page 437) follows the title, so the cut turns "User
  // Input 1" plus border into "User Input 1".
  promptTitles.push_back(title.substr(0, title.find('\xCD')));
  // With no answer left, Enter alone is typed: an unexpected prompt still ends and shows up as an
  // extra title.
  std::string answer = answers.empty() ? "" : answers.front();
  if (!answers.empty())
    answers.erase(answers.begin());
  HeadlessPushText(answer);
  HeadlessPushKeys({kEnter});
  HeadlessSetKeysExhaustedHandler(answerPrompt);
}

TEST_F(Expansion, FillsPlaceholdersSplitsAndRunsEachLine) {
  struct Case {
    const char* name;
    std::string commandTemplate;
    std::vector<std::string> files;  // below C:\, existing while the lines run
    // The first entry is the directory with its closing backslash, the names in it follow.
    std::vector<std::string> marks;  // markList as the navigation screen left it
    std::vector<std::string> typed;
    std::vector<std::string> lines;
    std::vector<std::string> marksAfter;
    std::vector<std::string> titles = {};
    std::string item = "README";  // the highlighted name, ^B
  };
  // Sized for the cut at 78: the template is 76 characters long, and ^P grows it to 82. "e
  // C:\ZARN\" takes 10 and the letters 68, so the cut falls just before the backtick and "dir"
  // never runs.
  const std::string as(68, 'a');
  const Case cases[] = {
      {"blanks around backticks, empty segments", " ` `dir", {}, {}, {}, {"dir"}, {}},
      {"a run of backticks is one separator",
       "cls``dir ` ver",
       {},
       {},
       {},
       {"cls", "dir", "ver"},
       {}},
      {"the item and the install directory",
       "edlin ^B`ogle ^P\\\\\\x",
       {},
       {},
       {},
       {"edlin README", "ogle C:\\ZARN\\x"},
       {}},
      {"the line is cut at 78 after ^P grew it",
       "e ^P" + as + "`dir",
       {},
       {},
       {},
       {"e C:\\ZARN\\" + as},
       {}},
      {"prompts numbered in order, ^J the latest answer",
       "md ^I ` cd ^I ` echo ^J",
       {},
       {},
       {"one", "two"},
       {"md one", "cd two", "echo two"},
       {},
       {"User Input 1", "User Input 2"}},
      {"typed ^J is replaced once",
       "echo ^I",
       {},
       {},
       {"a^J"},
       {"echo aa^J"},
       {},
       {"User Input 1"}},
      {"a ^I typed at a prompt is asked for too",
       "echo ^I",
       {},
       {},
       {"x^I", "y"},
       {"echo xy"},
       {},
       {"User Input 1", "User Input 2"}},
      {"one line per mark, a name holding ^M put in once",
       "echo ^M ` dir",
       {"W/a.txt", "W/X^M/f"},
       {"C:\\W\\", "a.txt", "X^M"},
       {},
       {"echo C:\\W\\a.txt", "echo C:\\W\\X^M", "dir"},
       {"C:\\W\\", "a.txt", "X^M"}},
      {"^M without marks runs nothing", "copy ^M ` dir", {}, {}, {}, {"dir"}, {}},
      {"a mark whose file is gone is dropped, one deleted meanwhile too",
       "del ^M",
       {"W/a.txt"},
       {"C:\\W\\", "a.txt", "b.txt"},
       {},
       {"del C:\\W\\a.txt"},
       {}},
      {"no mark left: the list is emptied", "del ^M", {}, {"C:\\W\\", "b.txt"}, {}, {}, {}},
      {"a backtick in the item's name separates nothing",
       "ogle ^B ` dir",
       {},
       {},
       {},
       {"ogle a`zz", "dir"},
       {},
       {},
       "a`zz"},
      {"a name holding placeholders is only the name",
       "del ^B",
       {"W/a.txt"},
       {"C:\\W\\", "a.txt"},
       {},
       {"del X^M^P^I^J"},
       {"C:\\W\\", "a.txt"},
       {},
       "X^M^P^I^J"},
      {"lower-case placeholders are passed on",
       "echo ^m ^b ^p",
       {"W/a.txt"},
       {"C:\\W\\", "a.txt"},
       {},
       {"echo ^m ^b ^p"},
       {"C:\\W\\", "a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& f : c.files)
      makeFile(f);
    setList(navigator.markList, c.marks);
    currentSelection();
    // Slot 3 is the one ^B reads in these cases, so it must be set before the expansion.
    ListSet(navigator.driveSelections, 3, c.item);
    recorded = Recorded{};
    answers = c.typed;
    promptTitles.clear();
    HeadlessSetKeysExhaustedHandler(answerPrompt);

    expandTemplate(c.commandTemplate);

    EXPECT_EQ(recorded.lines, c.lines);
    for (size_t i = 0; i < recorded.lines.size(); ++i) {
      EXPECT_EQ(recorded.shown[i], recorded.lines[i].substr(0, 78));
    }
    EXPECT_EQ(listOf(navigator.markList), c.marksAfter);
    EXPECT_EQ(promptTitles, c.titles);
    EXPECT_TRUE(answers.empty());
    // Files left behind would keep marks alive in later cases, which count on b.txt being absent.
    for (const fs::directory_entry& e : fs::directory_iterator(driveC))
      fs::remove_all(e.path());
  }
}

TEST_F(Expansion, PromptLeavesTheFootAsItWasAndKeepsTheAnswer) {
  // Over empty rows, a prompt that merely cleared its area would pass as well.
  FillScreen();
  ScreenImage before = TakeScreen();
  answers = {"kept"};
  promptTitles.clear();
  HeadlessSetKeysExhaustedHandler(answerPrompt);
  EXPECT_EQ(askUserInput(3).view(), "kept");
  EXPECT_EQ(promptTitles, std::vector<std::string>{"User Input 3"});
  EXPECT_EQ(TakeScreen(), before);
  EXPECT_EQ(navigator.lastUserInput.view(), "kept");

  PushKeys("esc{Esc}");
  EXPECT_EQ(askUserInput(1).view(), "esc");  // Esc does not cancel
}

}  // namespace
