// Drives a file viewer in an 80 x 25 pseudo-terminal: from its start until
// the last page of a file is on the screen.
//
//   viewer_compare ogle <OGLE.EXE> <dir> <file> <last line>
//     OGLE on C:\<file> (C: is <dir>): waits for its first page, presses End.
//   viewer_compare less <dir> <file> <last line>
//     less +G on <dir>/<file>.
//   Each prints "<name> <milliseconds>".
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/e2e/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPatience{300000};

int fail(const PtyProgram& p, const char* what) {
  std::fprintf(stderr, "%s\n%s", what, p.screenText().c_str());
  return 2;
}

bool shows(const PtyProgram& p, const std::string& text) {
  return p.screenText().find(text) != std::string::npos;
}

int measure(const char* name, const PtyOptions& options, const std::string& lastLine,
            bool pressEnd) {
  Clock::time_point start = Clock::now();
  PtyProgram p(options);
  if (!p.started())
    return fail(p, p.error().c_str());
  // Typed at once, as a user who knows the key: it waits in the terminal
  // until the viewer reads its first key.
  if (pressEnd)
    p.type("\x1b[F");
  if (!p.waitFor([&](const PtyProgram& s) { return shows(s, lastLine); }, kPatience))
    return fail(p, "the last page did not come");
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%s %.1f\n", name, ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "ogle" && argc == 6) {
    PtyOptions options;
    options.argv = {argv[2], std::string("C:\\") + argv[4]};
    options.setEnv = {{"ZARN_DRIVES", std::string("C=") + argv[3]}, {"ZARN_VIDEO", "colour"}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = argv[3];
    return measure("OGLE", options, argv[5], true);
  }
  if (mode == "less" && argc == 5) {
    PtyOptions options;
    options.argv = {"less", "+G", std::string(argv[2]) + "/" + argv[3]};
    options.unsetEnv = {"LESS", "LESSOPEN", "LESSCLOSE"};
    options.workingDirectory = argv[2];
    return measure("less", options, argv[4], false);
  }
  std::fprintf(stderr,
               "usage: viewer_compare ogle OGLE.EXE DIR FILE LAST-LINE\n"
               "       viewer_compare less DIR FILE LAST-LINE\n");
  return 2;
}
