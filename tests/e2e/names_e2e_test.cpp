// ZARN.EXE deleting what the user highlighted, and only that, however the
// directory's names change around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRight = "\x1b[C";
constexpr const char* kDel = "\x1b[3~";

class NamesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-names");
    fs::create_directories(root / "work");
    ASSERT_NE(std::getenv("ZARN_DIST"), nullptr);
  }
  void TearDown() override {
    zarn.reset();
    fs::remove_all(root);
  }

  // ZARN in C:\WORK holding the files, with the highlight on the first file.
  void Start(const std::vector<std::string>& files) {
    for (const std::string& name : files)
      std::ofstream(root / "work" / name) << name;
    zarn = std::make_unique<PtyProgram>(distZarnOptions(root.string(), (root / "work").string()));
    ASSERT_TRUE(zarn->started()) << zarn->error();
    ASSERT_TRUE(dismissTitle(*zarn)) << zarn->screenText();
    ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
      return p.rowText(24).find("<R>emember dir") == 65 && p.cell(80, 25).ch == 0xD9;
    })) << zarn->screenText();
    ASSERT_TRUE(zarn->type(kRight));
  }
  // The file row `row` of the files pane shows `name`.
  bool Shows(int row, const std::string& name) {
    return zarn->waitFor(
        [&](const PtyProgram& p) { return p.rowText(row).substr(16, name.size()) == name; });
  }
  // Del on the highlighted file, answered Yes.
  void DeleteHighlighted() {
    ASSERT_TRUE(zarn->type(kDel));
    ASSERT_TRUE(zarn->waitForText("Delete?")) << zarn->screenText();
    ASSERT_TRUE(zarn->type("Y"));
  }
  std::vector<std::string> Left() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "work"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;
  std::unique_ptr<PtyProgram> zarn;
};

// Deleting the first of three names of one alias stem, twice: each Del takes
// the file that was highlighted, the one after it moving up.
TEST_F(NamesE2eTest, EachDelDeletesTheHighlightedFile) {
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> rows;  // as listed, in order
  } cases[] = {
      {{"longname_a.txt", "longname_b.txt", "longname_c.txt"},
       {"longna~1.txt", "longna~2.txt", "longna~3.txt"}},
      {{"CASE.TXT", "Case.txt", "case.txt"}, {"case~1.txt", "case~2.txt", "case~3.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files[0]);
    Start(c.files);
    ASSERT_TRUE(Shows(4, c.rows[0])) << zarn->screenText();
    DeleteHighlighted();
    ASSERT_TRUE(Shows(4, c.rows[1])) << zarn->screenText();
    EXPECT_EQ(Left(), (std::vector<std::string>{c.files[1], c.files[2]}));
    DeleteHighlighted();
    ASSERT_TRUE(Shows(4, c.rows[2])) << zarn->screenText();
    EXPECT_EQ(Left(), std::vector<std::string>{c.files[2]});
    zarn.reset();
    fs::remove_all(root / "work");
    fs::create_directories(root / "work");
  }
}

// The highlighted file removed from outside, or replaced by another under its
// name: Del refuses as for a file it cannot delete, and deletes nothing.
TEST_F(NamesE2eTest, DelOnAFileGoneSinceTheListingDeletesNothing) {
  const struct {
    const char* change;
    std::vector<std::string> left;
  } cases[] = {
      {"removed", {"longname_b.txt", "longname_c.txt"}},
      {"replaced", {"longname_a.txt", "longname_b.txt", "longname_c.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    Start({"longname_a.txt", "longname_b.txt", "longname_c.txt"});
    ASSERT_TRUE(Shows(4, "longna~1.txt")) << zarn->screenText();
    fs::path listed = root / "work" / "longname_a.txt";
    fs::remove(listed);
    if (std::string(c.change) == "replaced")
      std::ofstream(listed) << "another file";
    DeleteHighlighted();
    ASSERT_TRUE(zarn->waitForText("File can not be deleted.")) << zarn->screenText();
    EXPECT_EQ(Left(), c.left);
    zarn.reset();
    fs::remove_all(root / "work");
    fs::create_directories(root / "work");
  }
}

// ^B gives a host program the highlighted file as a name that cannot be
// read as an option; once that name means another file, ^B runs nothing.
TEST_F(NamesE2eTest, TheHighlightedNameReachesAHostProgramAsAFile) {
  Start({"-rf", "a.txt"});
  ASSERT_TRUE(Shows(4, "-rf")) << zarn->screenText();
  ASSERT_TRUE(zarn->type("\t"));
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(1).find("C:\\WORK\\") == 1 && p.cell(1, 1).ch == 0xDA;
  })) << zarn->screenText();
  ASSERT_TRUE(zarn->type("printf [%s] ^B > out.txt\r"));
  fs::path out = root / "work" / "out.txt";
  ASSERT_TRUE(zarn->waitFor([&](const PtyProgram&) {
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    return text == "[./-rf]";
  })) << zarn->screenText();

  // Back at the command line: its input row is empty again.
  ASSERT_TRUE(zarn->waitFor([](const PtyProgram& p) {
    return p.rowText(2).substr(1, 78) == std::string(78, ' ');
  })) << zarn->screenText();
  fs::remove(root / "work" / "-rf");
  std::ofstream(root / "work" / "-rf") << "another file";
  ASSERT_TRUE(zarn->type("printf [%s] ^B > again.txt\r"));
  EXPECT_TRUE(zarn->waitForText("File not found.")) << zarn->screenText();
  EXPECT_FALSE(fs::exists(root / "work" / "again.txt"));
}

}  // namespace
