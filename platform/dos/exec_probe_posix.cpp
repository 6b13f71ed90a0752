// The child that the load-and-execute tests run. It writes PROBE.OUT in its
// working directory: the exact tail, the argument words, the directory, the
// session variable and every open descriptor. The first word chooses the end:
// a number exits with that code, "alloc" takes a block of conventional memory
// and never gives it back, "signal" ends by SIGTERM.
#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/memory.h"
#include "platform/dos/session.h"

int main(int argc, char** argv) {
  FILE* out = std::fopen("PROBE.OUT", "w");
  if (out == nullptr) {
    return 99;
  }
  const char* tail = std::getenv("ZARN_TAIL");
  const char* session = std::getenv("ZARN_SESSION_FD");
  std::fprintf(out, "tail=%s\n", tail != nullptr ? tail : "(none)");
  for (int i = 1; i < argc; ++i) {
    std::fprintf(out, "arg=%s\n", argv[i]);
  }
  char directory[4096] = {};
  std::fprintf(out, "cwd=%s\n", getcwd(directory, sizeof directory) != nullptr ? directory : "");
  std::fprintf(out, "session=%s\n", session != nullptr ? session : "(none)");
  std::string descriptors;
  if (DIR* fds = opendir("/proc/self/fd")) {
    int own = dirfd(fds);
    while (dirent* entry = readdir(fds)) {
      if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own &&
          std::atoi(entry->d_name) != fileno(out)) {
        descriptors += std::string(descriptors.empty() ? "" : " ") + entry->d_name;
      }
    }
    closedir(fds);
  }
  std::fprintf(out, "fds=%s\n", descriptors.c_str());
  std::fclose(out);

  const char* mode = argc > 1 ? argv[1] : "0";
  if (std::strcmp(mode, "alloc") == 0) {
    DosSessionStart({});
    uint16_t segment = 0;
    // Ends without giving the block back, as a program that crashed would.
    _exit(DosAllocateMemory(1000, &segment, nullptr) == 0 ? 0 : 98);
  }
  if (std::strcmp(mode, "signal") == 0) {
    std::signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
  }
  return std::atoi(mode);
}
