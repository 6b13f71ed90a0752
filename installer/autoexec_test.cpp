/*
 * Checks which lines count as PATH lines, and what a whole file looks like after copying. The copy
 * cases also pin down how lines are read and written: line ends become CR LF, the end-of-file mark
 * stops the text, and overlong lines are cut.
 */
#include "installer/autoexec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/files.h"

namespace {

TEST(PathLine, FirstWordPathInAnyCase) {
  struct Case {
    const char* line;
    bool isPath;
  };
  // A tab is not among the separators, so it becomes part of the first word and that line does not
  // match.
  const Case cases[] = {
      {"PATH=C:\\DOS", true}, {"path c:\\dos", true},
      {"  Path=x", true},     {"==PATH=x", true},
      {"PATH", true},         {"SET PATH=C:\\DOS", false},
      {"PATHS=x", false},     {"REM PATH=x", false},
      {"\tPATH=x", false},    {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPathLine(c.line), c.isPath) << c.line;
}

class AutoexecCopy : public DosSessionTest {};

TEST_F(AutoexecCopy, LinesFollowWithoutTheFirstPathLine) {
  struct Case {
    const char* name;
    std::string old, copied;
  };
  const std::string longLine(300, 'L');
  // In the long-line case the 45 characters past 255 are dropped, not carried over into a line of
  // their own.
  const Case cases[] = {
      {"first PATH line dropped, later ones kept",
       "@ECHO OFF\r\nPATH C:\\OLD\r\nSET X=1\r\npath=c:\\later\r\n",
       "@ECHO OFF\r\nSET X=1\r\npath=c:\\later\r\n"},
      {"end-of-file mark ends the text",
       "A\r\nB\x1A"
       "C\r\n",
       "A\r\nB\r\n"},
      {"last line without its line end", "A\r\nB", "A\r\nB\r\n"},
      {"lines ended by LF alone or CR alone", "A\nB\rC\r\n\r\n", "A\r\nB\r\nC\r\n\r\n"},
      {"long line cut to 255 characters", longLine + "\r\nZ\r\n",
       std::string(255, 'L') + "\r\nZ\r\n"},
      {"empty file", "", ""},
  };
  BootOnC();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before DOS opens it.
    std::ofstream(Host("c/autoexec.bak"), std::ios::binary) << c.old;
    TextReader from;
    ASSERT_EQ(DosOpenFile("AUTOEXEC.BAK", DosOpenMode::kRead, &from.handle), kDosOk);
    DosHandle to = 0;
    ASSERT_EQ(DosCreateFile("AUTOEXEC.BAT", 0, &to), kDosOk);
    EXPECT_EQ(copyBehindPathLine(from, to), kDosOk);
    EXPECT_EQ(DosCloseFile(from.handle), kDosOk);
    EXPECT_EQ(DosCloseFile(to), kDosOk);
    // Both host streams are binary, so the comparison sees the exact line ends.
    std::ifstream in(Host("c/autoexec.bat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              c.copied);
  }
}

}  // namespace
