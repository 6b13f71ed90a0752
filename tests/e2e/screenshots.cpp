// zarn_screenshots OUTDIR: the README's pictures. Runs the title, ZARN's two
// screens, the customizer, the DOS prompt and INSTALL headless in the test harness's
// terminal over a fixture made anew each run with fixed names, contents and
// file times, and draws each screen into OUTDIR/NAME.png. Only what a fixed
// fixture decides is shown (no free disk space, no clock), so the same build
// draws the same bytes.
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/screen_picture.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kWait{30000};
// 1 June 1991, 12:00 UTC: every fixture file's time.
constexpr time_t kFixtureTime = 675777600;

struct Run {
  fs::path dist;
  fs::path fixture;  // drive C:
  fs::path out;
  ScreenFont font;
  bool ok = true;
};
Run run;

void fail(const std::string& what, const PtyProgram* p = nullptr) {
  std::fprintf(stderr, "zarn_screenshots: %s\n", what.c_str());
  if (p != nullptr)
    std::fprintf(stderr, "%s", p->screenText().c_str());
  run.ok = false;
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void makeFixture() {
  const fs::path c = run.fixture;
  const fs::path work = c / "projects";
  for (const char* dir : {"docs", "src", "tests", "tools", "archive"})
    fs::create_directories(work / dir);
  fs::create_directories(c / "dos");
  fs::create_directories(c / "util");
  writeFile(work / "readme.txt",
            "ZARN sample project\r\n"
            "\r\n"
            "Letters run the commands of the KEY box, Tab goes to the\r\n"
            "command line, and Enter runs the file that is highlighted.\r\n");
  writeFile(work / "todo.txt", "- write the manual\r\n- draw the pictures\r\n- ship it\r\n");
  writeFile(work / "build.bat", "@echo off\r\necho Building the sample...\r\necho Done.\r\n");
  writeFile(work / "makefile", "all:\n\techo all\n");
  writeFile(work / "setup.exe", "MZ");
  writeFile(work / "notes for the meeting.txt", "Notes\r\n");
  writeFile(work / "Changes.log", "1.0 first release\r\n");
  writeFile(work / "src" / "main.c", "int main(void) { return 0; }\n");
  writeFile(c / "autoexec.bat", "@echo off\r\npath C:\\DOS;C:\\UTIL\r\n");
  for (const auto& entry : fs::recursive_directory_iterator(c)) {
    utimbuf times{kFixtureTime, kFixtureTime};
    utime(entry.path().c_str(), &times);
  }
}

PtyOptions optionsFor(const std::string& program, const fs::path& directory) {
  PtyOptions options;
  options.argv = {(run.dist / program).string()};
  options.setEnv = {{"ZARN_DRIVES", "C=" + run.fixture.string()},
                    {"ZARN_VIDEO", "colour"},
                    // The console font the pictures are drawn with has no
                    // mosaic symbols: the title shows as half-blocks, the
                    // view every terminal can draw.
                    {"ZARN_GRAPHICS_VIEW", "blocks"},
                    {"HOME", run.fixture.string()},
                    {"LANG", "C.UTF-8"},
                    {"PATH", (run.fixture / "dos").string() + ":" +
                                 (run.fixture / "util").string() + ":/usr/bin:/bin"}};
  options.unsetEnv = {"ZARN_SESSION_FD", "ZARN_DIST", "ZARN_CD_FILE", "ZARN_KEYS",
                      "ZARN_ADAPTER",    "TMUX",      "STY",          "LC_ALL"};
  options.workingDirectory = directory.string();
  return options;
}

// Waits for the condition, then until the program has sent nothing for a
// while, so the picture is the finished screen.
bool settle(PtyProgram& p, const std::function<bool(const PtyProgram&)>& condition) {
  if (!p.waitFor(condition, kWait))
    return false;
  for (uint64_t before = ~0ull; before != p.bytesRead();) {
    before = p.bytesRead();
    p.pause(std::chrono::milliseconds(400));
  }
  return true;
}

void picture(PtyProgram& p, const std::string& name) {
  std::string error;
  fs::path file = run.out / (name + ".png");
  if (!WritePng(DrawScreen(p, run.font), file.string(), &error))
    fail(error);
  else
    std::printf("%s\n", file.c_str());
}

bool showsText(const PtyProgram& p, std::string_view text) {
  return p.screenText().find(text) != std::string::npos;
}

void zarnScreens() {
  PtyProgram zarn(optionsFor("ZARN.EXE", run.fixture / "projects"));
  if (!zarn.started())
    return fail(zarn.error());
  if (!settle(zarn, showsTitle))
    return fail("the title did not come", &zarn);
  picture(zarn, "title");

  zarn.type(" ");
  if (!settle(zarn, [](const PtyProgram& p) { return showsText(p, "<R>emember dir"); }))
    return fail("the navigation screen did not come", &zarn);
  // Two files marked and the highlight on DOCS, as a user at work has it.
  for (const char* key : {"\x1b[C", "\x1b[B", "+", "\x1b[B", "\x1b[B", "\x1b[B", "+", "\x1b[H",
                          "\x1b[A", "\x1b[A", "\x1b[A"}) {
    zarn.type(key);
    zarn.pause(std::chrono::milliseconds(150));
  }
  if (!settle(zarn, [](const PtyProgram& p) { return showsText(p, "<R>emember dir"); }))
    return fail("the navigation screen went away", &zarn);
  picture(zarn, "navigation");

  zarn.type("\t");
  zarn.pause(std::chrono::milliseconds(300));
  zarn.type("ver ` type readme.txt\r");
  if (!settle(zarn, [](const PtyProgram& p) { return showsText(p, "highlighted."); }))
    return fail("the command line's output did not come", &zarn);
  picture(zarn, "command-line");

  // Back to the navigation screen, and Shift-Tab to the customizer.
  if (!zarn.waitFor([](const PtyProgram& p) { return p.cursor().second == 2; }, kWait))
    return fail("the command line did not come back", &zarn);
  zarn.type("\t");
  if (!settle(zarn, [](const PtyProgram& p) { return showsText(p, "<R>emember dir"); }))
    return fail("Tab did not lead back to the navigation screen", &zarn);
  zarn.type("\x1b[Z");
  if (!settle(zarn, [](const PtyProgram& p) { return p.rowText(1).rfind("ZARNCUST: ", 0) == 0; }))
    return fail("the customizer did not come", &zarn);
  picture(zarn, "customizer");
}

void dosPrompt() {
  PtyProgram dos(optionsFor("COMMAND.COM", run.fixture / "projects"));
  if (!dos.started())
    return fail(dos.error());
  if (!dos.waitForText("C:\\PROJECTS>", kWait))
    return fail("no DOS prompt", &dos);
  for (const char* line : {"ver\r", "type todo.txt\r", "build\r", "cd docs\r"}) {
    dos.type(line);
    dos.pause(std::chrono::milliseconds(300));
  }
  if (!settle(dos, [](const PtyProgram& p) { return showsText(p, "C:\\PROJECTS\\DOCS>"); }))
    return fail("the DOS prompt's commands did not finish", &dos);
  picture(dos, "dos-prompt");
}

void installer() {
  PtyProgram install(optionsFor("INSTALL.EXE", run.fixture));
  if (!install.started())
    return fail(install.error());
  if (!settle(install, [](const PtyProgram& p) { return showsText(p, "C:\\ZARN"); }))
    return fail("INSTALL's choice of directories did not come", &install);
  picture(install, "install");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  run.out = argv[1];
  run.dist = ZARN_DIST_DIR;
  std::string error;
  if (!LoadScreenFont(ZARN_SCREEN_FONT, &run.font, &error)) {
    std::fprintf(stderr, "zarn_screenshots: %s\n", error.c_str());
    return 1;
  }
  fs::create_directories(run.out);
  run.fixture = MakeScratchDirectory("zarn-screens");
  makeFixture();
  zarnScreens();
  dosPrompt();
  installer();
  fs::remove_all(run.fixture);
  return run.ok ? 0 : 1;
}
