/*
 * Checks the path helpers against tables of inputs and expected text. The first test covers the 8
 * + 3 form and the templates built on it; the second covers splitting, joining, device names and
 * full paths. Only strings are compared, so no drive or file is needed.
 */
#include "platform/shell/path_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(NameTemplate, FieldsAndWildcards) {
  // The expected forms are all 11 characters, blanks included; "*" alone leaves the extension
  // blank, unlike "*.*".
  const struct {
    const char* pattern;
    const char* fcb;
  } fields[] = {
      {"*.*", "???????????"},
      {"*", "????????   "},
      {"read*.t?", "READ????T? "},
      {"a*b.txt", "A???????TXT"},
      {"toolongname.text", "TOOLONGNTEX"},
  };
  for (const auto& c : fields)
    EXPECT_EQ(fcbName(c.pattern), c.fcb) << c.pattern;

  // "X?Z*.*" over "ABCDE.F" mixes both sources: X and Z come from the template, B, D, E and F from
  // the name.
  const struct {
    const char* templ;
    const char* name;
    const char* result;
  } templates[] = {
      {"*.BAK", "NOTES.TXT", "NOTES.BAK"}, {"*.*", "NOTES.TXT", "NOTES.TXT"},
      {"*.*", "README", "README"},         {"X?Z*.*", "ABCDE.F", "XBZDE.F"},
      {"*.", "NOTES.TXT", "NOTES"},        {"NEW.TXT", "OLD.DOC", "NEW.TXT"},
      {"??????X.?", "AB.CD", "ABX.C"},
  };
  for (const auto& c : templates) {
    EXPECT_EQ(applyNameTemplate(c.templ, c.name), c.result) << c.templ << " " << c.name;
  }
}

TEST(DosPaths, PartsDevicesAndFullForm) {
  // Directory and name put end to end give back the path, since the separator stays with the
  // directory.
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } parts[] = {
      {"A:*.*", "A:", "*.*"}, {"SUB\\X.TXT", "SUB\\", "X.TXT"},       {"C:\\", "C:\\", ""},
      {"X.TXT", "", "X.TXT"}, {"\\DOS\\UTIL\\", "\\DOS\\UTIL\\", ""},
  };
  for (const auto& c : parts) {
    DirectoryAndName p = splitDosPath(c.path);
    EXPECT_EQ(p.directory, c.directory) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
  }
  EXPECT_EQ(joinDosPath("", "X"), "X");
  EXPECT_EQ(joinDosPath("A:", "X"), "A:X");
  EXPECT_EQ(joinDosPath("SUB", "X"), "SUB\\X");
  EXPECT_EQ(joinDosPath("C:\\", "X"), "C:\\X");

  EXPECT_TRUE(isNulDevice("NUL"));
  EXPECT_TRUE(isNulDevice("c:\\dir\\nul.txt"));
  EXPECT_FALSE(isNulDevice("NULL"));
  EXPECT_FALSE(isNulDevice("NUL\\X"));
  EXPECT_TRUE(isConsoleDevice("con"));
  EXPECT_TRUE(isConsoleDevice("A:CON.TXT"));
  EXPECT_TRUE(isConsoleDevice("CON:"));
  EXPECT_TRUE(isNulDevice("nul:"));
  EXPECT_FALSE(isConsoleDevice("CONFIG.SYS"));

  // Every path is resolved on drive C. ".\a\..\b" from "W\V" adds A, drops it again and then adds
  // B.
  const struct {
    const char* path;
    const char* current;
    const char* full;
  } full[] = {
      {"", "WORK", "C:\\WORK"},
      {"sub", "WORK", "C:\\WORK\\SUB"},
      {"..", "WORK", "C:\\"},
      {"..\\..\\..", "WORK", "C:\\"},
      {"\\dos\\.\\util", "WORK", "C:\\DOS\\UTIL"},
      {"c:x\\", "", "C:\\X"},
      {".\\a\\..\\b", "W\\V", "C:\\W\\V\\B"},
  };
  for (const auto& c : full)
    EXPECT_EQ(fullDosPath(c.path, 'C', c.current), c.full) << c.path;
}

}  // namespace
