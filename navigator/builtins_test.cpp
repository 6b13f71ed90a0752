/*
 * Checks the built-in commands by running lines through runSegment, or through
 * executePendingCommand where the executor has to recognise the line first. Files are made on the
 * host under driveC, which the code under test sees as drive C. Results are read from the lists in
 * `navigator`, from the current directory and from the text of the message boxes shown during a
 * call. The lists that the commands fill carry over from one step of a test to the next, so the
 * order of the steps matters.
 */
#include "navigator/builtins.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "library/dos/dos_services.h"
#include "library/support/dos_memory.h"
#include "navigator/commands_test_fixture.h"
#include "navigator/executor.h"
#include "navigator/number_format.h"
#include "platform/dos/environment.h"

namespace {

using Builtins = CommandsTest;

// The path ends in a backslash below the root too, as in "C:\KEEP\", so expected values must carry
// one.
std::string here() {
  return DirectoryOfDrive(CurrentDriveLetter()).str();
}

TEST_F(Builtins, MarkAddsEachMatchingFileOnceForTheCurrentDirectory) {
  for (const char* f : {"A.TXT", "b.txt", "c.doc", "SUB/d.txt", "OTHER/e.txt", "OTHER/f"}) {
    makeFile(f);
  }
  // A directory whose name fits the pattern: the search is for ordinary files, so it must not be
  // marked.
  fs::create_directory(driveC / "DIR.TXT");
  runSegment("mark *.txt");
  // Names are compared in lower case with those already marked, so the second run finds both files
  // in the list and adds nothing.
  runSegment("MARK   *.TXT");
  EXPECT_EQ(listOf(navigator.markList), (std::vector<std::string>{"C:\\", "a.txt", "b.txt"}));

  // Marks belong to a single directory, held as the first entry. Marking from another one clears
  // the list and starts it again with the new path.
  cd("C:\\SUB");
  runSegment("mark *.txt");
  EXPECT_EQ(listOf(navigator.markList), (std::vector<std::string>{"C:\\SUB\\", "d.txt"}));

  // Without a match the marks of the same directory stay, because only a change of directory
  // clears them first.
  runSegment("mark *.none");
  EXPECT_EQ(listOf(navigator.markList), (std::vector<std::string>{"C:\\SUB\\", "d.txt"}));

  // Elsewhere the old marks go even when nothing matches, and the directory
  // is not left behind alone as if it held marks.
  cd("C:\\OTHER");
  runSegment("mark *.none");
  EXPECT_EQ(listOf(navigator.markList), std::vector<std::string>{});
}

TEST_F(Builtins, UnmarkRemovesMatchingMarks) {
  struct Case {
    const char* line;
    // The directory counts as the first entry. When the last name goes, the directory goes with
    // it, so the list ends up empty and not with one entry.
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"unmark *.*", {}},  // names without an extension too
      {"UNMARK *.txt", {"C:\\W\\", "readme", "b.doc"}},
      {"unmark readme.", {"C:\\W\\", "a.txt", "b.doc"}},
      {"unmark ?.doc", {"C:\\W\\", "a.txt", "readme"}},
      {"unmark x*", {"C:\\W\\", "a.txt", "readme", "b.doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Set afresh for every case, since the line before has removed entries.
    setList(navigator.markList, {"C:\\W\\", "a.txt", "readme", "b.doc"});
    runSegment(c.line);
    EXPECT_EQ(listOf(navigator.markList), c.left);
  }
}

TEST_F(Builtins, PushdKeepsFivePathsAndPopdReturnsLastInFirstOut) {
  for (const char* d : {"ONE/TWO/THREE/FOUR"})
    fs::create_directories(driveC / d);
  // Saved in this order, so popd has to return them from index 4 down to 0.
  const char* dirs[] = {"C:\\", "C:\\ONE", "C:\\ONE\\TWO", "C:\\ONE\\TWO\\THREE",
                        "C:\\ONE\\TWO\\THREE\\FOUR"};
  for (const char* d : dirs) {
    cd(d);
    EXPECT_TRUE(boxesDuring([] { runSegment("pushd"); }).empty());
  }
  // The stack holds five paths; a sixth is refused with a message and the saved ones stay.
  EXPECT_EQ(boxesDuring([] { runSegment("PUSHD"); }),
            std::vector<std::string>{"Insufficient room to save current path."});
  EXPECT_EQ(ListCount(navigator.dirStack), 5);

  // Moves away from the path on top of the stack, so that the first popd has a real change to
  // make.
  cd("C:\\ONE");
  for (int i = 4; i >= 0; --i) {
    EXPECT_TRUE(boxesDuring([] { runSegment("popd"); }).empty());
    std::string expected = dirs[i];
    // pushd cuts the final backslash except after a drive's colon: "C:\ONE\" is saved as "C:\ONE",
    // but "C:\" stays whole. The current directory is reported with the backslash, so it is added
    // here.
    if (expected.back() != '\\')
      expected += '\\';
    EXPECT_EQ(here(), expected);
    EXPECT_EQ(navigator.currentDirectory.view(), expected);
  }
  EXPECT_EQ(boxesDuring([] { runSegment("POPD"); }),
            std::vector<std::string>{"No paths have been saved by PUSHD."});
}

TEST_F(Builtins, PopdToAVanishedDirectoryReportsAndDropsIt) {
  fs::create_directories(driveC / "KEEP");
  fs::create_directories(driveC / "GONE");
  cd("C:\\KEEP");
  runSegment("pushd");
  cd("C:\\GONE");
  runSegment("pushd");
  // Leaves GONE before it is removed, so that it is not the current directory at that moment.
  cd("C:\\");
  fs::remove(driveC / "GONE");
  EXPECT_EQ(boxesDuring([] { runSegment("popd"); }),
            std::vector<std::string>{"Cannot enter C:\\GONE; dropped from saved paths."});
  EXPECT_EQ(here(), "C:\\");
  EXPECT_EQ(listOf(navigator.dirStack), std::vector<std::string>{"C:\\KEEP"});
  // With the vanished path dropped, the older entry is on top and can be reached.
  runSegment("popd");
  EXPECT_EQ(here(), "C:\\KEEP\\");
}

TEST_F(Builtins, LinesThatAreNotBuiltInsGoOnAsWritten) {
  // No blank is trimmed, and MARK needs its blank: all of these would reach
  // the command processor, so the built-ins must leave the state alone.
  makeFile("a.txt");
  // PUSHD and POPD must be the whole line, so a final blank or an argument rules them out. The
  // guard on AUTOEXEC.BAT also compares the whole line, so a path in front of the name means no
  // question is asked.
  for (const char* line : {"pushd ", "popd x", "mark", "xmark *.*", "c:\\autoexec.bat"}) {
    EXPECT_TRUE(boxesDuring([&] { runSegment(line); }).empty()) << line;
  }
  EXPECT_EQ(ListCount(navigator.dirStack), 0);
  EXPECT_EQ(ListCount(navigator.markList), 0);
}

// The command processor is the load-and-execute probe, which leaves PROBE.OUT
// with the tail it was given: the file is there exactly when the line ran.
TEST_F(Builtins, EnterOnAutoexecAsksFirstAndRunsItOnlyOnYes) {
  fs::copy_file(fs::path(EXEC_PROBE_DIRECTORY) / "PROBE.EXE", driveC / "PROBE.EXE");
  const Text<128> savedProcessor = CommandProcessorPath;
  CommandProcessorPath = "C:\\PROBE.EXE";
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    // Removes what an earlier pass may have left, so that the file can only come from this pass.
    fs::remove(driveC / "PROBE.OUT");
    // Enter on the listed file pends its extension's template "^B".
    expansion.runLine = runSegment;
    currentSelection();
    ListSet(navigator.driveSelections, 3, "autoexec.bat");
    navigator.pendingCommand = commandForExtension("autoexec.bat");
    std::vector<std::string> titles;
    // Runs when the program waits and no key is left. The first wait is the question and gets the
    // answer under test; a later one gets a blank to move on. Columns 2 to 47 are 46 cells, the
    // exact length of the question.
    onKeysExhausted = [&] {
      titles.push_back(RowText(23, 2, 47));
      PushKeys(titles.size() == 1 ? answer : " ");
    };
    executePendingCommand();
    onKeysExhausted = nullptr;
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles[0], "Did you really intend to execute AUTOEXEC.BAT?");
    std::ifstream probe(driveC / "PROBE.OUT");
    std::string tail;
    // After "n" there is no file, so nothing is read and tail stays empty. After "y" the name
    // arrives in lower case, because the guard passes on the line as written and not its
    // upper-case copy.
    std::getline(probe, tail);
    EXPECT_EQ(tail, *answer == 'y' ? "tail=/C autoexec.bat" : "");
  }
  CommandProcessorPath = savedProcessor;
}

TEST_F(Builtins, ExitIsRefusedOnlyWhenStartedAsShell) {
  struct Case {
    std::vector<std::string> arguments;
    bool refused;
  };
  // Only the first argument counts, and it must be the whole word in any case: "shells" and a
  // "shell" in second place do not refuse EXIT.
  const Case cases[] = {
      {{}, false},         {{"shell"}, true},       {{"SHELL", "x"}, true},
      {{"shells"}, false}, {{"x", "shell"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"ZARN.EXE"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // The pointers lead into the strings of words, so they are taken only after the last string
    // has been added; growing the vector could move them.
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    DosSetArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(startedAsShell(), c.refused) << testing::PrintToString(c.arguments);
  }
  // Started as SHELL, "exit" typed on the command line comes back: the
  // navigator stays on its screen and the line is not recorded.
  std::vector<char*> shellArgv = {const_cast<char*>("ZARN.EXE"), const_cast<char*>("Shell")};
  DosSetArguments(static_cast<int>(shellArgv.size()), shellArgv.data());
  navigator.screenMode = ScreenMode::kCommandLine;
  navigator.pendingCommand = "exit";
  executePendingCommand();
  EXPECT_EQ(navigator.screenMode, ScreenMode::kCommandLine);
  EXPECT_EQ(ListCount(navigator.historyList), 0);
  // A child that runs this test alone, so that its exit leaves our session
  // and temporary drive alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child drops the SHELL argument first, or exitCommand would return instead of ending the
  // process. Exit code 0 means that writeCdFile returned true, as it does when no file is named.
  EXPECT_EXIT(
      {
        DosSetArguments(1, std::vector<char*>{const_cast<char*>("ZARN.EXE")}.data());
        exitCommand();
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Builtins, MemShowsTheFreeMemoryInCommaGroups) {
  for (const char* command : {"mem", "Memory", "MEM"}) {
    navigator.pendingCommand = command;
    navigator.screenMode = ScreenMode::kCommandLine;
    std::vector<std::string> shown = boxesDuring(executePendingCommand);
    ASSERT_EQ(shown.size(), 1u) << command;
    EXPECT_EQ(shown[0], (formatNumber(DosMaxAvail()) + " bytes free memory.").str());
    // At least one comma group is required, so a number of 1,000 or more without its commas fails.
    EXPECT_TRUE(std::regex_match(shown[0], std::regex(R"(\d{1,3}(,\d{3})+ bytes free memory\.)")))
        << shown[0];
  }
  // MEM is answered by the executor itself: it enters neither the history nor the lines handed on
  // to run.
  EXPECT_EQ(ListCount(navigator.historyList), 0);
  EXPECT_TRUE(recorded.lines.empty());

  // The final blank stops the whole-line match, so this one is handed on unchanged.
  navigator.pendingCommand = "mem ";
  executePendingCommand();
  EXPECT_EQ(recorded.lines, std::vector<std::string>{"mem "});
}

TEST_F(Builtins, TabLeadsToTheAutomenuRunOnlyWhenItWasThere) {
  for (bool present : {false, true}) {
    navigator.automenuPresent = present;
    navigator.screenMode = ScreenMode::kCommandLine;
    // Must be emptied on both paths, or the command would still be pending on the next screen.
    navigator.pendingCommand = "x";
    tabToNextScreen();
    EXPECT_EQ(navigator.screenMode, present ? ScreenMode::kAutomenu : ScreenMode::kNavigation);
    EXPECT_TRUE(navigator.pendingCommand.empty());
  }
}

}  // namespace
