// trace_start OUTPUT PROGRAM [ARGUMENT...]: runs PROGRAM and every process
// it starts one instruction at a time until it is sent SIGTERM, then writes
// to OUTPUT each address of code that ran, as "EXECUTABLE HEX-OFFSET" from
// the start of the executable's image, once each, and ends the processes.
// start_path.sh turns these into the order the programs' code is linked in.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>

namespace {

// The offsets that ran in each executable.
std::map<std::string, std::unordered_set<uint64_t>> ran;

struct Image {
  std::unordered_set<uint64_t>* offsets = nullptr;
  uint64_t base = 0;
};

std::map<pid_t, Image> images;

volatile sig_atomic_t stopped = 0;

void OnTerm(int) {
  stopped = 1;
}

// The executable a process runs and the address its image starts at (the
// mapping of the file's first byte).
Image ImageOf(pid_t pid) {
  Image image;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/exe", pid);
  char path[4096];
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) {
    return image;
  }
  std::string executable(path, static_cast<size_t>(n));
  image.offsets = &ran[executable];
  std::snprintf(link, sizeof link, "/proc/%d/maps", pid);
  std::ifstream maps(link);
  std::string line;
  while (std::getline(maps, line)) {
    uint64_t start = 0;
    unsigned long offset = 1;
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%" SCNx64 "-%*x %*s %lx %*s %*s %n", &start, &offset, &pathAt) >=
            2 &&
        offset == 0 && pathAt > 0 && line.substr(static_cast<size_t>(pathAt)) == executable) {
      image.base = start;
      break;
    }
  }
  return image;
}

void NoteStep(pid_t pid) {
  user_regs_struct registers{};
  if (ptrace(PTRACE_GETREGS, pid, nullptr, &registers) != 0) {
    return;
  }
  auto found = images.find(pid);
  if (found == images.end()) {
    found = images.emplace(pid, ImageOf(pid)).first;
  }
  const Image& image = found->second;
  if (image.offsets != nullptr && image.base != 0 && registers.rip >= image.base) {
    image.offsets->insert(registers.rip - image.base);
  }
}

pid_t Start(char** argv) {
  pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ptrace(PTRACE_SETOPTIONS, child, nullptr,
         PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC |
             PTRACE_O_EXITKILL);
  ptrace(PTRACE_SINGLESTEP, child, nullptr, nullptr);
  return child;
}

void Trace() {
  while (stopped == 0) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) {
      return;  // stopped, or no process left
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      images.erase(pid);
      continue;
    }
    int signal = WSTOPSIG(status);
    int event = status >> 16;
    int deliver = 0;
    if (signal == SIGTRAP && event == PTRACE_EVENT_EXEC) {
      images.erase(pid);
    } else if (signal == SIGTRAP && event == 0) {
      NoteStep(pid);
    } else if (signal != SIGTRAP && signal != SIGSTOP) {
      deliver = signal;
    }
    ptrace(PTRACE_SINGLESTEP, pid, nullptr, deliver);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: trace_start OUTPUT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  struct sigaction termAction {};
  termAction.sa_handler = OnTerm;  // no SA_RESTART: the wait ends
  sigaction(SIGTERM, &termAction, nullptr);
  Start(argv + 2);
  Trace();
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (const auto& [executable, offsets] : ran) {
    for (uint64_t offset : offsets) {
      std::fprintf(out, "%s %" PRIx64 "\n", executable.c_str(), offset);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
