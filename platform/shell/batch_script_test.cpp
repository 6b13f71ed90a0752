/*
 * Checks the batch text functions on literal strings, without opening a batch file. Most tests run
 * a table of inputs beside expected results and name the failing input in the message. The
 * expansion test alone depends on shared state: it loads an environment block before it looks up
 * variables.
 */
#include "platform/shell/batch_script.h"

#include <gtest/gtest.h>

#include "platform/shell/shell_environment.h"

namespace {

using Lines = std::vector<std::string>;

TEST(BatchLines, LineEndsAndEndOfFileMark) {
  EXPECT_EQ(splitBatchLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  // The empty line in the middle counts, while the final CR LF adds nothing after "b".
  EXPECT_EQ(splitBatchLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
  // The literal is split after the mark because a hex escape takes every hex digit that follows,
  // and the 'e' of "echo" is one.
  EXPECT_EQ(splitBatchLines("echo x\r\n\x1a"
                            "echo never\r\n"),
            (Lines{"echo x"}));
  EXPECT_EQ(splitBatchLines(""), Lines{});
}

TEST(BatchLines, ParametersVariablesAndPercent) {
  // Each variable ends with a zero byte and a further zero ends the block. The names differ in
  // case from those used in the lines below, so the lookup has to ignore case.
  const char block[] = "PATH=C:\\DOS\0Comspec=C:\\COMMAND.COM\0\0";
  loadShellEnvironment(block);
  const std::vector<std::string> parameters = {"TEST.BAT", "one", "two"};
  // With three parameters, %3 and %9 lie past the end and leave nothing behind. With shift 1, %1
  // reads parameters[2], which is "two".
  const struct {
    const char* line;
    size_t shift;
    const char* expanded;
  } cases[] = {
      {"echo %0 %1 %2 %3.", 0, "echo TEST.BAT one two ."},
      {"echo %1", 1, "echo two"},
      {"copy %1 %9", 0, "copy one "},
      {"echo 100%%", 0, "echo 100%"},
      {"set PATH=%path%;C:\\BIN", 0, "set PATH=C:\\DOS;C:\\BIN"},
      {"%COMSPEC% /C dir", 0, "C:\\COMMAND.COM /C dir"},
      {"echo %UNSET%x", 0, "echo x"},
      {"echo 50% off", 0, "echo 50 off"},
      {"echo end%", 0, "echo end"},
      {"for %%f in (*.txt) do type %%f", 0, "for %f in (*.txt) do type %f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expandBatchLine(c.line, parameters, c.shift), c.expanded) << c.line;
  }
}

TEST(BatchLabels, FirstMatchOnEightCharacters) {
  // Positions in this list are the expected results. "goto end" at 2 mentions a label without
  // being one, and ":end" stands at both 4 and 5 to show that the first wins.
  const Lines lines = {"@echo off", "  :Start", "goto end", ":LONGLABEL1", ":end", ":end"};
  EXPECT_EQ(findBatchLabel(lines, "start"), 1);
  EXPECT_EQ(findBatchLabel(lines, ":END"), 4);
  // Both names shorten to "LONGLABE", so the differing last digit is not seen.
  EXPECT_EQ(findBatchLabel(lines, "longlabel2"), 3);
  EXPECT_EQ(findBatchLabel(lines, "missing"), -1);
  EXPECT_EQ(findBatchLabel(lines, ""), -1);
  EXPECT_FALSE(isLabelLine("goto end"));
  EXPECT_TRUE(isLabelLine(" :x"));
}

TEST(BatchIf, ConditionsAndSyntaxErrors) {
  // The rows cover each kind of condition with and without NOT, an empty first string, and blanks
  // around "==". The last three are a level that is no number, a single '=', and EXIST without a
  // name.
  const struct {
    const char* tail;
    bool valid;
    bool negate;
    IfKind kind;
    const char* left;
    const char* right;
    int level;
    const char* command;
  } cases[] = {
      {" exist a.txt type a.txt", true, false, IfKind::kExist, "a.txt", "", 0, "type a.txt"},
      {" NOT EXIST sub\\nul md sub", true, true, IfKind::kExist, "sub\\nul", "", 0, "md sub"},
      {" errorlevel 2 goto two", true, false, IfKind::kErrorLevel, "", "", 2, "goto two"},
      {" not errorlevel 1 echo ok", true, true, IfKind::kErrorLevel, "", "", 1, "echo ok"},
      {" %1==x echo", true, false, IfKind::kEqual, "%1", "x", 0, "echo"},
      {" one==one echo same", true, false, IfKind::kEqual, "one", "one", 0, "echo same"},
      {" ==x goto empty", true, false, IfKind::kEqual, "", "x", 0, "goto empty"},
      {" a == b echo", true, false, IfKind::kEqual, "a", "b", 0, "echo"},
      {" not a==b echo differ", true, true, IfKind::kEqual, "a", "b", 0, "echo differ"},
      {" errorlevel x echo", false, false, IfKind::kErrorLevel, "", "", 0, ""},
      {" a=b echo", false, false, IfKind::kEqual, "a", "", 0, ""},
      {" exist", false, false, IfKind::kExist, "", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    IfCommand parsed = parseIf(c.tail);
    EXPECT_EQ(parsed.valid, c.valid);
    // For a syntax error only the valid flag is checked; the remaining columns of such rows are
    // not compared.
    if (!c.valid)
      continue;
    EXPECT_EQ(parsed.negate, c.negate);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.left, c.left);
    EXPECT_EQ(parsed.right, c.right);
    EXPECT_EQ(parsed.level, c.level);
    EXPECT_EQ(parsed.command, c.command);
  }
}

TEST(BatchFor, ItemsAndSubstitution) {
  ForCommand parsed = parseFor(" %f in (*.txt a.bat) do type %f");
  // The checks below use the parsed fields, so a failed parse ends the test here.
  ASSERT_TRUE(parsed.valid);
  EXPECT_EQ(parsed.variable, "%f");
  // Wildcards come back as written; parsing does not look for matching files.
  EXPECT_EQ(parsed.items, (Lines{"*.txt", "a.bat"}));
  EXPECT_EQ(substituteForVariable(parsed.command, parsed.variable, "X.TXT"), "type X.TXT");
  // Each of these three lines lacks one required part: the parentheses, the '%' of the variable,
  // and DO.
  EXPECT_FALSE(parseFor(" %f in *.txt do type %f").valid);
  EXPECT_FALSE(parseFor(" f in (a) do type f").valid);
  EXPECT_FALSE(parseFor(" %f in (a) type %f").valid);
}

}  // namespace
