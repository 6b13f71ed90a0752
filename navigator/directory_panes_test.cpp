/*
 * Checks the panes by running whole navigation passes on a scratch drive and reading the captured
 * screens. Each test creates directories and files, picks a starting directory, pattern or
 * highlighted name, then compares characters and attributes at fixed screen positions. The
 * expected positions follow from the paging arithmetic, so a change to page size or column width
 * must be matched here.
 */
#include "navigator/directory_panes.h"

#include <gtest/gtest.h>

#include "navigator/navigator_test_fixture.h"

namespace {

class DirectoryPanesTest : public NavigatorTest {};

// Four line characters pad a one-digit count to the five cells of the frame's count field.
const std::string kLine(4, '\xC4');

TEST_F(DirectoryPanesTest, CountsOnTheFrameEdgesAtTheRootAndBelowIt) {
  makeDirectories({"only", "five/a", "five/b", "five/c", "five/d", "five/e"});
  makeFiles({"five/x.txt", "five/y.txt"});
  struct Case {
    const char* directory;
    std::string directoriesCount, filesCount;
    std::vector<std::string> shown;
  };
  // ONLY holds just "..", which is listed but not counted, hence 0 beside one shown name.
  const Case cases[] = {
      {"C:\\ONLY", kLine + "0", kLine + "0", {".."}},
      {"C:\\FIVE", kLine + "5", kLine + "2", {"..", "A", "B", "C", "D", "E"}},
  };
  for (const Case& c : cases) {
    enter(c.directory);
    ScreenImage s = runPass({}).front();
    EXPECT_EQ(RowText(s, 20, 9, 13), c.directoriesCount) << c.directory;
    EXPECT_EQ(RowText(s, 20, 75, 79), c.filesCount) << c.directory;
    // All 16 rows are compared, so names left over from the previous case would be caught.
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(FieldAt(s, 2, 4 + i), i < c.shown.size() ? c.shown[i] : "") << c.directory;
    }
  }
  // Emptying the drive tests the root's own count rule: with no ".." entry, the last index is -1
  // and the count must still be 0.
  fs::remove_all(driveC / "only");
  fs::remove_all(driveC / "five");
  enter("C:\\");
  ScreenImage root = runPass({}).front();
  EXPECT_EQ(RowText(root, 20, 9, 13), kLine + "0");
  EXPECT_EQ(RowText(root, 1, 1, 3), "C:\\");
  EXPECT_EQ(AttrAt(root, 1, 1), 0x0A);
}

TEST_F(DirectoryPanesTest, ListsPlainDirectoriesAsDosNamesThemAndFilesInLowerCase) {
  makeDirectories({"Work", ".hidden"});
  makeFiles({"README.TXT", "notes.txt", ".profile"});
  // Without write permission the file must still be listed, whereas the two dot names must not
  // appear.
  fs::permissions(driveC / "notes.txt", fs::perms::owner_write, fs::perm_options::remove);
  // "*.*" is read in one scan, any other pattern by two searches: same listing.
  for (const char* pattern : {"*.*", "*.TXT"}) {
    navigator.matchPattern = pattern;
    ScreenImage s = runPass({}).front();
    EXPECT_EQ(FieldAt(s, 2, 4), "WORK") << pattern;
    EXPECT_EQ(FieldAt(s, 2, 5), "") << pattern;
    EXPECT_EQ(FieldAt(s, 17, 4), "notes.txt") << pattern;
    EXPECT_EQ(FieldAt(s, 17, 5), "readme.txt") << pattern;
    EXPECT_EQ(FieldAt(s, 17, 6), "") << pattern;
  }
}

TEST_F(DirectoryPanesTest, PagesAndWindowsFollowTheHighlight) {
  // ".." and 17 directories: entry 16 opens the second page.
  makeDirectories(numbered("many/d", 17));
  // The 70 files take entries 256 to 325, enough to go past the first window of 64.
  makeFiles(numbered("many/f", 70, ".txt"));
  enter("C:\\MANY");
  remember("D015");
  ScreenImage page = runPass({}).front();
  EXPECT_EQ(FieldAt(page, 2, 4), "D015");
  EXPECT_EQ(AttrAt(page, 2, 4), 0x70);
  EXPECT_EQ(FieldAt(page, 2, 5), "D016");
  EXPECT_EQ(RowText(page, 6, 2, 13), std::string(12, ' '));
  EXPECT_EQ(RowText(page, 19, 2, 13), std::string(12, ' '));

  remember("f065.txt");  // entry 321, file column 4
  ScreenImage window = runPass({}).front();
  EXPECT_EQ(FieldAt(window, 17, 4), "f016.txt");  // the window starts at entry 272
  // Entry 321 is 49 places into the window from 272, which is the fourth column, second row:
  // column 65, row 5.
  EXPECT_EQ(FieldAt(window, 65, 5), "f065.txt");
  EXPECT_EQ(AttrAt(window, 65, 5), 0x70);
  // f069 is entry 325, the last one, so the row beneath it must be blank.
  EXPECT_EQ(FieldAt(window, 65, 9), "f069.txt");
  EXPECT_EQ(FieldAt(window, 65, 10), "");
}

TEST_F(DirectoryPanesTest, KeyBoxAndSafetyStatusAsShipped) {
  // Three screens come back: one before any key and one after each Ins, showing the safety on, off
  // and on again.
  std::vector<ScreenImage> shown = runPass({"{Ins}", "{Ins}"});
  ASSERT_EQ(shown.size(), 3u);
  const ScreenImage& s = shown[1];
  EXPECT_EQ(RowText(s, 21, 1, 5), "\xDAKEY\xC4");
  // The literal is split because a hex escape takes in every hex digit after it, and the "D" of
  // "Directories" is one. "KEY" above needs no split, since K is not a hex digit.
  EXPECT_EQ(RowText(s, 3, 1, 12),
            "\xDA"
            "Directories");
  EXPECT_EQ(RowText(s, 3, 16, 21),
            "\xDA"
            "Files");
  EXPECT_EQ(AttrAt(s, 1, 21), 0x0A);
  EXPECT_EQ(RowText(s, 22, 2, 79), shippedConfig.helpLines[0].text().str());
  EXPECT_EQ(RowText(s, 24, 2, 79), shippedConfig.helpLines[2].text().str());
  EXPECT_EQ(AttrAt(s, 2, 23), 0x07);
  EXPECT_EQ(RowText(s, 1, 67, 80), "Del Safety OFF");
  EXPECT_EQ(AttrAt(s, 67, 1), 0x09);
  EXPECT_EQ(RowText(shown[0], 1, 67, 80), " Del Safety ON");
  // The blank at column 67 shows that the longer OFF text was erased before ON was drawn again.
  EXPECT_EQ(RowText(shown[2], 1, 67, 80), " Del Safety ON");
  EXPECT_EQ(AttrAt(shown[2], 68, 1), 0x09);
}

}  // namespace
