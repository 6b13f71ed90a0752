// ZARNINIT.EXE in a terminal: alone with each kind of adapter and argument
// list, and as ZARN shows it at its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"

namespace fs = std::filesystem;

namespace {

std::string dist() {
  const char* d = std::getenv("ZARN_DIST");
  return d ? d : "";
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zarn-title-e2e-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

PtyOptions titleOptions(std::vector<std::string> arguments,
                        std::vector<std::pair<std::string, std::string>> env) {
  PtyOptions options;
  options.argv = {dist() + "/ZARNINIT.EXE"};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.unsetEnv = {"ZARN_SESSION_FD"};
  for (const char* name : {"ZARN_ADAPTER", "ZARN_GRAPHICS_PNG", "ZARN_VIDEO"}) {
    bool set = std::any_of(env.begin(), env.end(), [&](const auto& e) { return e.first == name; });
    if (!set) {
      options.unsetEnv.push_back(name);
    }
  }
  options.setEnv = std::move(env);
  return options;
}

TEST(TitleE2e, WrongArgumentCountsSendNothingToTheTerminal) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"1.0"}, {"1.0", "1988", "x"}}) {
    PtyProgram p(titleOptions(arguments, {{"ZARN_VIDEO", "colour"}}));
    ASSERT_TRUE(p.started()) << p.error();
    EXPECT_EQ(p.waitExit(), 0) << arguments.size();
    EXPECT_EQ(p.bytesRead(), 0u) << arguments.size() << " arguments";
  }
}

TEST(TitleE2e, GraphicTitleUntilAKeyThenTheTextScreenBack) {
  struct Case {
    const char* adapter;
    int width, height;
  } cases[] = {{"cga", 320, 200}, {"hercules", 720, 348}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    TempDir dir;
    fs::path png = dir.path / "title.png";
    PtyProgram p(titleOptions({"1.0", "1988"}, {{"ZARN_VIDEO", "colour"},
                                                {"ZARN_ADAPTER", c.adapter},
                                                {"ZARN_GRAPHICS_PNG", png.string()}}));
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_TRUE(p.waitFor(showsTitle)) << p.screenText();
    EXPECT_FALSE(p.cursorVisible());
    ASSERT_TRUE(p.type("x"));
    EXPECT_EQ(p.waitExit(), 0);
    // The PNG's header: signature, IHDR, then width and height big-endian.
    std::ifstream in(png, std::ios::binary);
    std::string header(24, '\0');
    in.read(header.data(), 24);
    ASSERT_TRUE(in) << "no PNG written";
    EXPECT_EQ(header.substr(1, 3), "PNG");
    auto be32 = [&](int at) {
      int v = 0;
      for (int i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<uint8_t>(header[at + i]);
      }
      return v;
    };
    EXPECT_EQ(be32(16), c.width);
    EXPECT_EQ(be32(20), c.height);
  }
}

TEST(TitleE2e, TextTitleOnAMonochromeTerminal) {
  PtyProgram p(titleOptions({"1.0", "1988"}, {{"ZARN_VIDEO", "mono"}}));
  ASSERT_TRUE(p.started()) << p.error();
  ASSERT_TRUE(p.waitForText("Version 1.0  1988")) << p.screenText();
  EXPECT_EQ(p.rowText(25).substr(0, 17), "Version 1.0  1988");
  EXPECT_EQ(p.rowText(14).substr(9, 8), "\xDB\xDB\xDB\xDB\xDB\xDB\xDB ") << p.screenText();
  ASSERT_TRUE(p.type("x"));
  EXPECT_EQ(p.waitExit(), 0);
}

// Without a linked driver for the adapter (VGA), or without graphics in a
// colour text mode, the drawing library ends the program with its report at
// the first drawing call; a monochrome adapter in its own mode 7 gets the
// text title, and that mode is the one it starts in unless ZARN_VIDEO says
// otherwise.
TEST(TitleE2e, AdaptersWithoutAGraphicTitle) {
  struct Case {
    const char* adapter;
    const char* video;  // "" leaves ZARN_VIDEO unset
    bool textTitle;
  } cases[] = {{"vga", "colour", false},
               {"mono", "colour", false},
               {"mono", "mono", true},
               {"mono", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.adapter << " on " << c.video);
    std::vector<std::pair<std::string, std::string>> env = {{"ZARN_ADAPTER", c.adapter}};
    if (*c.video != 0) {
      env.push_back({"ZARN_VIDEO", c.video});
    }
    PtyProgram p(titleOptions({"1.0", "1988"}, env));
    ASSERT_TRUE(p.started()) << p.error();
    if (c.textTitle) {
      ASSERT_TRUE(p.waitForText("Version 1.0  1988")) << p.screenText();
      ASSERT_TRUE(p.type("x"));
      EXPECT_EQ(p.waitExit(), 0);
      continue;
    }
    EXPECT_EQ(p.waitExit(), 1);
    EXPECT_NE(p.screenText().find("graphics not initialised"), std::string::npos) << p.screenText();
  }
}

TEST(TitleE2e, ZarnStartsWithTheTitleAndAKeyBringsTheNavigationScreen) {
  TempDir root;
  PtyOptions options;
  options.argv = {dist() + "/ZARN.EXE"};
  options.setEnv = {{"ZARN_DRIVES", "C=" + root.path.string()}, {"ZARN_VIDEO", "colour"}};
  options.unsetEnv = {"ZARN_SESSION_FD", "ZARN_ADAPTER", "ZARN_GRAPHICS_PNG"};
  options.workingDirectory = root.path.string();
  PtyProgram zarn(options);
  ASSERT_TRUE(zarn.started()) << zarn.error();
  ASSERT_TRUE(zarn.waitFor(showsTitle)) << zarn.screenText();
  EXPECT_EQ(zarn.rowText(22).find("<Tab>"), std::string::npos);
  ASSERT_TRUE(zarn.type(" "));
  EXPECT_TRUE(zarn.waitFor([](const PtyProgram& p) {
    return p.rowText(22).find("<Tab>") == 1 && p.cell(1, 5).ch != 0xDB;
  })) << zarn.screenText();
}

}  // namespace
