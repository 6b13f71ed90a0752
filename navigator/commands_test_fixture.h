// Test fixture of the command side: a headless screen, one DOS session per
// test binary whose drive C: is a fresh temporary directory for every test,
// the program heap and the navigator's state as start-up leaves them, and a
// recorder in place of runSegment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/screen/screen_test_fixture.h"
#include "library/support/heap.h"
#include "navigator/config_block.h"
#include "navigator/navigator_state.h"
#include "navigator/template_expansion.h"
#include "navigator/user_input.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

constexpr BiosKey kTab{9, 15}, kEnter{13, 28}, kEsc{27, 1};
constexpr BiosKey kUp{0, 72}, kDown{0, 80}, kIns{0, 82}, kPgDn{0, 81};
constexpr BiosKey kCtrlB{2, 48}, kCtrlM{13, 50};
constexpr BiosKey functionKey(int k) {
  return BiosKey{0, static_cast<uint8_t>(58 + k)};
}
constexpr BiosKey altFunctionKey(int k) {
  return BiosKey{0, static_cast<uint8_t>(103 + k)};
}

// The lines the expansion handed on, with what row 2 showed as each ran.
struct Recorded {
  std::vector<std::string> lines;
  std::vector<std::string> shown;
};
inline Recorded recorded;

// "del NAME" really deletes, so that the marks' tidying after a run shows.
inline void recordLine(std::string_view line) {
  recorded.lines.emplace_back(line);
  std::string row = RowText(2, 2, 79);
  row.erase(row.find_last_not_of(' ') + 1);
  recorded.shown.push_back(row);
  if (line.starts_with("del "))
    DosDeleteFile(line.substr(4));
}

class CommandsTest : public HeadlessScreen {
 protected:
  static void SetUpTestSuite() {
    static fs::path root;
    if (!root.empty())
      return;
    root = MakeScratchDirectory("zarn-commands");
    fs::create_directory(root / "c");
    setenv("ZARN_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    unsetenv("ZARN_SESSION_FD");
    fs::current_path(root / "c");
    DosSessionStart(DosSessionOptions{});
    driveC = root / "c";
    std::atexit([] { fs::remove_all(root); });
  }

  void SetUp() override {
    HeadlessScreen::SetUp();
    for (const fs::directory_entry& e : fs::directory_iterator(driveC))
      fs::remove_all(e.path());
    DosSelectDrive(2);
    DosChangeDirectory("C:\\");
    HeapInit(8176);
    navigator = NavigatorState{};
    startNavigatorState();
    userInput = UserInputState{};
    config() = shippedConfig;
    recorded = Recorded{};
    expansion.runLine = recordLine;
  }

  void TearDown() override {
    expansion = ExpansionState{};
    HeadlessScreen::TearDown();
  }

  // Creates a file (and its directories) below the root of C:.
  static void makeFile(const std::string& relative) {
    fs::path p = driveC / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }

  static void cd(std::string_view dosPath) {
    ASSERT_EQ(DosChangeDirectory(dosPath), kDosOk) << dosPath;
  }

  static std::vector<std::string> listOf(StringList& list) {
    std::vector<std::string> r;
    for (uint16_t i = 1; i <= ListCount(list); ++i)
      r.push_back(ListGet(list, i).str());
    return r;
  }

  static void setList(StringList& list, const std::vector<std::string>& entries) {
    ListFree(list);
    ListCreate(list, 4);
    for (const std::string& e : entries)
      ListAppend(list, e);
  }

  // Runs action; each box that waits for a key meanwhile has its text row
  // noted (trailing blanks cut) and gets the key `answer`.
  std::vector<std::string> boxesDuring(const std::function<void()>& action, char answer = ' ') {
    boxes.clear();
    boxAnswer = answer;
    onKeysExhausted = noteBox;
    action();
    onKeysExhausted = nullptr;
    return boxes;
  }

  // Runs action with the first burst of keys queued; whenever the keys run
  // dry, the screen is taken and the next burst queued. The screens taken
  // are returned, one per wait.
  std::vector<ScreenImage> screensAtWaits(const std::function<void()>& action,
                                          std::vector<std::vector<BiosKey>> bursts) {
    waits.clear();
    pending = std::move(bursts);
    queueNextBurst();
    action();
    onKeysExhausted = nullptr;
    return waits;
  }

  // The text row of a box at the foot, which ends at the frame's right edge.
  static std::string boxText(const ScreenImage& screen) {
    std::string row = RowText(screen, 24, 2, 80);
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty() && row.back() == '\xBA')
      row.pop_back();
    return row;
  }

  static inline fs::path driveC;

 private:
  static void queueNextBurst() {
    if (pending.empty())
      return;
    HeadlessPushKeys(pending.front());
    pending.erase(pending.begin());
    onKeysExhausted = [] {
      waits.push_back(TakeScreen());
      queueNextBurst();
    };
  }
  static inline std::vector<std::vector<BiosKey>> pending;
  static inline std::vector<ScreenImage> waits;

  static void noteBox() {
    boxes.push_back(boxText(TakeScreen()));
    HeadlessPushText(std::string(1, boxAnswer));
    onKeysExhausted = noteBox;
  }
  static inline std::vector<std::string> boxes;
  static inline char boxAnswer = ' ';
};
