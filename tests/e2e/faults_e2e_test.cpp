// Faults from outside, on whole programs: a full disk (a small tmpfs, which
// needs root and the right to mount: the test says why when it skips), a
// read-only target, a start in a directory that has gone, a command
// processor killed under ZARN with a nested ZARN below it, and a damaged
// session object handed down.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/session.h"
#include "platform/dos/session_shared.h"
#include "tests/e2e/pty_harness.h"
#include "tests/e2e/title_screen.h"
#include "tests/support/file_text.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string dist() {
  const char* d = std::getenv("ZARN_DIST");
  return d != nullptr ? d : "build/dist";
}

void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Bytes without an end-of-file mark, so a text-mode join takes them whole.
std::string filler(size_t size) {
  std::string s(size, 'x');
  for (size_t i = 0; i < size; i += 61)
    s[i] = static_cast<char>('a' + i % 26);
  return s;
}

std::vector<std::string> namesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(directory))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The whole screen as one string, for searching.
std::string screenOf(const PtyProgram& p) {
  return p.screenText();
}

class FaultsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeScratchDirectory("zarn-faults-e2e");
    fs::create_directories(root / "c");
  }
  void TearDown() override {
    program.reset();
    for (const fs::path& m : mounts)
      umount2(m.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // A tmpfs of `size` (as mount takes it: "100k") at root/name; false after
  // GTEST_SKIP when this process may not mount one.
  bool smallDisk(const std::string& name, const std::string& size) {
    fs::create_directories(root / name);
    if (geteuid() != 0) {
      skipReason = "mounting a small tmpfs needs root";
      return false;
    }
    std::string options = "size=" + size + ",mode=0777";
    if (mount("tmpfs", (root / name).c_str(), "tmpfs", 0, options.c_str()) != 0) {
      skipReason = std::string("this process may not mount a tmpfs: ") + std::strerror(errno);
      return false;
    }
    mounts.push_back(root / name);
    return true;
  }

  // Runs a program to its end in a terminal; the screen stays readable.
  int runToEnd(PtyOptions options) {
    program = std::make_unique<PtyProgram>(options);
    EXPECT_TRUE(program->started()) << program->error();
    std::optional<int> code = program->waitExit(std::chrono::seconds(30));
    EXPECT_TRUE(code.has_value()) << program->screenText();
    return code.value_or(-1);
  }

  PtyOptions shellLine(const std::string& line, const std::string& drives) {
    PtyOptions options;
    options.argv = {dist() + "/COMMAND.COM", "/C", line};
    options.setEnv = {{"ZARN_DRIVES", drives}};
    options.unsetEnv = {"ZARN_SESSION_FD", "ZARN_TAIL"};
    options.workingDirectory = (root / "c").string();
    return options;
  }

  fs::path root;
  std::vector<fs::path> mounts;
  std::string skipReason;
  std::unique_ptr<PtyProgram> program;
};

// COPY on a full disk: the target stays as it was (absent, or its older
// content), no temporary file is left, and the error and ERRORLEVEL 1 say so.
TEST_F(FaultsE2eTest, CopyOntoAFullDiskLeavesTheTargetAsItWas) {
  if (!smallDisk("d", "100k"))
    GTEST_SKIP() << skipReason;
  spit(root / "c" / "big.bin", filler(300000));
  spit(root / "c" / "small.txt", "small\r\n");
  struct Case {
    const char* name;
    const char* line;
    const char* older;  // the target's content before, null: none
  };
  const Case cases[] = {
      {"a new target", "COPY C:\\BIG.BIN D:\\T.BIN", nullptr},
      {"an older target", "COPY C:\\BIG.BIN D:\\T.BIN", "older content\r\n"},
      {"joined into a new target", "COPY C:\\SMALL.TXT+C:\\BIG.BIN D:\\T.BIN", nullptr},
      {"appended to the first source", "COPY D:\\T.BIN+C:\\BIG.BIN", "older content\r\n"},
      {"a wildcard into a directory", "COPY C:\\B*.BIN D:\\", nullptr},
  };
  std::string drives = "C=" + (root / "c").string() + ";D=" + (root / "d").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& e : fs::directory_iterator(root / "d"))
      fs::remove(e.path());
    if (c.older != nullptr)
      spit(root / "d" / "t.bin", c.older);
    EXPECT_EQ(runToEnd(shellLine(c.line, drives)), 1);
    EXPECT_NE(screenOf(*program).find("Insufficient disk space"), std::string::npos)
        << program->screenText();
    if (c.older != nullptr) {
      EXPECT_EQ(FileText(root / "d" / "t.bin"), c.older);
      EXPECT_EQ(namesIn(root / "d"), std::vector<std::string>{"t.bin"});
    } else {
      EXPECT_TRUE(fs::is_empty(root / "d")) << "no target, no temporary file";
    }
  }
}

// Output redirected to a full disk keeps what fit, and the user is told.
TEST_F(FaultsE2eTest, RedirectionOntoAFullDiskKeepsWhatFitAndSaysSo) {
  if (!smallDisk("d", "100k"))
    GTEST_SKIP() << skipReason;
  spit(root / "c" / "big.txt", filler(300000));
  std::string drives = "C=" + (root / "c").string() + ";D=" + (root / "d").string();
  EXPECT_EQ(runToEnd(shellLine("TYPE C:\\BIG.TXT > D:\\OUT.TXT", drives)), 1);
  EXPECT_NE(screenOf(*program).find("Insufficient disk space"), std::string::npos)
      << program->screenText();
  std::string kept = FileText(root / "d" / "out.txt");
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, filler(300000).substr(0, kept.size())) << "what fit is the start of the output";
}

// A read-only target is refused before anything is written, for root too.
TEST_F(FaultsE2eTest, CopyOntoAReadOnlyTargetChangesNothing) {
  spit(root / "c" / "new.txt", "new\r\n");
  spit(root / "c" / "kept.txt", "kept\r\n");
  fs::permissions(root / "c" / "kept.txt", fs::perms::owner_read | fs::perms::group_read);
  std::string drives = "C=" + (root / "c").string();
  EXPECT_EQ(runToEnd(shellLine("COPY NEW.TXT KEPT.TXT", drives)), 1);
  EXPECT_NE(screenOf(*program).find("Access denied"), std::string::npos) << program->screenText();
  EXPECT_EQ(FileText(root / "c" / "kept.txt"), "kept\r\n");
  EXPECT_EQ(namesIn(root / "c"), (std::vector<std::string>{"kept.txt", "new.txt"}));
}

// INSTALL on a disk too small for the diskette stops before anything refers
// to the unfinished copy: the fatal error names the file, AUTOEXEC.BAT and
// AUTOEXEC.BAK are as they were.
TEST_F(FaultsE2eTest, InstallOntoASmallDiskStopsNamingTheFile) {
  if (!smallDisk("small", "3200k"))
    GTEST_SKIP() << skipReason;
  fs::create_directories(root / "a");
  for (const fs::directory_entry& e : fs::directory_iterator(dist()))
    if (e.is_regular_file())
      fs::copy_file(e.path(), root / "a" / e.path().filename());
  const std::string autoexec = "@echo off\r\nPATH C:\\OLD\r\n";
  const std::string backup = "an older backup\r\n";
  spit(root / "small" / "AUTOEXEC.BAT", autoexec);
  spit(root / "small" / "AUTOEXEC.BAK", backup);
  PtyOptions options;
  options.argv = {(root / "a" / "INSTALL.EXE").string()};
  options.setEnv = {
      {"ZARN_DRIVES", "A=" + (root / "a").string() + ";C=" + (root / "small").string()},
      {"ZARN_VIDEO", "colour"},
      {"PATH", (root / "no-host-programs").string()}};
  options.unsetEnv = {"ZARN_SESSION_FD", "ZARN_DIST"};
  options.workingDirectory = (root / "small").string();
  program = std::make_unique<PtyProgram>(options);
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_TRUE(program->waitFor([](const PtyProgram& p) {
    return static_cast<uint8_t>(p.rowText(1)[0]) == 0xDA;
  })) << program->screenText();
  ASSERT_TRUE(program->type("\x1b[F\r"));  // End: the default directory, C:\ZARN
  ASSERT_TRUE(program->waitForText("Press any key to exit.", std::chrono::seconds(30)))
      << program->screenText();
  std::smatch found;
  std::string screen = program->screenText();
  ASSERT_TRUE(std::regex_search(
      screen, found, std::regex("Fatal error 39: disk full while copying ([A-Z#]+\\.[A-Z]+)\\.")))
      << screen;
  ASSERT_TRUE(program->type(" "));
  EXPECT_EQ(program->waitExit(), 39);
  EXPECT_EQ(FileText(root / "small" / "AUTOEXEC.BAT"), autoexec);
  EXPECT_EQ(FileText(root / "small" / "AUTOEXEC.BAK"), backup);
  EXPECT_EQ(namesIn(root / "small"),
            (std::vector<std::string>{"AUTOEXEC.BAK", "AUTOEXEC.BAT", "zarn"}))
      << "no temporary file left behind";
}

// Started in a directory that has gone, or one no drive holds: the session
// starts in C:\ and says so once; nothing lands in the programs' folder.
TEST_F(FaultsE2eTest, AnUnreachableStartDirectoryStartsInTheRootOfC) {
  fs::create_directories(root / "outside");
  std::vector<std::string> programs = namesIn(dist());
  struct Case {
    const char* name;
    std::string shellLine;  // how the host shell gets there
  };
  const Case cases[] = {
      {"a removed directory", "mkdir gone && cd gone && rmdir ../gone && "},
      {"a directory on no drive", "cd outside && "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root / "c" / "marker.txt");
    PtyOptions options;
    const std::string shell = "'" + dist() + "/COMMAND.COM'";
    options.argv = {"/bin/sh", "-c",
                    c.shellLine + shell + " /C 'echo x > marker.txt'; exec " + shell + " /C cd"};
    options.setEnv = {{"ZARN_DRIVES", "C=" + (root / "c").string()}};
    options.unsetEnv = {"ZARN_SESSION_FD"};
    options.workingDirectory = root.string();
    EXPECT_EQ(runToEnd(options), 0);
    std::string screen = program->screenText();
    EXPECT_NE(screen.find("Started in C:\\ because the start directory can not be reached."),
              std::string::npos)
        << screen;
    bool answeredTheRoot = false;
    for (int row = 1; row <= 25; ++row)
      answeredTheRoot = answeredTheRoot || program->rowText(row) == "C:\\" + std::string(77, ' ');
    EXPECT_TRUE(answeredTheRoot) << "cd answers C:\\\n" << screen;
    EXPECT_TRUE(fs::exists(root / "c" / "marker.txt"));
    EXPECT_EQ(namesIn(dist()), programs) << "nothing written into the programs' folder";
  }
}

// ZARN started from a removed directory lists the root of C: and says why on
// its own screen, once.
TEST_F(FaultsE2eTest, ZarnStartedFromARemovedDirectoryListsTheRootOfC) {
  std::vector<std::string> programs = namesIn(dist());
  PtyOptions options = distZarnOptions((root / "c").string(), root.string());
  options.argv = {"/bin/sh", "-c",
                  "mkdir gone && cd gone && rmdir ../gone && exec '" + dist() + "/ZARN.EXE'"};
  program = std::make_unique<PtyProgram>(options);
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_TRUE(dismissTitle(*program)) << program->screenText();
  ASSERT_TRUE(
      program->waitForText("Started in C:\\ because the start directory can not be reached."))
      << program->screenText();
  ASSERT_TRUE(program->type(" "));
  ASSERT_TRUE(program->waitFor([](const PtyProgram& p) {
    return p.rowText(22).find("<Tab>") == 1 && p.rowText(1).starts_with("C:\\ ") &&
           p.screenText().find("Started in") == std::string::npos;
  })) << program->screenText();
  EXPECT_EQ(namesIn(dist()), programs);
}

// Runs COMMAND.COM /C line as a child that keeps descriptor `keep` (the
// session it is handed), with ZARN_SESSION_FD naming it; standard output and
// error together.
struct Captured {
  int exitCode = -1;
  std::string output;
};

Captured runWithSession(const std::string& line, int keep, const fs::path& directory,
                        const std::vector<std::pair<std::string, std::string>>& env = {}) {
  Captured result;
  int out[2];
  if (pipe(out) != 0)
    return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    if (keep >= 0)
      setenv("ZARN_SESSION_FD", std::to_string(keep).c_str(), 1);
    else
      unsetenv("ZARN_SESSION_FD");
    for (const auto& [name, value] : env)
      setenv(name.c_str(), value.c_str(), 1);
    if (chdir(directory.c_str()) != 0)
      _exit(126);
    std::string program = dist() + "/COMMAND.COM";
    execl(program.c_str(), program.c_str(), "/C", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  for (;;) {
    char buffer[4096];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0)
      break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A session object handed down damaged is never trusted: the child starts a
// session of its own, says so in one line, and works (no hang on a mutex no
// one will give back, no drive outside its root).
TEST_F(FaultsE2eTest, ADamagedSessionObjectGivesAFreshSession) {
  fs::create_directories(root / "outside" / "secret");
  struct Case {
    const char* name;
    void (*damage)(SharedSession&);
  };
  const Case cases[] = {
      {"a mutex held by a thread that does not exist",
       [](SharedSession& s) {
         s.mutex.__data.__lock = 0x3ffffff0;
         s.mutex.__data.__owner = 0x3ffffff0;
         s.mutex.__data.__count = 1;
       }},
      {"a drive root rewritten to a relative path",
       [](SharedSession& s) { std::strcpy(s.drives[2].hostRoot, "../outside"); }},
      {"a current directory climbing out of its root",
       [](SharedSession& s) { std::strcpy(s.drives[2].hostRel, "../outside"); }},
      {"another layout version", [](SharedSession& s) { s.layoutVersion += 100; }},
  };
  setenv("ZARN_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsetenv("ZARN_SESSION_FD");
    fs::current_path(root / "c");
    DosSessionStart(DosSessionOptions{});
    int fd = DosSessionDescriptor();
    void* mapped = mmap(nullptr, sizeof(SharedSession), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    c.damage(*static_cast<SharedSession*>(mapped));
    auto started = std::chrono::steady_clock::now();
    Captured r = runWithSession("cd", fd, root / "c");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output,
              "ZARN: the inherited DOS session is damaged; a new session has started.\r\n"
              "C:\\\r\n");
    munmap(mapped, sizeof(SharedSession));
    DosSessionShutdown();
  }
  fs::current_path(fs::temp_directory_path());
}

// ZARN_TAIL is how our programs hand a command tail to a child; set in a
// host shell it is no tail at all.
TEST_F(FaultsE2eTest, ZarnTailFromAHostShellIsNoCommandTail) {
  setenv("ZARN_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
  Captured r = runWithSession("echo from the arguments", -1, root / "c",
                              {{"ZARN_TAIL", "/C echo from the variable"}});
  EXPECT_EQ(r.output, "from the arguments\r\n");
}

bool showsNavigation(const PtyProgram& p) {
  return p.rowText(22).find("<Tab>") == 1;
}

bool processGone(int pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// kill -9 of the command processor between ZARN and a nested ZARN, three
// times: the nested ZARN's blocks go with it, and MEM reads as before.
TEST_F(FaultsE2eTest, KillingTheMiddleProcessLosesNoMemory) {
  program =
      std::make_unique<PtyProgram>(distZarnOptions((root / "c").string(), (root / "c").string()));
  ASSERT_TRUE(program->started()) << program->error();
  ASSERT_TRUE(dismissTitle(*program)) << program->screenText();
  ASSERT_TRUE(program->waitFor(showsNavigation)) << program->screenText();
  // MEM from the command line: the figure of the message box.
  auto freeMemory = [&]() -> std::string {
    EXPECT_TRUE(program->type("\t"));
    EXPECT_TRUE(program->waitFor([](const PtyProgram& p) {
      return p.rowText(1).substr(0, 1) == "\xDA" && p.cell(2, 2).bg == 7;
    })) << program->screenText();
    EXPECT_TRUE(program->type("mem\r"));
    std::smatch found;
    std::string figure;
    EXPECT_TRUE(program->waitFor([&](const PtyProgram& p) {
      std::string screen = p.screenText();
      if (!std::regex_search(screen, found, std::regex("([0-9,.]+) bytes free memory\\.")))
        return false;
      figure = found[1];
      return true;
    })) << program->screenText();
    EXPECT_TRUE(program->type(" "));
    EXPECT_TRUE(program->type("\t"));
    EXPECT_TRUE(program->waitFor(showsNavigation)) << program->screenText();
    return figure;
  };
  std::string before = freeMemory();
  ASSERT_FALSE(before.empty());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(program->type("\t"));
    ASSERT_TRUE(program->waitFor([](const PtyProgram& p) {
      return p.rowText(1).substr(0, 1) == "\xDA" && p.cell(2, 2).bg == 7;
    })) << program->screenText();
    ASSERT_TRUE(program->type("zarn\r"));
    int processor = 0, nested = 0;
    ASSERT_TRUE(program->waitFor([&](const PtyProgram& p) {
      processor = PtyChildOf(p.pid());
      nested = processor > 0 ? PtyChildOf(processor) : 0;
      return nested > 0 && showsTitle(p);
    })) << program->screenText();
    ASSERT_TRUE(program->type(" "));
    ASSERT_TRUE(program->waitFor(showsNavigation)) << program->screenText();
    ASSERT_EQ(kill(processor, SIGKILL), 0);
    ASSERT_TRUE(program->waitFor([&](const PtyProgram&) { return processGone(nested); },
                                 std::chrono::seconds(20)))
        << "the nested ZARN goes with its terminal";
    // Back in the outer ZARN: whatever it shows after the command, a key
    // brings its navigation screen.
    for (int key = 0; key < 5 && !program->waitFor(showsNavigation, std::chrono::seconds(2)); ++key)
      ASSERT_TRUE(program->type("\t"));
    ASSERT_TRUE(showsNavigation(*program)) << program->screenText();
  }
  EXPECT_EQ(freeMemory(), before);
}

}  // namespace
