/*
 * Checks the line, page, search and row functions on small files in a DOS session. The fixture
 * owns one FileWindow: Open boots the session, writes the file and opens the window on it, and
 * TearDown closes the window before the session is taken down.
 */
#include "companions/ogle/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_test_fixture.h"

namespace {

class TextLinesTest : public DosSessionTest {
 protected:
  // Opens C:\F.TXT holding content.
  FileWindow& Open(const std::string& content) {
    BootOnC();
    MakeFile("c/f.txt", content);
    EXPECT_EQ(WindowOpen(window_, "C:\\F.TXT"), kDosOk);
    return window_;
  }
  void TearDown() override {
    WindowClose(window_);
    DosSessionTest::TearDown();
  }
  FileWindow window_;
};

TEST_F(TextLinesTest, LinesEndAtLfOrCrLfAndStepBothWays) {
  // The CR is at 2, the LFs are at 3, 6 and 7, and the last word takes 8 to 11; the line that
  // starts at 7 is therefore empty.
  FileWindow& w = Open("ab\r\ncd\n\nlast");
  struct Case {
    uint32_t start, end, next;
    bool newline;
  };
  const std::vector<Case> lines = {
      {0, 2, 4, true}, {4, 6, 7, true}, {7, 7, 8, true}, {8, 12, 12, false}};
  for (const Case& c : lines) {
    TextLine line = LineAt(w, c.start);
    EXPECT_EQ(line.end, c.end) << c.start;
    EXPECT_EQ(line.next, c.next) << c.start;
    EXPECT_EQ(line.endsWithNewline, c.newline) << c.start;
  }
  EXPECT_EQ(PreviousLineStart(w, 8), 7u);
  EXPECT_EQ(PreviousLineStart(w, 7), 4u);
  EXPECT_EQ(PreviousLineStart(w, 4), 0u);
  EXPECT_EQ(PreviousLineStart(w, 0), 0u);
  EXPECT_EQ(LineStartOf(w, 10), 8u);
  EXPECT_EQ(LineStartOf(w, 5), 4u);
}

TEST_F(TextLinesTest, LastPageEndsWithTheLastLineWhetherOrNotAnLfEndsIt) {
  struct Case {
    std::string content;
    int rows;
    uint32_t top;
  };
  const std::vector<Case> cases = {
      {"1\n2\n3\n4\n", 2, 4},  // the final LF opens no empty line
      {"1\n2\n3\n4", 2, 4},
      {"1\n2\n", 5, 0},  // fits: the top is the start
      {"", 3, 0},
  };
  for (const Case& c : cases) {
    FileWindow& w = Open(c.content);
    EXPECT_EQ(LastPageTop(w, c.rows), c.top) << c.content;
    // Open boots again for the next case, so window and session are ended here. The close in
    // TearDown then finds the window already closed and does nothing.
    WindowClose(w);
    DosSessionShutdown();
  }
}

TEST_F(TextLinesTest, AnOverlongLineComesInPiecesSoARowNeverReadsMore) {
  std::string big(kLineCap * 2 + 10, 'x');
  FileWindow& w = Open(big + "\nend\n");
  TextLine first = LineAt(w, 0);
  EXPECT_EQ(first.next, kLineCap);
  EXPECT_FALSE(first.endsWithNewline);
  // The pieces are [0, 4096), [4096, 8192) and [8192, 8202), with the LF at 8202.
  TextLine third = LineAt(w, 2 * kLineCap);
  EXPECT_EQ(third.end, big.size());
  EXPECT_TRUE(third.endsWithNewline);
  uint32_t endLine = static_cast<uint32_t>(big.size() + 1);
  // The step back goes from 8203 to 4106, which is 4097 bytes: the LF and the 4096 bytes before
  // it.
  EXPECT_LE(endLine - PreviousLineStart(w, endLine), kLineCap + 1);
}

TEST_F(TextLinesTest, SearchIgnoresCaseAcrossBlocksAndCountsTheLinesPassed) {
  // The match straddles the boundary of two cached blocks.
  std::string content = "one\ntwo\n";
  // Fills up to offset 32766, so two bytes of the match lie in the first block and four in the
  // second.
  content += std::string(kWindowBlockBytes - content.size() - 2, 'a');
  content += "N\x84\x65\x64le\nrest";
  FileWindow& w = Open(content);
  // The literal is split because a hex escape takes in every hex digit after it, and E and D are
  // such digits. 8E is the capital of 84 in code page 437.
  FoundText found = FindText(w, 0,
                             "n\x8E"
                             "EDLE");
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.offset, kWindowBlockBytes - 2);
  EXPECT_EQ(found.newlines, 2u);
  EXPECT_FALSE(FindText(w, found.offset + 1, "needle").found);
  EXPECT_TRUE(FindText(w, 0, "TWO").found);
  EXPECT_FALSE(FindText(w, 0, "restx").found);
}

TEST_F(TextLinesTest, RowsExpandTabsAndScrollSideways) {
  FileWindow& w = Open("a\tb\x01\tc\n");
  TextLine line = LineAt(w, 0);
  RowImage row;
  // The first tab fills columns 1 to 7, b stands at 8, the byte 01 at 9, the second tab fills 10
  // to 15 and c stands at 16, so the width is 17. The range [2, 3) marks b alone.
  uint32_t width = ExpandLine(w, line, 0, 20, 2, 3, &row);
  EXPECT_EQ(width, 17u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(row.chars), 18), "a       b\x01      c ");
  EXPECT_TRUE(row.marked[8]);
  EXPECT_FALSE(row.marked[7]);
  ExpandLine(w, line, 8, 10, 0, 0, &row);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(row.chars), 10), "b\x01      c ");
  EXPECT_EQ(ColumnOf(w, line, 5), 16u);
}

TEST_F(TextLinesTest, AMissingFileIsTheDosError) {
  BootOnC();
  // A missing name and a missing directory give different errors. Neither leaves the window open,
  // so WindowClose in TearDown has nothing to do.
  EXPECT_EQ(WindowOpen(window_, "C:\\NONE.TXT"), kDosFileNotFound);
  EXPECT_EQ(WindowOpen(window_, "C:\\NO\\NONE.TXT"), kDosPathNotFound);
}

}  // namespace
