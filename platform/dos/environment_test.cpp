/*
 * Checks that a booted session turns the host environment into a DOS block and back again, and
 * where the command tail comes from. The fixture plants PATH and ZARN_DIST before it boots,
 * because the boot reads them from the process environment. The tests then read the block or the
 * host list as strings and look names up in them.
 */
#include "platform/dos/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drives.h"

namespace {

std::vector<std::string> BlockStrings() {
  std::vector<std::string> strings;
  for (const char* p = DosEnvironmentBlock(); *p != '\0'; p += strlen(p) + 1)
    strings.push_back(p);
  return strings;
}

// Matches case exactly, unlike the lookup under test, so a test can tell which spelling of a name
// is stored.
std::string Find(const std::vector<std::string>& strings, const std::string& name) {
  for (const std::string& s : strings)
    if (s.starts_with(name + "="))
      return s.substr(name.size() + 1);
  return "<unset>";
}

class EnvironmentTest : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    MakeDir("c/bin");
    MakeDir("c/Tools Folder");
    MakeDir("dist");
    MakeDir("outside");
    savedPath_ = getenv("PATH") ? getenv("PATH") : "";
    savedDist_ = getenv("ZARN_DIST") ? getenv("ZARN_DIST") : "";
    // One entry on C:, one that no drive holds, an empty one, and one whose name needs an alias.
    setenv("PATH", (Host("c/bin") + ":" + Host("outside") + "::" + Host("c/Tools Folder")).c_str(),
           1);
    setenv("ZARN_DIST", Host("dist").c_str(), 1);
    BootOnC();
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    setenv("ZARN_DIST", savedDist_.c_str(), 1);
    DosSessionTest::TearDown();
  }

 private:
  std::string savedPath_, savedDist_;
};

TEST_F(EnvironmentTest, BootRewritesPathAndComspecIntoDosForm) {
  std::vector<std::string> block = BlockStrings();
  EXPECT_EQ(Find(block, "PATH"), "C:\\BIN;C:\\TOOLS_~1;D:\\")
      << "the folder of our programs gets the first free letter";
  EXPECT_EQ(Find(block, "COMSPEC"), "D:\\COMMAND.COM");
  EXPECT_NE(Find(block, "ZARN_SESSION_FD"), "<unset>");
  std::vector<std::string> host = DosHostEnvironment();
  // The unmapped folder moves from second place to last: entries with a DOS form come first, then
  // those the boot set aside.
  EXPECT_EQ(Find(host, "PATH"), Host("c/bin") + ":" + Host("c/Tools Folder") + ":" + Host("dist") +
                                    ":" + Host("outside"));
  EXPECT_EQ(Find(host, "COMSPEC"), Host("dist/command.com"));
  EXPECT_EQ(Find(host, "ZARN_SESSION_FD"), "<unset>");
}

TEST_F(EnvironmentTest, ChangedVariablesReachBothForms) {
  DosSetEnvironmentVariable("path", "C:\\BIN;Q:\\NOWHERE");
  DosSetEnvironmentVariable("Greeting", "hello");
  DosSetEnvironmentVariable("COMSPEC", "");
  std::vector<std::string> block = BlockStrings();
  EXPECT_EQ(Find(block, "path"), "C:\\BIN;Q:\\NOWHERE");
  EXPECT_EQ(Find(block, "PATH"), "<unset>") << "one variable, whatever its case";
  EXPECT_EQ(Find(block, "Greeting"), "hello");
  EXPECT_EQ(Find(block, "COMSPEC"), "<unset>");
  // Q:\NOWHERE has no host form and drops out, while the outside folder returns from the session's
  // record, not from the variable.
  EXPECT_EQ(Find(DosHostEnvironment(), "path"), Host("c/bin") + ":" + Host("outside"));
}

// The block is made late, on first use; what it says must not depend on what
// ran before that.
TEST_F(EnvironmentTest, ALateBlockKeepsTheBootsLettersAndDirectory) {
  EXPECT_EQ(DosSubstDrive('D', "C:\\BIN"), kDosInvalidDrive)
      << "D: went to the folder of our programs at boot";
  EXPECT_EQ(Find(BlockStrings(), "COMSPEC"), "D:\\COMMAND.COM");

  // The relative "bin" makes the boot convert PATH at once; converted after the directory change,
  // it would be sought below TOOLS_~1.
  setenv("PATH", ("bin:" + Host("outside")).c_str(), 1);
  BootOnC();
  ASSERT_EQ(DosChangeDirectory("TOOLS_~1"), kDosOk);
  EXPECT_EQ(Find(BlockStrings(), "PATH"), "C:\\BIN;D:\\")
      << "a relative entry names a directory below the start directory";
}

TEST_F(EnvironmentTest, TheTailComesFromOurParentWhenItGaveOne) {
  char program[] = "ZARN.EXE", shell[] = "shell", more[] = "x";
  char* argv[] = {program, shell, more, nullptr};
  DosSetArguments(3, argv);
  EXPECT_EQ(DosCommandTail(), "shell x");
  EXPECT_EQ(DosArguments(), (std::vector<std::string>{"shell", "x"}));
  // Leading blanks are to go, the double blank inside to stay.
  setenv("ZARN_TAIL", "  /C dir  *.TXT", 1);
  DosSessionShutdown();
  DosSessionStart({});
  // Must follow the start: a boot replaces a tail already taken from ZARN_TAIL with the joined
  // arguments, here "shell x".
  DosSetArguments(3, argv);
  EXPECT_EQ(DosCommandTail(), "/C dir  *.TXT");
  EXPECT_EQ(getenv("ZARN_TAIL"), nullptr);
  EXPECT_EQ(Find(BlockStrings(), "ZARN_TAIL"), "<unset>");
}

}  // namespace
