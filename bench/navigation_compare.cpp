// Drives a navigator in an 80 x 25 pseudo-terminal and measures it.
//
//   navigation_compare enter zarn <ZARN.EXE> <parent> <dir>
//   navigation_compare enter nnn <parent> <dir>
//     Starts the program in <parent> (whose first directory is <dir>), presses
//     Enter on <dir> and waits until the first of its files is shown. Prints
//     "<name> <milliseconds> <peak resident KB>".
//   navigation_compare again <ZARN.EXE> <parent> <dir>
//     Enters <dir> as `enter` does, goes back to <parent> and enters <dir> a
//     second time, then goes to the command line and back with Tab (<dir>
//     must hold more files than the listing takes). Prints
//     "<first ms> <second ms> <return ms>", each until the first file is
//     shown.
//   navigation_compare bytes <ZARN.EXE> <dir>
//     Starts ZARN in <dir> (files only), moves the highlight one row down and
//     prints the bytes the terminal received for it; exit code 1 above 64.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPatience{120000};

long peakResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return -1;
}

PtyOptions zarnOptions(const std::string& program, const std::string& directory) {
  PtyOptions options;
  options.argv = {program};
  options.setEnv = {{"ZARN_DRIVES", "C=" + directory}, {"ZARN_VIDEO", "colour"}};
  options.unsetEnv = {"ZARN_SESSION_FD"};
  options.workingDirectory = directory;
  return options;
}

bool showsKeyBox(const PtyProgram& p) {
  return p.rowText(22).find("<Tab>") == 1;
}

int fail(const PtyProgram& p, const char* what) {
  std::fprintf(stderr, "%s\n%s", what, p.screenText().c_str());
  return 2;
}

// ZARN shows its title first, until a key.
int enter(const std::string& name, const PtyOptions& options, bool hasTitle,
          bool (*ready)(const PtyProgram&), bool (*entered)(const PtyProgram&)) {
  PtyProgram p(options);
  if (!p.started())
    return fail(p, p.error().c_str());
  if (hasTitle && !dismissTitle(p))
    return fail(p, "the title did not come up");
  if (!p.waitFor(ready, kPatience))
    return fail(p, "the program did not come up");
  p.pause(std::chrono::milliseconds(300));
  Clock::time_point start = Clock::now();
  p.type("\r");
  if (!p.waitFor(entered, kPatience))
    return fail(p, "the directory was not shown");
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%s %.1f %ld\n", name.c_str(), ms, peakResidentKb(p.pid()));
  return 0;
}

bool showsFirstFile(const PtyProgram& p) {
  return p.screenText().find("f000000.txt") != std::string::npos;
}

bool showsCommandLine(const PtyProgram& p) {
  return p.rowText(1).substr(0, 1) == "\xDA" && p.rowText(3).substr(0, 1) == "\xC0";
}

// The parent again, its files pane empty, the highlight on the directory.
bool showsParent(const PtyProgram& p) {
  return showsKeyBox(p) && !showsFirstFile(p) && p.rowText(4).find("BIG") != std::string::npos;
}

int again(const std::string& program, const std::string& parent) {
  PtyProgram p(zarnOptions(program, parent));
  if (!p.started())
    return fail(p, p.error().c_str());
  if (!dismissTitle(p) || !p.waitFor(showsKeyBox, kPatience))
    return fail(p, "ZARN did not come up");
  auto step = [&p](std::string_view keys, bool (*done)(const PtyProgram&)) {
    p.pause(std::chrono::milliseconds(300));
    Clock::time_point start = Clock::now();
    if (!p.type(keys) || !p.waitFor(done, kPatience))
      return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  // A cut listing is reported in a box that waits for a key.
  auto dismissCut = [&p] {
    auto cut = [](const PtyProgram& t) {
      return t.screenText().find("Too many entries") != std::string::npos;
    };
    return p.waitFor(cut, kPatience) && p.type(" ") &&
           p.waitFor([&](const PtyProgram& t) { return !cut(t); }, kPatience);
  };
  double first = step("\r", showsFirstFile);
  bool up = first >= 0 && dismissCut() && step(".", showsParent) >= 0;
  double second = up ? step("\r", showsFirstFile) : -1;
  second = second >= 0 && dismissCut() ? second : -1;
  bool out = second >= 0 && step("\t", showsCommandLine) >= 0;
  double back = out ? step("\t", showsFirstFile) : -1;
  if (back < 0)
    return fail(p, "a step did not finish");
  std::printf("%.1f %.1f %.1f\n", first, second, back);
  return 0;
}

int highlightBytes(const std::string& program, const std::string& directory) {
  PtyProgram p(zarnOptions(program, directory));
  if (!p.started())
    return fail(p, p.error().c_str());
  if (!dismissTitle(p))
    return fail(p, "the title did not come up");
  if (!p.waitFor(showsKeyBox))
    return fail(p, "ZARN did not come up");
  p.pause(std::chrono::milliseconds(500));
  uint64_t before = p.bytesRead();
  p.type("\x1b[B");
  if (!p.waitFor([](const PtyProgram& t) { return t.cell(17, 5).bg == 7; }))
    return fail(p, "the highlight did not move");
  p.pause(std::chrono::milliseconds(300));
  uint64_t sent = p.bytesRead() - before;
  std::printf("highlight move: %llu bytes\n", static_cast<unsigned long long>(sent));
  return sent <= 64 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "enter" && argc == 6 && std::string(argv[2]) == "zarn") {
    return enter("ZARN", zarnOptions(argv[3], argv[4]), true, showsKeyBox, showsFirstFile);
  }
  if (mode == "enter" && argc == 5 && std::string(argv[2]) == "nnn") {
    PtyOptions options;
    options.argv = {"nnn", argv[3]};
    options.workingDirectory = argv[3];
    std::string dir = argv[4];
    static std::string shown;
    shown = dir;
    return enter(
        "nnn", options, false,
        [](const PtyProgram& p) { return p.screenText().find(shown) != std::string::npos; },
        showsFirstFile);
  }
  if (mode == "again" && argc == 5)
    return again(argv[2], argv[3]);
  if (mode == "bytes" && argc == 4)
    return highlightBytes(argv[2], argv[3]);
  std::fprintf(
      stderr,
      "usage: %s enter zarn ZARN.EXE PARENT DIR | enter nnn PARENT DIR | again ZARN.EXE PARENT DIR"
      " | bytes ZARN.EXE DIR\n",
      argv[0]);
  return 2;
}
