// Test fixture of the navigation screen: one DOS session per test binary,
// started with ZARN's image (so config() is the live copy and the listing
// comes from the arena), whose drives C: and D: are emptied before every
// test; a headless console with the virtual speaker clock; the heap and the
// navigator's state as start-up leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/dos/dos_services.h"
#include "library/screen/screen_test_fixture.h"
#include "library/support/heap.h"
#include "navigator/config_block.h"
#include "navigator/main_loop.h"
#include "navigator/navigation_screen.h"
#include "navigator/navigator_state.h"
#include "platform/dos/drives.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

inline BiosKey NavigationKey(std::string_view name) {
  static const std::map<std::string_view, BiosKey> kKeys = {
      {"Tab", {9, 0x0F}},  {"ShiftTab", {0, 0x0F}}, {"Up", {0, 0x48}},       {"Down", {0, 0x50}},
      {"PgUp", {0, 0x49}}, {"PgDn", {0, 0x51}},     {"CtrlHome", {0, 0x77}}, {"CtrlEnd", {0, 0x75}},
      {"Ins", {0, 0x52}},  {"AltM", {0, 0x32}},     {"AltU", {0, 0x16}},     {"AltE", {0, 0x12}},
  };
  auto it = kKeys.find(name);
  return it == kKeys.end() ? NamedKey(name) : it->second;
}

// Queues keys: plain characters as typed, {Name} as a named key.
inline void PushNavigationKeys(std::string_view script) {
  while (!script.empty()) {
    if (script[0] == '{') {
      size_t end = script.find('}');
      HeadlessPushKeys({NavigationKey(script.substr(1, end - 1))});
      script.remove_prefix(end + 1);
    } else {
      HeadlessPushText(script.substr(0, 1));
      script.remove_prefix(1);
    }
  }
}

// Cell of a 1-based column and row on a captured screen, as a character.
inline char Cell(const ScreenImage& s, int x, int y) {
  return static_cast<char>(CharAt(s, x, y));
}

// The text of a field starting at column x, row y, up to the first blank.
inline std::string FieldAt(const ScreenImage& s, int x, int y) {
  std::string r;
  for (; x <= 80 && Cell(s, x, y) != ' '; ++x)
    r += Cell(s, x, y);
  return r;
}

// The text of the message box on a captured screen (row 24), blanks cut.
inline std::string BoxText(const ScreenImage& s) {
  std::string row = RowText(s, 24, 2, 79);
  row = row.substr(0, row.find('\xBA'));  // up to the box's right edge
  return row.erase(row.find_last_not_of(' ') + 1);
}

class NavigatorTest : public HeadlessScreen {
 protected:
  static void SetUpTestSuite() {
    static fs::path root;
    if (!root.empty())
      return;
    root = MakeScratchDirectory("zarn-navigator");
    driveC = root / "c";
    driveD = root / "d";
    fs::create_directory(driveC);
    fs::create_directory(driveD);
    setenv("ZARN_DRIVES", ("C=" + driveC.string() + ";D=" + driveD.string()).c_str(), 1);
    unsetenv("ZARN_SESSION_FD");
    fs::current_path(driveC);
    DosSessionOptions options;
    options.imageData = &shippedConfig;
    options.imageDataBytes = sizeof shippedConfig;
    options.imageParagraphs = (sizeof shippedConfig + 15) / 16 + kExtraParagraphs;
    DosSessionStart(options);
    std::atexit([] {
      fs::current_path(fs::temp_directory_path());
      makeWritable(root);
      fs::remove_all(root);
    });
  }

  void SetUp() override {
    HeadlessScreen::SetUp();
    for (const fs::path& drive : {driveC, driveD}) {
      makeWritable(drive);
      for (const fs::directory_entry& e : fs::directory_iterator(drive))
        fs::remove_all(e.path());
    }
    DosChangeDirectory("D:\\");
    DosSelectDrive(2);
    DosChangeDirectory("C:\\");
    HeapInit(kHeapBytes);
    navigator = NavigatorState{};
    startNavigatorState();
    config() = shippedConfig;
    steps.clear();
    screens.clear();
  }

  // Creates files (and their directories) on a drive, e.g. "work/a.txt".
  static void makeFiles(const std::vector<std::string>& names, const fs::path& drive = driveC) {
    for (const std::string& name : names) {
      fs::path p = drive / name;
      fs::create_directories(p.parent_path());
      std::ofstream(p) << "x";
    }
  }
  static void makeDirectories(const std::vector<std::string>& names,
                              const fs::path& drive = driveC) {
    for (const std::string& name : names)
      fs::create_directories(drive / name);
  }
  // n names "<prefix>000", "<prefix>001", ... in DOS order.
  static std::vector<std::string> numbered(const std::string& prefix, int n,
                                           const std::string& suffix = "") {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%03d", i);
      names.push_back(prefix + digits + suffix);
    }
    return names;
  }

  static void enter(std::string_view dosPath) {
    ASSERT_EQ(DosChangeDirectory(dosPath), kDosOk) << dosPath;
    navigator.currentDirectory = DirectoryOfDrive(CurrentDriveLetter());
  }

  // The name the next pass puts the highlight on.
  static void remember(std::string_view name) {
    navigator.currentDrive = CurrentDriveLetter();
    fillDriveSelections();
    ListSet(navigator.driveSelections, static_cast<uint16_t>(navigator.currentDrive - 64), name);
  }

  // Runs one pass of the navigation screen. The keys of each step are queued
  // when those of the step before are used up, the screen being captured at
  // that moment (so a box waiting for its key is on it); after the last step
  // the screen is captured again and Tab ends the pass, unless it has ended.
  std::vector<ScreenImage> runPass(const std::vector<std::string>& keySteps) {
    steps.assign(keySteps.rbegin(), keySteps.rend());
    screens.clear();
    onKeysExhausted = nextStep;
    runNavigationScreen();
    onKeysExhausted = nullptr;
    while (HeadlessPendingKeys() > 0)
      BiosReadKey();
    return screens;
  }

  static std::vector<std::string> listOf(StringList& list) {
    std::vector<std::string> r;
    for (uint16_t i = 1; i <= ListCount(list); ++i)
      r.push_back(ListGet(list, i).str());
    return r;
  }

  // Column and row of the cells that carry the highlight (0x70 or 0xF0).
  static std::pair<int, int> highlightAt(const ScreenImage& s) {
    for (int y = 4; y <= 19; ++y)
      for (int x = 2; x <= 79; ++x)
        if (AttrAt(s, x, y) == 0x70 || AttrAt(s, x, y) == 0xF0)
          return {x, y};
    return {0, 0};
  }

  static inline fs::path driveC;
  static inline fs::path driveD;

 private:
  static void makeWritable(const fs::path& dir) {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(dir, ignored);
         it != fs::recursive_directory_iterator(); ++it) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  static void nextStep() {
    screens.push_back(TakeScreen());
    if (steps.empty()) {
      HeadlessPushKeys({NavigationKey("Tab")});
      return;
    }
    std::string keys = steps.back();
    steps.pop_back();
    PushNavigationKeys(keys);
    onKeysExhausted = nextStep;
  }
  static inline std::vector<std::string> steps;
  static inline std::vector<ScreenImage> screens;
};
