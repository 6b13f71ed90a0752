/*
 * Calls launchCustomizer with different sets of program files and compares the command left
 * pending and the message boxes shown.
 */
#include "navigator/launches.h"

#include <gtest/gtest.h>

#include "navigator/commands_test_fixture.h"
#include "navigator/number_format.h"

namespace {

using Launches = CommandsTest;

TEST_F(Launches, CustomizerNeedsBothProgramsInTheInstallDirectory) {
  FarPointer marker = configMarkerAddress();
  // Computed as launchCustomizer does it, so the test does not depend on where the marker lies.
  std::string address =
      formatHex(static_cast<uint32_t>(marker.segment) << 16 | marker.offset, 8).str();
  struct Case {
    std::vector<std::string> files;
    std::string pending;
    std::vector<std::string> boxes;
  };
  // ZARN.EXE is checked first and a missing file ends the checks, so a case expects one box at
  // most.
  const Case cases[] = {
      {{"ZARN/ZARN.EXE", "ZARN/ZARNCUST.EXE"}, "C:\\ZARN\\ZARNCUST " + address, {}},
      {{"ZARN/ZARN.EXE"}, "", {"ZARNCUST.EXE was not found installed in C:\\ZARN\\"}},
      {{"ZARN/ZARNCUST.EXE"}, "", {"ZARN.EXE was not found installed in C:\\ZARN\\"}},
      {{"ZARN/ZARN.EXE/x", "ZARN/ZARNCUST.EXE"},  // a directory is no program
       "",
       {"ZARN.EXE was not found installed in C:\\ZARN\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    fs::remove_all(driveC / "ZARN");
    for (const std::string& f : c.files)
      makeFile(f);
    // A leftover command shows that a refusal empties pendingCommand.
    navigator.pendingCommand = "left over";
    EXPECT_EQ(boxesDuring(launchCustomizer), c.boxes);
    EXPECT_EQ(navigator.pendingCommand.view(), c.pending);
  }
  EXPECT_EQ(address.size(), 8u);
}

}  // namespace
