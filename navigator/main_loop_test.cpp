/*
 * Checks that a screen mode just past the three-entry table ends the process with its message on
 * standard error.
 */
#include "navigator/main_loop.h"

#include <gtest/gtest.h>

#include "navigator/navigator_state.h"
#include "navigator/navigator_test_fixture.h"

class MainLoopTest : public NavigatorTest {};

TEST_F(MainLoopTest, AScreenModeOutsideTheTableStopsTheProgram) {
  navigator.screenMode = static_cast<ScreenMode>(3);
  EXPECT_DEATH(runScreensUntilCommand(), "screen mode 3 is no screen");
}
