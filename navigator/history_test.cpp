/*
 * Tests the order and depth of the list through recordHistory, then uses executePendingCommand to
 * see which commands reach the list at all.
 */
#include "navigator/history.h"

#include <gtest/gtest.h>

#include "navigator/commands_test_fixture.h"
#include "navigator/executor.h"

namespace {

using History = CommandsTest;

TEST_F(History, KeepsTwentyDistinctCommandsMostRecentFirst) {
  // One more than the depth, so cmd 21 pushes out cmd 1.
  for (int i = 1; i <= 21; ++i)
    recordHistory("cmd " + std::to_string(i));
  std::vector<std::string> list = listOf(navigator.historyList);
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front(), "cmd 21");
  EXPECT_EQ(list.back(), "cmd 2");

  recordHistory("cmd 7");
  list = listOf(navigator.historyList);
  EXPECT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0], "cmd 7");
  EXPECT_EQ(list[1], "cmd 21");
  EXPECT_EQ(std::count(list.begin(), list.end(), "cmd 7"), 1);

  recordHistory("CMD 7");  // case matters
  // CMD 7 counts as new: the oldest entry is dropped to make room, and cmd 7 moves to second
  // place.
  EXPECT_EQ(ListCount(navigator.historyList), 20);
  EXPECT_EQ(listOf(navigator.historyList)[1], "cmd 7");
}

TEST_F(History, OnlyCommandsOfTheCommandLineScreenAreRecorded) {
  struct Case {
    ScreenMode screenMode;
    const char* command;
    bool recorded;
  };
  // The trailing blank keeps "mem " and "Exit " from equalling a built-in name. They are therefore
  // recorded, and exitCommand is not run.
  const Case cases[] = {
      {ScreenMode::kNavigation, "dir", false},
      {ScreenMode::kCommandLine, "dir ^B", true},
      {ScreenMode::kCommandLine, "mem ", true},
      {ScreenMode::kCommandLine, "Exit ", true},
  };
  for (const Case& c : cases) {
    setList(navigator.historyList, {});
    navigator.screenMode = c.screenMode;
    navigator.pendingCommand = c.command;
    executePendingCommand();
    EXPECT_EQ(listOf(navigator.historyList),
              c.recorded ? std::vector<std::string>{c.command} : std::vector<std::string>{})
        << c.command;
  }
}

}  // namespace
