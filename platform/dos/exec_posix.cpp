// Load and execute over fork and exec: the child runs in the console's child
// terminal when the program presents a screen on a terminal, and with the
// parent's standard streams otherwise (scripts, pipes, tests).
#include "platform/dos/exec.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console/child_process_posix.h"
#include "platform/console/child_terminal_offer.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/memory.h"
#include "platform/dos/session_internal.h"
#include "platform/text/ascii.h"
#include "platform/text/split.h"

namespace {

// The smallest block a child's image could be loaded into (4 KB).
constexpr uint16_t kLeastChildParagraphs = 256;
// What the command tail of the program segment prefix holds.
constexpr size_t kLongestTail = 126;
constexpr const char* kTailVariable = "ZARN_TAIL=";
constexpr const char* kSessionVariable = "ZARN_SESSION_FD=";

struct ExecRecord {
  uint8_t childReturnCode = 0;
};
ExecRecord exec;

// Everything the child needs, prepared before the fork so that the child
// side only makes async-signal-safe calls.
struct Launch {
  std::string hostPath;
  std::string directory;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
  int keepDescriptor = -1;  // the session, for our own programs
  int errorPipe = -1;       // the child reports a failed exec here
};

bool IsOurProgram(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  std::string name = hostPath.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() < 4) {
    return false;
  }
  std::string extension = AsciiUpperText(name.substr(name.size() - 4));
  return extension == ".COM" || extension == ".EXE";
}

// Words of the tail, split at blanks as a DOS program's start-up code would.
std::vector<std::string> SplitTail(std::string_view tail) {
  return SplitText(tail, " \t");
}

std::vector<std::string> BlockStrings(const char* block) {
  std::vector<std::string> strings;
  if (block == nullptr) {
    return strings;
  }
  while (*block != '\0') {
    strings.emplace_back(block);
    block += strings.back().size() + 1;
  }
  return strings;
}

// The descriptor the child attaches to the session through, as its
// environment names it.
int SessionDescriptor(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (entry.starts_with(kSessionVariable)) {
      char* end = nullptr;
      long fd = std::strtol(entry.c_str() + std::strlen(kSessionVariable), &end, 10);
      return *end == '\0' && fd > 2 && fd < 65536 ? static_cast<int>(fd) : -1;
    }
  }
  return -1;
}

std::string CurrentHostDirectory() {
  std::string directory;
  if (DosGetCurrentDirectory(0, &directory) != kDosOk) {
    return {};
  }
  std::string dosPath =
      std::string(1, static_cast<char>('A' + DosGetCurrentDrive())) + ":\\" + directory;
  return DosHostPath(dosPath);
}

DosError DosErrorOfExec(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kDosAccessDenied;
    case ENOMEM:
      return kDosNotEnoughMemory;
    case E2BIG:
      return kDosInvalidEnvironment;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    default:
      return kDosInvalidFormat;
  }
}

DosError CheckProgram(const std::string& hostPath) {
  struct stat st {};
  if (hostPath.empty()) {
    return kDosFileNotFound;
  }
  if (stat(hostPath.c_str(), &st) != 0) {
    return DosErrorOfExec(errno);
  }
  if (!S_ISREG(st.st_mode) || access(hostPath.c_str(), X_OK) != 0) {
    return kDosAccessDenied;
  }
  return kDosOk;
}

// True when the program is the one COMSPEC names, in any letter case.
bool IsComspec(std::string_view program) {
  constexpr std::string_view kName = "COMSPEC=";
  for (const char* entry = DosEnvironmentBlock(); *entry != '\0'; entry += strlen(entry) + 1) {
    std::string_view e = entry;
    if (e.size() < kName.size() || strncasecmp(entry, kName.data(), kName.size()) != 0)
      continue;
    std::string_view value = e.substr(kName.size());
    return !program.empty() && value.size() == program.size() &&
           strncasecmp(value.data(), program.data(), value.size()) == 0;
  }
  return false;
}

// The command processor of the running program's own folder: what a session
// whose COMSPEC has gone (a drive that went away) still runs commands with.
std::string CommandProcessorBesideUs() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return {};
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "COMMAND.COM";
}

// DOS refuses the load when no block is large enough for the image.
bool RoomForChild() {
  uint16_t segment = 0;
  uint16_t largest = 0;
  if (DosAllocateMemory(0xFFFF, &segment, &largest) == kDosOk) {
    DosFreeMemory(segment);
    return true;
  }
  return largest >= kLeastChildParagraphs;
}

void CloseRange(int first, int last) {
  if (first <= last) {
    close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0);
  }
}

// The child's side, started with every signal at its default and sharing
// the parent's memory until its exec: only async-signal-safe calls, and
// nothing of the parent's written.
[[noreturn]] void StartChild(void* context) {
  const Launch& launch = *static_cast<const Launch*>(context);
  // Only 0, 1, 2, the session and the error pipe (close-on-exec) stay open.
  int keepLow = std::min(launch.keepDescriptor, launch.errorPipe);
  int keepHigh = std::max(launch.keepDescriptor, launch.errorPipe);
  if (keepLow < 0) {
    keepLow = keepHigh;
  }
  CloseRange(3, keepLow - 1);
  CloseRange(keepLow + 1, keepHigh - 1);
  CloseRange(keepHigh + 1, ~0U >> 1);
  // Nowhere but in the current directory: a command run elsewhere would act
  // on files the user does not see.
  int error = ENOTDIR;
  if (chdir(launch.directory.c_str()) == 0) {
    execve(launch.hostPath.c_str(), launch.argv.data(), launch.envp.data());
    error = errno;
  }
  ssize_t ignored = write(launch.errorPipe, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

struct SavedSignals {
  struct sigaction interrupt {};
  struct sigaction quit {};
};

// As system() does: while a child runs, Ctrl-C and Ctrl-\ are its alone, so
// the parent survives them however they reach it.
SavedSignals IgnoreInterrupts() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  SavedSignals saved;
  sigaction(SIGINT, &ignore, &saved.interrupt);
  sigaction(SIGQUIT, &ignore, &saved.quit);
  return saved;
}

void RestoreSignals(const SavedSignals& saved) {
  sigaction(SIGINT, &saved.interrupt, nullptr);
  sigaction(SIGQUIT, &saved.quit, nullptr);
}

// Runs `start` in a child that keeps this process's standard streams and
// waits for it; returns as ChildTerminalRun does.
int RunInherited(ChildTerminalStart start, void* context, int* pid, int* waitStatus) {
  pid_t child = StartChildProcess(start, context);
  if (child < 0) {
    return errno;
  }
  while (waitpid(child, waitStatus, 0) < 0 && errno == EINTR) {
  }
  *pid = child;
  return 0;
}

const ChildTerminalOffer* UseChildTerminal() {
  const ChildTerminalOffer* offer = ChildTerminalOffered();
  return offer != nullptr && isatty(STDOUT_FILENO) ? offer : nullptr;
}

void PointAt(std::vector<std::string>& strings, std::vector<char*>& pointers) {
  pointers.clear();
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
}

// Starts the prepared child, waits for it and frees what it owned.
DosError Run(Launch& launch) {
  if (!RoomForChild()) {
    return kDosNotEnoughMemory;
  }
  launch.directory = CurrentHostDirectory();
  if (launch.directory.empty() || access(launch.directory.c_str(), X_OK) != 0) {
    return kDosPathNotFound;
  }
  const ChildTerminalOffer* inTerminal = UseChildTerminal();
  if (inTerminal != nullptr) {
    inTerminal->adjustEnvironment(launch.environment);
  }
  PointAt(launch.arguments, launch.argv);
  PointAt(launch.environment, launch.envp);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    return kDosTooManyOpenFiles;
  }
  launch.errorPipe = pipeEnds[1];
  std::fflush(nullptr);  // what the parent wrote comes before what the child writes
  int waitStatus = 0;
  int pid = 0;
  SavedSignals saved = IgnoreInterrupts();
  int error = (inTerminal != nullptr ? inTerminal->run : RunInherited)(StartChild, &launch, &pid,
                                                                       &waitStatus);
  RestoreSignals(saved);
  close(pipeEnds[1]);
  if (error == 0) {
    DosFreeOwnerBlocks(static_cast<uint32_t>(pid));
    // A child killed with programs of its own below it leaves theirs behind.
    DosFreeOrphanBlocks();
  }
  int execError = 0;
  bool execFailed = read(pipeEnds[0], &execError, sizeof execError) == sizeof execError;
  close(pipeEnds[0]);
  if (error != 0) {
    return error == ENOMEM || error == EAGAIN ? kDosNotEnoughMemory : kDosTooManyOpenFiles;
  }
  if (execFailed) {
    return DosErrorOfExec(execError);
  }
  exec.childReturnCode = WIFEXITED(waitStatus) ? static_cast<uint8_t>(WEXITSTATUS(waitStatus))
                                               : static_cast<uint8_t>(128 + WTERMSIG(waitStatus));
  return kDosOk;
}

}  // namespace

DosError DosExec(std::string_view program, std::string_view tail) {
  DosSettleStartDirectory();
  tail = tail.substr(0, std::min(tail.find('\r'), kLongestTail));
  Launch launch;
  launch.hostPath = program.empty() ? std::string() : DosHostPath(program);
  DosError error = CheckProgram(launch.hostPath);
  if (error != kDosOk && IsComspec(program)) {
    launch.hostPath = CommandProcessorBesideUs();
    error = CheckProgram(launch.hostPath);
  }
  if (error != kDosOk) {
    return error;
  }
  launch.arguments = SplitTail(tail);
  launch.arguments.insert(launch.arguments.begin(), launch.hostPath);
  if (IsOurProgram(launch.hostPath)) {
    launch.environment = BlockStrings(DosEnvironmentBlock());
    std::erase_if(launch.environment,
                  [](const std::string& entry) { return entry.starts_with(kTailVariable); });
    launch.environment.push_back(kTailVariable + std::string(tail));
    launch.keepDescriptor = SessionDescriptor(launch.environment);
  } else {
    launch.environment = DosHostEnvironment();
  }
  return Run(launch);
}

DosError DosExecHost(std::string_view hostPath, const std::vector<std::string>& argv) {
  DosSettleStartDirectory();
  Launch launch;
  launch.hostPath = hostPath;
  if (DosError error = CheckProgram(launch.hostPath); error != kDosOk) {
    return error;
  }
  launch.arguments = argv;
  if (launch.arguments.empty()) {
    launch.arguments.push_back(launch.hostPath);
  }
  launch.environment = DosHostEnvironment();
  return Run(launch);
}

uint8_t DosChildReturnCode() {
  return exec.childReturnCode;
}
