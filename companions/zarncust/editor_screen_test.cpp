/*
 * Drives the whole editor loop with queued keys on a headless screen, then checks the screen text,
 * the shared state and the block standing in for ZARN's memory. Keys that must wait for a look at
 * the screen are pushed from onKeysExhausted.
 */
#include "companions/zarncust/editor_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "companions/zarncust/config_fields.h"
#include "companions/zarncust/customizer.h"
#include "library/screen/screen_test_fixture.h"

namespace {

constexpr BiosKey kDown{0x00, 0x50}, kPageDown{0x00, 0x51};
const std::string kLine78(78, '=');

class EditorScreen : public HeadlessScreen {
 protected:
  void SetUp() override {
    HeadlessScreen::SetUp();
    live = ConfigBlock{};
    live.helpLines[0].set(kLine78);
    live.functionKeyLabels[0].set(" f1");
    // The state is global and would otherwise carry the selection and the unsaved flag from one
    // test into the next.
    customizer = CustomizerState{};
    customizer.live = &live;
    customizer.edited = live;
    customizer.liveAddress = "0061005A";
  }
  // Selects field `index` from the first one.
  static void selectField(int index) {
    // Page Down moves 17 fields, the list's row count, so field 26 takes one page and nine single
    // steps.
    for (; index >= 17; index -= 17)
      HeadlessPushKeys({kPageDown});
    for (; index > 0; --index)
      HeadlessPushKeys({kDown});
  }
  ConfigBlock live;
};

TEST_F(EditorScreen, AHelpLineNotOf78CharactersIsShownSoWhileItIsEdited) {
  selectField(26);
  PushKeys("{Enter}{Bksp}");
  std::string warning, length, afterFix;
  // The screen is read in mid-edit, with 77 characters left; the "x" then restores the length, and
  // the warning should be gone.
  onKeysExhausted = [&] {
    warning = RowText(24, 2, 53);
    EXPECT_EQ(AttrAt(2, 24), 0x0C);
    length = RowText(24, 75, 79);
    PushKeys("x");
    onKeysExhausted = [&] {
      afterFix = RowText(24, 2, 20);
      PushKeys("{Enter}{Esc}");
      onKeysExhausted = [] { PushKeys("y"); };
    };
  };
  runEditorScreen();
  EXPECT_EQ(warning, "This line has 77 characters; the KEY box expects 78.");
  EXPECT_EQ(length, "77/78");
  EXPECT_EQ(afterFix, std::string(19, ' '));
  EXPECT_EQ(live.helpLines[0].text(), kLine78.substr(0, 77) + "x") << "written into ZARN's block";
}

TEST_F(EditorScreen, EachFieldKeepsToItsMaximumAndEscGivesTheOldTextBack) {
  // Field 62, reached by three pages and eleven steps.
  const int f1Label = 26 + 3 + 32 + 1;
  selectField(f1Label);
  PushKeys("{Enter}{CtrlX}abcdef{Enter}");  // the field takes three characters
  PushKeys("{Enter}{CtrlX}zz{Esc}");        // and Esc keeps them
  // The label was changed but not saved, so Esc asks and "y" confirms.
  PushKeys("{Esc}y");
  runEditorScreen();
  EXPECT_EQ(live.functionKeyLabels[0].text(), "abc");
  EXPECT_EQ(customizer.edited.functionKeyLabels[0].text(), "abc");
}

TEST_F(EditorScreen, LeavingWithoutChangesAsksNothing) {
  PushKeys("{Enter}{Esc}{Esc}");
  runEditorScreen();
  EXPECT_FALSE(customizer.unsaved);
  EXPECT_EQ(BeepCount(), 0) << "no question was asked";
}

}  // namespace
