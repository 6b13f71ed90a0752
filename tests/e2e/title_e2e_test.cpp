// ZARNINIT.EXE in a terminal: alone with each kind of adapter and argument
// list, and as ZARN shows it at its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string dist() {
  const char* d = std::getenv("ZARN_DIST");
  return d ? d : "";
}

struct TempDir {
  fs::path path;
  TempDir() { path = MakeScratchDirectory("zarn-title-e2e"); }
  ~TempDir() { fs::remove_all(path); }
};

PtyOptions titleOptions(std::vector<std::string> arguments,
                        std::vector<std::pair<std::string, std::string>> env) {
  PtyOptions options;
  options.argv = {dist() + "/ZARNINIT.EXE"};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.unsetEnv = {"ZARN_SESSION_FD"};
  for (const char* name :
       {"ZARN_ADAPTER", "ZARN_GRAPHICS_PNG", "ZARN_VIDEO", "ZARN_GRAPHICS_VIEW"}) {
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
                                                {"ZARN_GRAPHICS_VIEW", "blocks"},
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

// The terminal's answers may come in two reads, the rest a while after the
// start (a slow link, a loaded machine): no part of them is a key, which
// would end the title at once. Cut after an ESC and inside the numbers.
TEST(TitleE2e, AnswersThatComeInTwoPartsEndNoTitle) {
  using namespace std::chrono_literals;
  // Asked once the terminal is taken, answered as xterm does.
  const std::string questions = "\x1b[?1036$p\x1b[?1034$p\x1b[c";
  const std::string answers = "\x1b[?1036;1$y\x1b[?1034;2$y\x1b[?64;1;2;6c";
  for (size_t cut : {size_t{1}, size_t{12}, size_t{19}, size_t{26}}) {
    SCOPED_TRACE(cut);
    PtyOptions options = titleOptions({"1.0", "1988"}, {{"ZARN_VIDEO", "mono"}});
    options.answers = {{questions, answers.substr(0, cut)}};
    PtyProgram p(options);
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_TRUE(p.waitForText("Version 1.0  1988")) << p.screenText();
    // Past the delay after which a lone ESC is the Esc key.
    p.pause(100ms);
    ASSERT_TRUE(p.type(answers.substr(cut)));
    p.pause(300ms);
    EXPECT_FALSE(PtyProcessGone(p.pid())) << "the answers ended the title";
    ASSERT_TRUE(p.type("x"));
    EXPECT_EQ(p.waitExit(), 0);
  }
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

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The graphic title reaches the terminal as it can draw it best: sixels
// where the device attributes list them, a kitty image in a terminal that
// names itself as kitty, a mosaic of symbols elsewhere, and the half-blocks
// of the cells alone when the setting asks for them or the screen is
// monochrome. The picture goes once the key has ended the title.
TEST(TitleE2e, TheGraphicTitleIsSentAsTheTerminalCanDrawIt) {
  enum class Drawn { kSixels, kKitty, kSymbols, kBlocks };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> answers;
    const char* view;  // "" leaves ZARN_GRAPHICS_VIEW unset
    Drawn drawn;
    const char* adapter = "cga";
    const char* video = "colour";
  } cases[] = {
      {"sixel terminal",
       {{std::string(kDeviceAttributesQuery), "\x1b[?63;1;2;4;6;9;15;22c"}},
       "",
       Drawn::kSixels},
      {"kitty terminal", {}, "", Drawn::kKitty},
      {"no pixels", {}, "", Drawn::kSymbols},
      {"sixel terminal, half-blocks asked for",
       {{std::string(kDeviceAttributesQuery), "\x1b[?63;4c"}},
       "blocks",
       Drawn::kBlocks},
      {"sixel terminal, monochrome screen",
       {{std::string(kDeviceAttributesQuery), "\x1b[?63;4c"}},
       "",
       Drawn::kBlocks,
       "hercules",
       "mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> env = {{"ZARN_VIDEO", c.video},
                                                            {"ZARN_ADAPTER", c.adapter}};
    if (*c.view != 0) {
      env.push_back({"ZARN_GRAPHICS_VIEW", c.view});
    }
    PtyOptions options = titleOptions({"1.0", "1988"}, env);
    options.unsetEnv.insert(options.unsetEnv.end(), {"TMUX", "STY", "TERM_PROGRAM"});
    if (c.drawn == Drawn::kKitty) {
      options.setEnv.push_back({"KITTY_WINDOW_ID", "1"});
    } else {
      options.unsetEnv.push_back("KITTY_WINDOW_ID");
    }
    options.answers = c.answers;
    PtyProgram p(options);
    ASSERT_TRUE(p.started()) << p.error();
    auto sent = [&p](std::string_view bytes) {
      return p.output().find(bytes) != std::string::npos;
    };
    switch (c.drawn) {
      case Drawn::kSixels:
        ASSERT_TRUE(p.waitFor([&](const PtyProgram&) { return sent("\x1b\\\x1b[?80l"); }));
        EXPECT_TRUE(sent("\x1b[?80h\x1b[H\x1bP"));
        break;
      case Drawn::kKitty:
        ASSERT_TRUE(p.waitFor([&](const PtyProgram&) { return sent("\x1b[H\x1b_G"); }));
        break;
      case Drawn::kSymbols:
        ASSERT_TRUE(p.waitFor([](const PtyProgram& q) { return mosaicCells(q) > 100; }))
            << p.screenText();
        EXPECT_FALSE(sent("\x1b[?80h"));
        break;
      case Drawn::kBlocks:
        ASSERT_TRUE(p.waitFor(showsTitle)) << p.screenText();
        p.pause(std::chrono::milliseconds(200));
        EXPECT_EQ(mosaicCells(p), 0);
        EXPECT_FALSE(sent("\x1b[H\x1bP"));
        break;
    }
    ASSERT_TRUE(p.type("x"));
    EXPECT_EQ(p.waitExit(), 0);
    if (c.drawn == Drawn::kKitty) {
      EXPECT_TRUE(sent("\x1b_Ga=d\x1b\\"));
    }
  }
}

// ZARN runs the title in its child terminal, which hands the picture on to
// ZARN's own console: the title reaches the terminal as ZARNINIT alone would
// send it, and the navigation screen after the key has nothing of it left.
TEST(TitleE2e, ZarnsStartTitleReachesTheTerminalAsAPicture) {
  enum class Drawn { kSixels, kSymbols, kBlocks };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> answers;
    const char* view;  // "" leaves ZARN_GRAPHICS_VIEW unset
    Drawn drawn;
  } cases[] = {
      {"sixel terminal",
       {{std::string(kDeviceAttributesQuery), "\x1b[?63;1;2;4;6;9;15;22c"}},
       "",
       Drawn::kSixels},
      {"no pixels", {}, "", Drawn::kSymbols},
      {"sixel terminal, half-blocks asked for",
       {{std::string(kDeviceAttributesQuery), "\x1b[?63;4c"}},
       "blocks",
       Drawn::kBlocks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    PtyOptions options;
    options.argv = {dist() + "/ZARN.EXE"};
    options.setEnv = {{"ZARN_DRIVES", "C=" + root.path.string()}, {"ZARN_VIDEO", "colour"}};
    options.unsetEnv = {"ZARN_SESSION_FD", "ZARN_ADAPTER",    "ZARN_GRAPHICS_PNG",  "TMUX", "STY",
                        "TERM_PROGRAM",    "KITTY_WINDOW_ID", "ZARN_CHILD_TERMINAL"};
    if (*c.view != 0) {
      options.setEnv.push_back({"ZARN_GRAPHICS_VIEW", c.view});
    } else {
      options.unsetEnv.push_back("ZARN_GRAPHICS_VIEW");
    }
    options.answers = c.answers;
    options.workingDirectory = root.path.string();
    PtyProgram zarn(options);
    ASSERT_TRUE(zarn.started()) << zarn.error();
    auto sent = [&zarn](std::string_view bytes) {
      return zarn.output().find(bytes) != std::string::npos;
    };
    switch (c.drawn) {
      case Drawn::kSixels:
        ASSERT_TRUE(zarn.waitFor([&](const PtyProgram&) { return sent("\x1b\\\x1b[?80l"); }));
        EXPECT_TRUE(sent("\x1b[?80h\x1b[H\x1bP"));
        break;
      case Drawn::kSymbols:
        ASSERT_TRUE(zarn.waitFor([](const PtyProgram& q) { return mosaicCells(q) > 100; }))
            << zarn.screenText();
        EXPECT_FALSE(sent("\x1b[?80h"));
        break;
      case Drawn::kBlocks:
        ASSERT_TRUE(zarn.waitFor(showsTitle)) << zarn.screenText();
        zarn.pause(std::chrono::milliseconds(200));
        EXPECT_EQ(mosaicCells(zarn), 0);
        EXPECT_FALSE(sent("\x1b[H\x1bP"));
        break;
    }
    EXPECT_FALSE(sent("zarn-picture")) << "the child's string reached the terminal";
    size_t pictureEnd = zarn.output().size();
    ASSERT_TRUE(zarn.type(" "));
    ASSERT_TRUE(zarn.waitFor([](const PtyProgram& p) {
      return p.rowText(22).find("<Tab>") == 1 && p.cell(1, 5).ch != 0xDB;
    })) << zarn.screenText();
    EXPECT_EQ(mosaicCells(zarn), 0) << zarn.screenText();
    if (c.drawn == Drawn::kSixels) {
      // Pixels stay until the cells under them are drawn again: the screen
      // is cleared and drawn whole once the picture has gone.
      EXPECT_NE(zarn.output().find("\x1b[2J", pictureEnd), std::string::npos);
    }
    ASSERT_TRUE(zarn.type("\x1b"));
  }
}

// Inside tmux, which has no pixels to offer, the title is a mosaic of
// symbols, as the pane shows it: ZARNINIT's alone and at ZARN's start.
TEST(TitleE2e, InsideTmuxTheTitleIsAMosaicOfSymbols) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed";
  }
  TempDir root;
  const std::string environment =
      "env -u ZARN_SESSION_FD -u ZARN_CHILD_TERMINAL -u ZARN_GRAPHICS_VIEW ZARN_VIDEO=colour ";
  int run = 0;
  for (const std::string& program :
       {"ZARN_ADAPTER=cga " + dist() + "/ZARNINIT.EXE 1.0 1988",
        "ZARN_DRIVES=C=" + root.path.string() + " " + dist() + "/ZARN.EXE"}) {
    SCOPED_TRACE(program);
    // A server of its own for each run: the last one may still be going
    // away, and a client that reaches it sees it exit.
    const std::string socket =
        "zarn-title-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++run);
    const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
    std::string start = tmux + "new-session -d -x 80 -y 25 -c '" + root.path.string() + "' '" +
                        environment + program + "'";
    ASSERT_EQ(std::system(start.c_str()), 0);
    auto capture = [&] {
      std::string text;
      if (FILE* pane = popen((tmux + "capture-pane -p").c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pane)) > 0) {
          text.append(buffer.data(), n);
        }
        pclose(pane);
      }
      return text;
    };
    // Quadrants and eighths, which the half-block view never uses.
    auto mosaic = [](const std::string& text) {
      for (std::string_view glyph : {"\u2596", "\u2597", "\u2598", "\u259D", "\u2582", "\u2586",
                                     "\u258E", "\u258A", "\u2501", "\u2503"}) {
        if (text.find(glyph) != std::string::npos) {
          return true;
        }
      }
      return false;
    };
    std::string pane;
    for (int i = 0; i < 100 && !mosaic(pane); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pane = capture();
    }
    std::system((tmux + "kill-server 2>/dev/null").c_str());
    EXPECT_TRUE(mosaic(pane)) << pane;
  }
}

}  // namespace
