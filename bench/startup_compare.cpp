// Whole-program start-up measures, one run of one program per call.
//
//   startup_compare zarn <ZARN.EXE> <dir>
//     Starts ZARN in an 80 x 25 pseudo-terminal in <dir> (drive C:) and
//     prints "<ms to title> <largest peak KB> <tree KB while the title shows>":
//     the largest process's peak resident memory over the title and the
//     navigator that follows it, and the resident memory of ZARN and all of
//     its descendants while the title is on the screen.
//   startup_compare nnn <dir>
//     Starts nnn in <dir> and prints "<ms to its listing> <peak KB> <peak KB>".
//   startup_compare exec <program> [args...]
//     Runs the program with its output to /dev/null and prints the
//     milliseconds from the fork to its end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPatience{60000};

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long StatusKb(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::stol(line.substr(field.size()));
  }
  return 0;
}

int ParentOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  int parent = -1;
  std::sscanf(text.c_str() + close + 1, " %*c %d", &parent);
  return parent;
}

// `root` and every process below it.
std::vector<int> Tree(int root) {
  std::vector<int> all, tree{root};
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") == std::string::npos)
      all.push_back(std::stoi(name));
  }
  for (size_t i = 0; i < tree.size(); ++i) {
    for (int pid : all) {
      if (ParentOf(pid) == tree[i])
        tree.push_back(pid);
    }
  }
  return tree;
}

int Fail(const PtyProgram& p, const char* what) {
  std::fprintf(stderr, "%s\n%s", what, p.screenText().c_str());
  return 2;
}

int Zarn(const std::string& program, const std::string& directory) {
  PtyOptions options;
  options.argv = {program};
  options.setEnv = {{"ZARN_DRIVES", "C=" + directory}, {"ZARN_VIDEO", "colour"}};
  options.unsetEnv = {"ZARN_SESSION_FD"};
  options.workingDirectory = directory;
  Clock::time_point start = Clock::now();
  PtyProgram p(options);
  if (!p.started())
    return Fail(p, p.error().c_str());
  if (!p.waitFor(showsTitle, kPatience))
    return Fail(p, "the title did not come up");
  double ms = MillisecondsSince(start);
  long treeKb = 0, largestKb = 0;
  for (int pid : Tree(p.pid())) {
    treeKb += StatusKb(pid, "VmRSS:");
    largestKb = std::max(largestKb, StatusKb(pid, "VmHWM:"));
  }
  p.type(" ");
  if (!p.waitFor([](const PtyProgram& t) { return t.rowText(22).find("<Tab>") == 1; }, kPatience))
    return Fail(p, "ZARN did not come up");
  largestKb = std::max(largestKb, StatusKb(p.pid(), "VmHWM:"));
  std::printf("%.2f %ld %ld\n", ms, largestKb, treeKb);
  return 0;
}

int Nnn(const std::string& directory) {
  PtyOptions options;
  options.argv = {"nnn", directory};
  options.workingDirectory = directory;
  Clock::time_point start = Clock::now();
  PtyProgram p(options);
  if (!p.started())
    return Fail(p, p.error().c_str());
  if (!p.waitForText("f000000.txt", kPatience))
    return Fail(p, "nnn did not show the directory");
  double ms = MillisecondsSince(start);
  long kb = StatusKb(p.pid(), "VmHWM:");
  std::printf("%.2f %ld %ld\n", ms, kb, kb);
  return 0;
}

int Exec(char** argv) {
  Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("%.3f\n", MillisecondsSince(start));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "zarn" && argc == 4)
    return Zarn(argv[2], argv[3]);
  if (mode == "nnn" && argc == 3)
    return Nnn(argv[2]);
  if (mode == "exec" && argc >= 3)
    return Exec(argv + 2);
  std::fprintf(stderr, "usage: %s zarn ZARN.EXE DIR | nnn DIR | exec PROGRAM [ARGS...]\n", argv[0]);
  return 2;
}
