// COMMAND.COM on temporary drives: A: and C: are fresh host directories, Z:
// is the host root. Each run is started the way a Unix shell starts it (it
// boots its own session), with its output going to pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kRunTimeout = std::chrono::seconds(20);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string commandProcessor() {
  const char* dist = std::getenv("ZARN_DIST");
  return std::string(dist != nullptr ? dist : "build/dist") + "/COMMAND.COM";
}

// Feeds `input` to the child's standard input while it reads both output
// pipes until the child closes them, so a child that writes much before it
// has read all its input never stalls the test; the child is killed after
// the time-out.
void exchange(pid_t pid, int inFd, std::string_view input, int outFd, int errFd,
              RunResult* result) {
  auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  fcntl(inFd, F_SETFL, fcntl(inFd, F_GETFL) | O_NONBLOCK);
  pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
  if (input.empty()) {
    close(inFd);
    fds[2].fd = -1;
  }
  std::string* sinks[2] = {&result->out, &result->err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 3, static_cast<int>(left.count())) <= 0)
      continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      ssize_t n = write(fds[2].fd, input.data(), input.size());
      if (n > 0)
        input.remove_prefix(static_cast<size_t>(n));
      // The child may stop reading early: its input then ends there.
      if (input.empty() || (n < 0 && errno != EAGAIN)) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  if (fds[2].fd >= 0)
    close(fds[2].fd);
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDirectory("zarn_shell");
    fs::create_directory(driveA());
    fs::create_directory(driveC());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path driveA() const { return root_ / "a"; }
  fs::path driveC() const { return root_ / "c"; }

  static void writeFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // COMMAND.COM with the given arguments, started in host directory `cwd`
  // (drive C:'s root by default), standard input from `input`.
  RunResult run(const std::vector<std::string>& args, const std::string& input = "",
                const fs::path& cwd = {}) {
    RunResult result;
    int out[2], err[2], in[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0)
      return result;
    std::string drives =
        "A=" + driveA().string() + ";C=" + driveC().string() + ";Z=/" + extraDrives_;
    std::string directory = (cwd.empty() ? driveC() : cwd).string();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        close(fd);
      setenv("ZARN_DRIVES", drives.c_str(), 1);
      unsetenv("ZARN_SESSION_FD");
      if (chdir(directory.c_str()) != 0)
        _exit(126);
      std::vector<std::string> words = {commandProcessor()};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& w : words)
        argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    exchange(pid, in[1], input, out[0], err[0], &result);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }

  RunResult runLine(const std::string& line, const std::string& input = "") {
    return run({"/C", line}, input);
  }

  // A PTY session of COMMAND.COM at its prompt, on drives A: and C:.
  std::unique_ptr<PtyProgram> startInteractive() {
    std::string drives = "A=" + driveA().string() + ";C=" + driveC().string() + ";Z=/";
    PtyOptions options;
    options.argv = {commandProcessor()};
    options.setEnv = {{"ZARN_DRIVES", drives}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = driveC().string();
    return std::make_unique<PtyProgram>(options);
  }

  fs::path root_;
  std::string extraDrives_;  // ";E=..." for drives a test adds
};

TEST_F(ShellTest, DriveAndDirectoryChangesStayForTheParent) {
  fs::create_directory(driveA() / "sub");
  writeFile(driveC() / "t.bat",
            "@echo off\r\n"
            "%COMSPEC% /C a:\r\n"
            "cd\r\n"
            "%COMSPEC% /C b:\r\n"
            "cd\r\n"
            "%COMSPEC% /C cd sub\r\n"
            "cd\r\n"
            "c:\r\n"
            "cd a:\r\n");
  RunResult r = runLine("t");
  EXPECT_EQ(r.out, "A:\\\r\nA:\\\r\nA:\\SUB\r\nA:\\SUB\r\n") << r.err;
  EXPECT_NE(r.err.find("Invalid drive specification"), std::string::npos) << r.err;
}

TEST_F(ShellTest, UnmappedDriveIsRefusedAndNothingChanges) {
  RunResult r = run({"/C", "b:"});
  EXPECT_EQ(r.err, "Invalid drive specification\r\n");
  EXPECT_EQ(r.exitCode, 1);
  r = runLine("cd b:\\");
  EXPECT_EQ(r.err, "Invalid drive specification\r\n");
  // A search there just finds nothing.
  r = runLine("if not exist b:\\x.txt echo none");
  EXPECT_EQ(r.out + r.err, "none\r\n");
  r = runLine("b:prog");
  EXPECT_EQ(r.err, "Bad command or file name\r\n");
}

struct FileStep {
  const char* line;
  const char* input;
  const char* expectedOut;           // a part of standard output ("" to skip)
  const char* expectedErr;           // all of standard error
  std::vector<const char*> present;  // host paths under C: that must exist afterwards
  std::vector<const char*> absent;
};

// One fixture, one step after another, as a user would type them.
TEST_F(ShellTest, FileCommandsGiveDosResultsOnTheHostFiles) {
  writeFile(driveA() / "notes.txt", "alpha\r\n");
  writeFile(driveA() / "list.txt", "beta\r\n");
  writeFile(driveA() / "longfilename.text", "long one\r\n");
  const FileStep steps[] = {
      {"md sub", "", "", "", {"sub"}, {}},
      {"md sub", "", "", "Unable to create directory\r\n", {}, {}},
      {"copy a:notes.txt", "", "        1 file(s) copied\r\n", "", {"notes.txt"}, {}},
      {"copy a:*.txt sub",
       "",
       "A:LIST.TXT\r\nA:NOTES.TXT\r\n        2 file(s) copied",
       "",
       {"sub/list.txt", "sub/notes.txt"},
       {}},
      {"copy notes.txt notes.bak", "", "        1 file(s) copied", "", {"notes.bak"}, {}},
      {"copy notes.txt notes.txt",
       "",
       "        0 file(s) copied",
       "File cannot be copied onto itself\r\n",
       {},
       {}},
      {"copy nothing.txt", "", "        0 file(s) copied", "File not found\r\n", {}, {}},
      {"copy a:longfi~1.tex sub\\long.txt",
       "",
       "        1 file(s) copied",
       "",
       {"sub/long.txt"},
       {}},
      {"ren notes.bak *.old", "", "", "", {"notes.old"}, {"notes.bak"}},
      {"ren missing.txt x.txt", "", "", "Duplicate file name or file not found\r\n", {}, {}},
      {"type sub\\long.txt", "", "long one\r\n", "", {}, {}},
      {"type a:longfi~1.tex", "", "long one\r\n", "", {}, {}},
      {"type nothing.txt", "", "", "File not found\r\n", {}, {}},
      {"del *.old", "", "", "", {}, {"notes.old"}},
      {"del nothing.txt", "", "", "File not found\r\n", {}, {}},
      {"rd sub", "", "", "Invalid path, not directory,\r\nor directory not empty\r\n", {"sub"}, {}},
      {"del sub", "n\r\n", "Are you sure (Y/N)?n\r\n", "", {"sub/list.txt"}, {}},
      {"del sub\\*.*", "y\r\n", "Are you sure (Y/N)?y\r\n", "", {}, {"sub/list.txt"}},
      {"rd sub", "", "", "", {}, {"sub"}},
      {"cd nowhere", "", "", "Invalid directory\r\n", {}, {}},
      {"rd nowhere", "", "", "Invalid path, not directory,\r\nor directory not empty\r\n", {}, {}},
  };
  for (const FileStep& step : steps) {
    SCOPED_TRACE(step.line);
    RunResult r = runLine(step.line, step.input);
    if (*step.expectedOut != '\0') {
      EXPECT_NE(r.out.find(step.expectedOut), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.err, step.expectedErr);
    for (const char* p : step.present)
      EXPECT_TRUE(fs::exists(driveC() / p)) << p;
    for (const char* p : step.absent)
      EXPECT_FALSE(fs::exists(driveC() / p)) << p;
  }
  EXPECT_EQ(readFile(driveC() / "notes.txt"), "alpha\r\n");
  EXPECT_EQ(readFile(driveA() / "longfilename.text"), "long one\r\n");
}

// Sources given with '+' are joined into one file; without a target the
// others are appended to the first. Joined text ends at its end-of-file mark
// unless /B takes the files whole.
TEST_F(ShellTest, CopyJoinsSourcesGivenWithPlus) {
  writeFile(driveC() / "a.txt", "one\r\n");
  writeFile(driveC() / "b.txt", "two\r\n");
  writeFile(driveA() / "eof.txt", "three\r\n\x1atrailer");
  const struct {
    const char* line;
    const char* out;
    const char* err;
    const char* file;  // under C:
    const char* contents;
  } cases[] = {
      {"copy a.txt+b.txt c.txt", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n", "", "c.txt",
       "one\r\ntwo\r\n"},
      {"copy a.txt + b.txt +a:eof.txt d.txt", "        1 file(s) copied\r\n", "", "d.txt",
       "one\r\ntwo\r\nthree\r\n"},
      {"copy /b b.txt+ a:eof.txt e.txt", "        1 file(s) copied\r\n", "", "e.txt",
       "two\r\nthree\r\n\x1atrailer"},
      {"copy c.txt+b.txt", "C.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n", "", "c.txt",
       "one\r\ntwo\r\ntwo\r\n"},
      {"copy a.txt+none.txt f.txt", "        1 file(s) copied\r\n", "File not found\r\n", "f.txt",
       "one\r\n"},
      {"copy *.txt b.txt", "B.TXT\r\n", "Content of destination lost before copy\r\n", "b.txt",
       "one\r\none\r\ntwo\r\ntwo\r\none\r\ntwo\r\nthree\r\ntwo\r\nthree\r\none\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = runLine(c.line);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(driveC() / c.file), c.contents);
  }
  EXPECT_EQ(readFile(driveC() / "a.txt"), "one\r\n");
}

// A mapped drive whose host directory is missing is not ready: every command
// says so, in DOS's words, and leaves everything as it was.
TEST_F(ShellTest, DriveNotReadyIsReportedAsSuch) {
  extraDrives_ = ";E=" + (root_ / "missing").string();
  writeFile(driveC() / "a.txt", "one\r\n");
  writeFile(driveC() / "e.bat", "@echo off\r\nif exist e:\\x.txt echo yes\r\ne:\r\ncd\r\n");
  const char* lines[] = {
      "dir e:",           "type e:\\x.txt", "cd e:\\",       "copy a.txt e:\\",   "copy e:x.txt",
      "md e:\\sub",       "rd e:\\sub",     "del e:\\x.txt", "ren e:x.txt y.txt", "e:",
      "echo x > e:y.txt", "sort < e:y.txt", "e:\\prog.exe",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    RunResult r = runLine(line);
    EXPECT_EQ(r.err, "Not ready reading drive E\r\n");
    EXPECT_EQ(r.out.find("Volume"), std::string::npos) << r.out;
  }
  RunResult r = runLine("e");
  EXPECT_EQ(r.err, "Not ready reading drive E\r\nNot ready reading drive E\r\n");
  EXPECT_EQ(r.out, "C:\\\r\n");
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(ShellTest, DirListsTheDirectoryAsDos) {
  fs::create_directory(driveC() / "work");
  fs::create_directory(driveC() / "work" / "inner");
  writeFile(driveC() / "work" / "readme.txt", "12345");
  writeFile(driveC() / "work" / "CMakeLists.txt", "x");
  RunResult r = runLine("dir work");
  EXPECT_NE(r.out.find(" Volume in drive C has no label\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Directory of C:\\WORK\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\n.            <DIR>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nINNER        <DIR>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nREADME   TXT        5  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nCMAKEL~1 TXT        1  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("        5 File(s)  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" bytes free\r\n"), std::string::npos) << r.out;

  r = runLine("dir work\\*.txt");
  EXPECT_NE(r.out.find("        2 File(s)  "), std::string::npos) << r.out;
  r = runLine("dir work\\readme");
  EXPECT_NE(r.out.find("        1 File(s)  "), std::string::npos) << r.out;
  r = runLine("dir work\\*.doc");
  EXPECT_EQ(r.err, "File not found\r\n");
}

// The directory search reads sizes and times only for the commands that show
// them: DIR still gives every file of a large directory its own.
TEST_F(ShellTest, DirShowsEveryFilesSizeAndDate) {
  constexpr int kFiles = 10000;
  fs::create_directory(driveC() / "big");
  std::string expected;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d", i);
    fs::path path = driveC() / "big" / name;
    writeFile(path, std::string(i % 13, 'x'));
    std::tm when = {};
    when.tm_year = 100 + i % 20, when.tm_mon = i % 12, when.tm_mday = 1 + i % 28;
    when.tm_hour = i % 24, when.tm_min = i % 60, when.tm_isdst = -1;
    timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    int hour12 = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    char line[80];
    std::snprintf(line, sizeof line, "\r\nF%05d             %2d  %2d-%02d-%02d  %2d:%02d%c", i,
                  i % 13, when.tm_mon + 1, when.tm_mday, when.tm_year % 100, hour12, when.tm_min,
                  when.tm_hour < 12 ? 'a' : 'p');
    expected += line;
  }
  RunResult r = runLine("dir big");
  size_t first = r.out.find("\r\nF00000");
  ASSERT_NE(first, std::string::npos) << r.out.substr(0, 2000);
  EXPECT_EQ(r.out.substr(first, expected.size()), expected);
  EXPECT_NE(r.out.find("    10002 File(s)  "), std::string::npos)
      << r.out.substr(r.out.size() - 200);
}

// A copied file keeps its source's date and time; a joined one is new.
TEST_F(ShellTest, CopyKeepsTheSourcesDateAndTime) {
  writeFile(driveC() / "old.txt", "old\r\n");
  auto then = fs::last_write_time(driveC() / "old.txt") - std::chrono::hours(24 * 400);
  fs::last_write_time(driveC() / "old.txt", then);
  runLine("md sub");
  runLine("copy old.txt kept.txt");
  runLine("copy *.txt sub");
  runLine("copy old.txt+old.txt joined.txt");
  for (const char* copy : {"kept.txt", "sub/old.txt", "sub/kept.txt"}) {
    auto apart = fs::last_write_time(driveC() / copy) - then;
    EXPECT_LT(std::chrono::abs(apart), std::chrono::seconds(2)) << copy;
  }
  EXPECT_GT(fs::last_write_time(driveC() / "joined.txt") - then, std::chrono::hours(24));
}

TEST_F(ShellTest, NulDeviceAndRedirection) {
  writeFile(driveC() / "autoexec.bat", "PATH=C:\\DOS\r\n");
  RunResult r = runLine("COPY AUTOEXEC.BAT AUTOEXEC.BAK >NUL");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(driveC() / "autoexec.bak"), "PATH=C:\\DOS\r\n");
  r = runLine("DEL AUTOEXEC.BAT >NUL");
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_FALSE(fs::exists(driveC() / "autoexec.bat"));
  runLine("echo hidden > nul");
  runLine("echo hidden>sub\\nul.txt");
  for (const auto& entry : fs::directory_iterator(driveC())) {
    EXPECT_NE(entry.path().filename().string().substr(0, 3), "nul") << entry.path();
  }

  runLine("echo one > out.txt");
  runLine("echo two >> OUT.TXT");
  EXPECT_EQ(readFile(driveC() / "out.txt"), "one\r\ntwo\r\n");
  r = runLine("sort < out.txt");
  EXPECT_EQ(r.out, "one\r\ntwo\r\n");
  r = runLine("type < missing.txt");
  EXPECT_EQ(r.err, "File not found\r\n");
}

// CON is the console and NUL nothing, as sources and targets of COPY and of
// redirections; neither ever becomes a host file.
TEST_F(ShellTest, ConAndNulDevicesInCopyAndRedirection) {
  writeFile(driveC() / "a.txt", "one\r\n");
  const struct {
    const char* line;
    const char* input;
    const char* out;
    const char* file;  // under C:, "" for none
    const char* contents;
  } cases[] = {
      {"copy con x.txt", "line1\r\nline2\r\n\x1alost", "        1 file(s) copied\r\n", "x.txt",
       "line1\r\nline2\r\n"},
      {"copy con+a.txt y.txt", "typed\r\n", "CON\r\nA.TXT\r\n        1 file(s) copied\r\n", "y.txt",
       "typed\r\none\r\n"},
      {"copy nul empty.txt", "", "        1 file(s) copied\r\n", "empty.txt", ""},
      {"copy a.txt con", "", "one\r\n        1 file(s) copied\r\n", "", ""},
      {"echo hi > con", "", "hi\r\n", "", ""},
      {"sort < con", "b\nc\na\n", "a\nb\nc\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = runLine(c.line, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    if (*c.file != '\0') {
      EXPECT_EQ(readFile(driveC() / c.file), c.contents);
    }
  }
  EXPECT_FALSE(fs::exists(driveC() / "con"));
  EXPECT_FALSE(fs::exists(driveC() / "nul"));
  // A device with no target would be copied onto itself.
  RunResult r = runLine("copy con", "typed\r\n");
  EXPECT_EQ(r.err, "File cannot be copied onto itself\r\n");
  EXPECT_EQ(r.out, "        0 file(s) copied\r\n");
}

TEST_F(ShellTest, PipesBetweenInternalAndHostCommands) {
  writeFile(driveC() / "b.txt", "");
  writeFile(driveC() / "a.txt", "");
  RunResult r = runLine("dir *.txt | sort");
  size_t a = r.out.find("A        TXT");
  size_t b = r.out.find("B        TXT");
  ASSERT_NE(a, std::string::npos) << r.out;
  ASSERT_NE(b, std::string::npos) << r.out;
  EXPECT_LT(a, b);
  r = runLine("echo hello | tr a-z A-Z | sort");
  EXPECT_EQ(r.out, "HELLO\r\n");
  // No temporary file of the pipeline stays behind in the current directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(driveC()), fs::directory_iterator()), 2);
}

TEST_F(ShellTest, BatchFileWithLabelGotoParameterAndIfExist) {
  writeFile(driveC() / "notes.txt", "");
  writeFile(driveC() / "check.bat",
            "@echo off\r\n"
            "rem looks for %1\r\n"
            "if \"%1\"==\"\" goto usage\r\n"
            "if exist %1 goto found\r\n"
            "echo missing %1\r\n"
            "goto end\r\n"
            ":found\r\n"
            "echo found %1 in %0\r\n"
            "goto end\r\n"
            ":usage\r\n"
            "echo usage: check name\r\n"
            ":end\r\n"
            "if not exist sub\\nul echo no sub\r\n");
  const struct {
    const char* line;
    const char* out;
  } cases[] = {
      {"check notes.txt", "found notes.txt in check\r\nno sub\r\n"},
      {"CHECK.BAT other.txt", "missing other.txt\r\nno sub\r\n"},
      {"check", "usage: check name\r\nno sub\r\n"},
  };
  for (const auto& c : cases) {
    RunResult r = runLine(c.line);
    EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
  }

  writeFile(driveC() / "levels.bat",
            "@echo off\r\n"
            "false\r\n"
            "if errorlevel 1 echo failed\r\n"
            "true\r\n"
            "if not errorlevel 1 echo succeeded\r\n"
            "goto nowhere\r\n"
            "echo not reached\r\n");
  RunResult r = runLine("levels");
  EXPECT_EQ(r.out, "failed\r\nsucceeded\r\n");
  EXPECT_EQ(r.err, "Label not found\r\n");
}

TEST_F(ShellTest, VariablesReachBatchLinesAndChildren) {
  writeFile(driveC() / "vars.bat",
            "@echo off\r\n"
            "set greeting=hello there\r\n"
            "echo %greeting%!\r\n"
            "%COMSPEC% /C set | sort\r\n"
            "printenv GREETING\r\n"
            "set greeting=\r\n"
            "echo [%greeting%]\r\n"
            "path c:\\bin;z:\\usr\\bin\r\n"
            "path\r\n"
            "path ;\r\n"
            "path\r\n");
  RunResult r = runLine("vars");
  EXPECT_NE(r.out.find("hello there!\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nGREETING=hello there\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nhello there\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[]\r\nPATH=C:\\BIN;Z:\\USR\\BIN\r\nNo Path\r\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(ShellTest, InternalNamesRunningIntoTheirArguments) {
  fs::create_directory(driveC() / "sub");
  writeFile(driveC() / "names.bat",
            "@echo off\r\n"
            "cd sub\r\n"
            "cd..\r\n"
            "cd\r\n"
            "cd\\sub\r\n"
            "cd\r\n"
            "echo.\r\n"
            "echo\r\n"
            "echo on\r\n"
            "@echo\r\n");
  RunResult r = runLine("names");
  EXPECT_EQ(r.out, "C:\\\r\nC:\\SUB\r\n\r\nECHO is off\r\nECHO is on\r\n") << r.err;
}

TEST_F(ShellTest, EchoOnShowsPromptAndCommands) {
  writeFile(driveC() / "loud.bat", "echo hi\r\n@echo quiet\r\n");
  RunResult r = runLine("loud");
  EXPECT_EQ(r.out, "\r\nC:\\>echo hi\r\nhi\r\nquiet\r\n");
}

TEST_F(ShellTest, ProgramsAndErrorLevel) {
  RunResult r = runLine("nosuchprogram at all");
  EXPECT_EQ(r.err, "Bad command or file name\r\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(runLine("false").exitCode, 1);
  EXPECT_EQ(runLine("true").exitCode, 0);
  // An internal command's error ends "/C" with a failure too.
  writeFile(driveC() / "same.txt", "x");
  for (const char* line : {"cd nosuchdir", "copy same.txt same.txt", "type nosuch.txt"}) {
    EXPECT_EQ(runLine(line).exitCode, 1) << line;
  }
  r = runLine("ver");
  EXPECT_EQ(r.out, "\r\nZARN DOS command processor 1.0\r\n\r\n");
  // CLS into a file or a pipe writes nothing.
  writeFile(driveC() / "c.bat", "@echo off\r\necho a\r\ncls\r\necho b\r\n");
  r = runLine("c");
  EXPECT_EQ(r.out, "a\r\nb\r\n");
  // A batch file that calls itself for ever runs out of memory, not stack.
  writeFile(driveC() / "rec.bat", "@call rec\r\n");
  r = runLine("rec");
  EXPECT_EQ(r.err, "Not enough memory\r\n");
  EXPECT_EQ(r.exitCode, 1);
}

// .COM before .EXE before .BAT, the current directory before the DOS PATH
// (in its order), and the DOS PATH before the host's.
TEST_F(ShellTest, ProgramSearchOrder) {
  auto program = [](const fs::path& path, const char* says) {
    writeFile(path, std::string("#!/bin/sh\necho ") + says + "\n");
    fs::permissions(path, fs::perms::owner_all);
  };
  fs::create_directory(driveC() / "p1");
  fs::create_directory(driveC() / "p2");
  program(driveC() / "prog.com", "COM");
  program(driveC() / "prog.exe", "EXE");
  writeFile(driveC() / "prog.bat", "@echo BAT\r\n");
  writeFile(driveC() / "tool.bat", "@echo CURRENT\r\n");
  writeFile(driveC() / "p1" / "tool.bat", "@echo P1\r\n");
  writeFile(driveC() / "p2" / "tool.bat", "@echo P2\r\n");
  program(driveC() / "p2" / "other.exe", "OTHER");
  writeFile(driveC() / "p2" / "printf.bat", "@echo DOS PRINTF\r\n");
  writeFile(driveC() / "t.bat",
            "@echo off\r\npath c:\\p1;c:\\p2;z:\\usr\\bin;z:\\bin\r\n%1 HOST\r\n");
  const struct {
    const char* removeFirst;  // under C:, "" for nothing
    const char* name;
    const char* out;
  } steps[] = {
      {"", "prog", "COM\n"},
      {"prog.com", "prog", "EXE\n"},
      {"prog.exe", "prog", "BAT\r\n"},
      {"", "tool", "CURRENT\r\n"},
      {"tool.bat", "tool", "P1\r\n"},
      {"p1/tool.bat", "tool", "P2\r\n"},
      {"", "other", "OTHER\n"},
      {"", "printf", "DOS PRINTF\r\n"},
      {"p2/printf.bat", "printf", "HOST"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (*step.removeFirst != '\0')
      fs::remove(driveC() / step.removeFirst);
    RunResult r = runLine(std::string("t ") + step.name);
    EXPECT_EQ(r.out, step.out) << r.err;
  }
}

TEST_F(ShellTest, HostProgramsGetHostPathsForAliasesAndDosPaths) {
  fs::create_directory(driveC() / "sub");
  writeFile(driveC() / "sub" / "somenotes.text", "from the alias\n");
  writeFile(driveA() / "data.txt", "from a dos path\n");
  const struct {
    const char* line;
    const char* out;
  } cases[] = {
      {"cat sub\\someno~1.tex", "from the alias\n"},
      {"cat a:\\data.txt", "from a dos path\n"},
      {"cat A:DATA.TXT", "from a dos path\n"},
      {"cat sub\\*.tex", "from the alias\n"},
      // Quotes group a word and keep it as it stands.
      {"printf [%s] \"one two\" \"*.*\"", "[one two][*.*]"},
  };
  for (const auto& c : cases) {
    RunResult r = runLine(c.line);
    EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
  }
}

TEST_F(ShellTest, HostNamesNeverBecomeShellSyntax) {
  writeFile(driveC() / "x;touch pwned", "harmless\n");
  writeFile(driveC() / "$(touch pwned2)", "also harmless\n");
  const char* lines[] = {"cat x*", "cat X_TOUC~1", "cat *.*", "cat ?_TOUC~1"};
  for (const char* line : lines) {
    RunResult r = runLine(line);
    EXPECT_NE(r.out.find("harmless\n"), std::string::npos) << line << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(driveC() / "pwned"));
  EXPECT_FALSE(fs::exists(driveC() / "pwned2"));
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
}

// A wildcard means every file it matched when the command started, however
// the names change as the command goes: aliases of files deleted or renamed
// on the way name nothing else.
TEST_F(ShellTest, WildcardsActOnEveryFileTheyMatched) {
  for (const char* name : {"longname_a.txt", "longname_b.txt", "longname_c.txt"})
    writeFile(driveC() / name, name);
  RunResult r = runLine("DEL LONGNA*.TXT");
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_TRUE(fs::is_empty(driveC())) << r.err;

  for (const char* name : {"longname_a.txt", "longname_b.txt", "longname_c.txt", "short.txt"})
    writeFile(driveC() / name, name);
  r = runLine("REN *.TXT *.BAK");
  EXPECT_EQ(r.out + r.err, "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(driveC()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"longna~1.bak", "longna~2.bak", "longna~3.bak",
                                             "short.bak"}));
  EXPECT_EQ(readFile(driveC() / "longna~2.bak"), "longname_b.txt");
}

// A name the command processor produced (from a wildcard, or an existing
// file's name translated) never reaches a host program as an option.
TEST_F(ShellTest, NamesOfFilesNeverBecomeOptions) {
  fs::create_directories(driveC() / "sub" / "deeper");
  for (const char* name : {"-rf", "a.txt", "b.txt", "sub/deeper/important.doc"})
    writeFile(driveC() / name, name);
  RunResult r = runLine("rm *.*");
  EXPECT_FALSE(fs::exists(driveC() / "-rf"));
  EXPECT_FALSE(fs::exists(driveC() / "a.txt"));
  EXPECT_FALSE(fs::exists(driveC() / "b.txt"));
  EXPECT_TRUE(fs::exists(driveC() / "sub" / "deeper" / "important.doc")) << r.err;

  writeFile(driveC() / "-rf", "");
  writeFile(driveC() / "-rf-with-long-name.txt", "");
  const struct {
    const char* line;
    const char* out;
  } cases[] = {
      {"printf [%s] -RF", "[./-rf]"},
      {"printf [%s] -rf", "[./-rf]"},
      {"printf [%s] -RF-WI~1.TXT", "[./-rf-with-long-name.txt]"},
      {"printf [%s] -*.TXT", "[-*.TXT]"},
      {"printf [%s] *.TXT", "[./-rf-with-long-name.txt]"},
      {"printf [%s] -l", "[-l]"},  // names nothing: an option as typed
      {"printf [%s] C:\\-RF", ""},
  };
  for (const auto& c : cases) {
    r = runLine(c.line);
    if (*c.out != '\0') {
      EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
    } else {
      EXPECT_EQ(r.out, "[" + (driveC() / "-rf").string() + "]") << c.line << "\n" << r.err;
    }
  }
}

// The DOS devices in every form, wherever a file name goes; none is ever a
// host file, and a host file of a device's name is reached by its alias.
TEST_F(ShellTest, DevicesInEveryFormAreNeverHostFiles) {
  writeFile(driveC() / "b.txt", "bee\r\n");
  writeFile(driveC() / "con", "the host file con\r\n");
  const struct {
    const char* line;
    const char* input;
    const char* out;
    const char* err;
  } cases[] = {
      {"type b.txt > nul:", "", "", ""},
      {"type b.txt > NUL.TXT", "", "", ""},
      {"copy b.txt con:", "", "bee\r\n        1 file(s) copied\r\n", ""},
      {"copy b.txt nul", "", "        1 file(s) copied\r\n", ""},
      {"copy b.txt prn:", "", "        1 file(s) copied\r\n", ""},
      {"type nul:", "", "", ""},
      {"type clock$", "", "", ""},
      {"type con", "typed\r\n", "typed\r\n", ""},
      {"echo x > prn", "", "", ""},
      {"echo x > lpt1", "", "", ""},
      {"echo x > LPT3.LST", "", "", ""},
      {"echo x > aux", "", "", ""},
      {"echo x >> com4:", "", "", ""},
      {"echo x > sub\\clock$", "", "", ""},
      {"del con", "", "", "Access denied\r\n"},
      {"del NUL.TXT", "", "", "Access denied\r\n"},
      {"del prn:", "", "", "Access denied\r\n"},
      {"ren con other.txt", "", "", "Duplicate file name or file not found\r\n"},
      {"type con~1", "", "the host file con\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = runLine(c.line, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(driveC()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "con"}));
  EXPECT_EQ(readFile(driveC() / "con"), "the host file con\r\n");
}

// A printer or port mapped to a host file writes there, at its end.
TEST_F(ShellTest, AMappedPrinterWritesToItsHostFile) {
  fs::path printer = root_ / "printer.txt";
  setenv("ZARN_DEVICES", ("PRN=" + printer.string()).c_str(), 1);
  runLine("echo one > prn");
  runLine("echo two > LPT1:");
  writeFile(driveC() / "b.txt", "bee\r\n");
  runLine("copy b.txt prn");
  RunResult r = runLine("echo elsewhere > lpt2");
  unsetenv("ZARN_DEVICES");
  EXPECT_EQ(readFile(printer), "one\r\ntwo\r\nbee\r\n") << r.err;
  EXPECT_FALSE(fs::exists(driveC() / "lpt2"));
}

TEST_F(ShellTest, InteractivePromptFollowsTheCurrentDirectory) {
  fs::create_directory(driveC() / "work");
  std::unique_ptr<PtyProgram> started = startInteractive();
  PtyProgram& shell = *started;
  ASSERT_TRUE(shell.started()) << shell.error();
  ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
  shell.type("cd work\r");
  ASSERT_TRUE(shell.waitForText("C:\\WORK>")) << shell.screenText();
  shell.type("a:\r");
  ASSERT_TRUE(shell.waitForText("A:\\>")) << shell.screenText();
  // Ctrl-C drops the line being typed; the prompt comes back.
  shell.type("dir\x03");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) { return p.rowText(7).starts_with("A:\\>"); }))
      << shell.screenText();
  EXPECT_EQ(shell.screenText().find("Volume"), std::string::npos) << shell.screenText();
  // CLS clears the terminal: the prompt alone on the top row.
  shell.type("cls\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    return p.rowText(1).starts_with("A:\\>") && p.screenText().find("WORK") == std::string::npos;
  })) << shell.screenText();
  shell.type("exit\r");
  EXPECT_EQ(shell.waitExit(), 0);
}

// At the prompt the last line is the template of the next: F3 types it
// again, F1 a character of it; keys that mean nothing there show nothing.
TEST_F(ShellTest, TheLastLineIsTheTemplateOfTheNext) {
  std::unique_ptr<PtyProgram> started = startInteractive();
  PtyProgram& shell = *started;
  ASSERT_TRUE(shell.started()) << shell.error();
  ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
  shell.type("echo one\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) { return p.rowText(4).starts_with("C:\\>"); }))
      << shell.screenText();
  // Up, F3, Backspace, "two", Enter: "echo two".
  shell.type("\x1b[A\x1bOR\x7f\x7f\x7ftwo\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) { return p.rowText(7).starts_with("C:\\>"); }))
      << shell.screenText();
  EXPECT_TRUE(shell.rowText(5).starts_with("two ")) << shell.screenText();
  EXPECT_TRUE(shell.rowText(4).starts_with("C:\\>echo two ")) << shell.screenText();
  // F1 twice and Esc: the line is abandoned, "\\" shown; then F3 and Enter.
  shell.type("\x1bOP\x1bOP\x1b");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    return p.rowText(7).starts_with("C:\\>ec\\");
  })) << shell.screenText();
  shell.type("\x1bOR\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) { return p.rowText(9).starts_with("two "); }))
      << shell.screenText();
  shell.type("exit\r");
  EXPECT_EQ(shell.waitExit(), 0);
}

// The echo shows the line that runs: Backspace takes characters back across
// a row end, and modes a program left set change nothing.
TEST_F(ShellTest, TheEchoShowsTheLineThatRuns) {
  std::unique_ptr<PtyProgram> started = startInteractive();
  PtyProgram& shell = *started;
  ASSERT_TRUE(shell.started()) << shell.error();
  ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
  // "C:\>echo " and 71 more fill the row exactly.
  const std::string full = "echo " + std::string(65, 'x') + "123456";
  shell.type(full + "\x7fZ");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) { return p.rowText(1).ends_with("12345Z"); }))
      << shell.screenText();
  shell.type("abcdefghij" + std::string(12, '\x7f') + "XY");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    return p.rowText(1).ends_with("1234XY") && p.rowText(2) == std::string(80, ' ');
  })) << shell.screenText();
  shell.type("\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    return p.rowText(2).starts_with(std::string(65, 'x') + "1234XY ");
  })) << shell.screenText();
  // A program that leaves the terminal inserting, with the cursor hidden,
  // does not garble the next line's echo.
  shell.type("printf \"\\033[4h\\033[?25l\"\r");
  shell.type("echo abc\x7f\x7fXY\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    for (int row = 3; row < 25; ++row) {
      if (p.rowText(row).starts_with("C:\\>echo aXY ") && p.rowText(row + 1).starts_with("aXY "))
        return true;
    }
    return false;
  })) << shell.screenText();
  EXPECT_TRUE(shell.cursorVisible());
  shell.type("exit\r");
  EXPECT_EQ(shell.waitExit(), 0);
}

// Keys at a terminal are whole keys, as the PC keyboard gives them: PAUSE
// takes Down as one key, Ctrl-\ is a character and ends nothing, and Ctrl-C
// at a question shows "^C" once.
TEST_F(ShellTest, KeysAtTheTerminalAreWholeKeys) {
  fs::create_directory(driveC() / "d");
  writeFile(driveC() / "d" / "x.txt", "x");
  std::unique_ptr<PtyProgram> started = startInteractive();
  PtyProgram& shell = *started;
  ASSERT_TRUE(shell.started()) << shell.error();
  ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
  shell.type("pause\r");
  ASSERT_TRUE(shell.waitForText("Press any key")) << shell.screenText();
  shell.type("\x1b[B");
  shell.type("\x1c\x7f");
  shell.type("echo ok\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    for (int row = 1; row < 25; ++row) {
      if (p.rowText(row).starts_with("ok "))
        return true;
    }
    return false;
  })) << shell.screenText();
  EXPECT_EQ(shell.screenText().find("[B"), std::string::npos) << shell.screenText();
  shell.type("del d\\*.*\r");
  ASSERT_TRUE(shell.waitForText("Are you sure (Y/N)?")) << shell.screenText();
  shell.type("\x03");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    std::string screen = p.screenText();
    size_t asked = screen.find("Are you sure (Y/N)?");
    return asked != std::string::npos && screen.find("C:\\>", asked) != std::string::npos;
  })) << shell.screenText();
  std::string screen = shell.screenText();
  size_t shown = screen.find("^C", screen.find("Are you sure"));
  ASSERT_NE(shown, std::string::npos) << screen;
  EXPECT_EQ(screen.find("^C", shown + 2), std::string::npos) << screen;
  EXPECT_TRUE(fs::exists(driveC() / "d" / "x.txt"));
  shell.type("exit\r");
  EXPECT_EQ(shell.waitExit(), 0);
}

// Stopped and continued by a shell that set the terminal its own way
// meanwhile, the command processor takes its modes again: keys are read by
// its line editing, not the terminal's, and the half-typed line shows anew.
TEST_F(ShellTest, AfterAStopTheLineEditingGoesOn) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", "set -m; \"$0\"; stty sane; echo stopped; read go; fg",
                  commandProcessor()};
  options.setEnv = {{"ZARN_DRIVES", "C=" + driveC().string()}};
  options.unsetEnv = {"ZARN_SESSION_FD"};
  options.workingDirectory = driveC().string();
  PtyProgram shell(options);
  ASSERT_TRUE(shell.started()) << shell.error();
  ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
  shell.type("echo one\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) { return p.rowText(4).starts_with("C:\\>"); }))
      << shell.screenText();
  shell.type("ec");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    return p.rowText(4).starts_with("C:\\>ec");
  })) << shell.screenText();
  int processor = PtyChildOf(shell.pid());
  ASSERT_GT(processor, 0);
  kill(processor, SIGTSTP);
  ASSERT_TRUE(shell.waitForText("stopped")) << shell.screenText();
  shell.type("\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    return p.screenText().find("\nec ") != std::string::npos;
  })) << shell.screenText();
  // F3: the rest of the template, "ho one".
  shell.type("\x1bOR\r");
  ASSERT_TRUE(shell.waitFor([](const PtyProgram& p) {
    for (int row = 5; row < 25; ++row) {
      if (p.rowText(row).starts_with("echo one ") && p.rowText(row + 1).starts_with("one "))
        return true;
    }
    return false;
  })) << shell.screenText();
  EXPECT_EQ(shell.screenText().find("^["), std::string::npos) << shell.screenText();
  shell.type("exit\r");
  EXPECT_EQ(shell.waitExit(), 0);
}

// Ctrl-C in a batch file, at PAUSE or ending a program the batch runs, asks
// whether to end the batch: N goes on with the next line, Y ends it.
TEST_F(ShellTest, CtrlCInABatchFileAsksBeforeEndingIt) {
  writeFile(driveC() / "p.bat", "@echo off\r\necho BEFORE\r\npause\r\necho AFTER\r\n");
  // The shell itself waits for input, so Ctrl-C ends it however soon it comes.
  writeFile(driveC() / "slow.sh", "echo RUNNING\nread line\n");
  writeFile(driveC() / "h.bat", "@echo off\r\nsh slow.sh\r\necho AFTER\r\n");
  const struct {
    const char* batch;
    const char* waitFor;  // on screen when Ctrl-C comes
    const char* answer;
    bool goesOn;
  } cases[] = {
      {"p", "Press any key to continue . . .", "n", true},
      {"p", "Press any key to continue . . .", "xY", false},
      {"h", "RUNNING", "N", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.batch) + " " + c.answer);
    std::unique_ptr<PtyProgram> shell = startInteractive();
    ASSERT_TRUE(shell->started()) << shell->error();
    ASSERT_TRUE(shell->waitForText("C:\\>")) << shell->screenText();
    shell->type(std::string(c.batch) + "\r");
    ASSERT_TRUE(shell->waitForText(c.waitFor)) << shell->screenText();
    shell->type("\x03");
    ASSERT_TRUE(shell->waitForText("Terminate batch job (Y/N)?")) << shell->screenText();
    shell->type(c.answer);
    std::string last = c.answer + std::string(c.answer).size() - 1;
    ASSERT_TRUE(shell->waitForText("Terminate batch job (Y/N)?" + last)) << shell->screenText();
    // The batch has ended when the prompt is back under the command's own.
    ASSERT_TRUE(shell->waitFor([](const PtyProgram& p) {
      int prompts = 0;
      for (int row = 1; row <= 25; ++row)
        prompts += p.rowText(row).starts_with("C:\\>") ? 1 : 0;
      return prompts == 2;
    })) << shell->screenText();
    std::string screen = shell->screenText();
    EXPECT_EQ(screen.find("AFTER") != std::string::npos, c.goesOn) << screen;
    // One "^C", whether the terminal or the command processor showed it.
    size_t shown = screen.find("^C");
    ASSERT_NE(shown, std::string::npos) << screen;
    EXPECT_EQ(screen.find("^C", shown + 2), std::string::npos) << screen;
    shell->type("exit\r");
    EXPECT_TRUE(shell->waitExit().has_value());
  }
}

// At a terminal COPY CON ends at Ctrl-Z and Enter, as on DOS: the key is text
// here, not the terminal's suspend.
TEST_F(ShellTest, CopyConAtATerminalEndsAtCtrlZ) {
  std::unique_ptr<PtyProgram> shell = startInteractive();
  ASSERT_TRUE(shell->started()) << shell->error();
  ASSERT_TRUE(shell->waitForText("C:\\>")) << shell->screenText();
  shell->type("copy con t.txt\r");
  shell->type("first line\r");
  shell->type("second\x1a\r");
  ASSERT_TRUE(shell->waitForText("1 file(s) copied")) << shell->screenText();
  EXPECT_EQ(readFile(driveC() / "t.txt"), "first line\r\nsecond");
  // Lines are edited as at the prompt, F6 types the mark, and no key's
  // escape sequence reaches the file.
  shell->type("copy con u.txt\r");
  shell->type("abc\x1b[D\x1b[17~\r");
  ASSERT_TRUE(shell->waitFor([](const PtyProgram& p) {
    std::string screen = p.screenText();
    size_t first = screen.find("1 file(s) copied");
    return first != std::string::npos && screen.find("1 file(s) copied", first + 1) != screen.npos;
  })) << shell->screenText();
  EXPECT_EQ(readFile(driveC() / "u.txt"), "ab");
  shell->type("exit\r");
  EXPECT_EQ(shell->waitExit(), 0);
}

// TYPE to a terminal shows control codes as their glyphs: a file cannot
// clear the screen or move the cursor.
TEST_F(ShellTest, TypeToATerminalShowsControlCodesSafely) {
  writeFile(driveC() / "trap.txt", "\x1b[2J\x1b[1;1Hgotcha\x01\r\n");
  std::unique_ptr<PtyProgram> started = startInteractive();
  PtyProgram& shell = *started;
  ASSERT_TRUE(shell.started()) << shell.error();
  ASSERT_TRUE(shell.waitForText("C:\\>")) << shell.screenText();
  shell.type("type trap.txt\r");
  ASSERT_TRUE(shell.waitForText("gotcha")) << shell.screenText();
  ASSERT_TRUE(shell.waitForText("\x1b[2J\x1b[1;1Hgotcha\x01")) << shell.screenText();
  EXPECT_EQ(shell.rowText(1).substr(0, 17), "C:\\>type trap.txt") << shell.screenText();
  shell.type("exit\r");
  EXPECT_EQ(shell.waitExit(), 0);
}

TEST_F(ShellTest, ScriptedInputReadsLikeASession) {
  fs::create_directory(driveC() / "work");
  RunResult r = run({}, "cd work\r\ncd\r\n");
  EXPECT_EQ(r.out, "C:\\>cd work\r\n\r\nC:\\WORK>cd\r\nC:\\WORK\r\n\r\nC:\\WORK>");
  // PROMPT shapes the prompt until PROMPT alone puts the default back.
  r = run({}, "prompt $n$g\r\ncd work\r\nprompt=[$p]\r\nprompt\r\n");
  EXPECT_EQ(r.out,
            "C:\\>prompt $n$g\r\n\r\nC>cd work\r\n\r\nC>prompt=[$p]\r\n\r\n[C:\\WORK]prompt\r\n"
            "\r\nC:\\WORK>");
}

}  // namespace
