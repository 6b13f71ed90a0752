#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/shell/host_queries.h"

bool hostProgramAt(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}

uint64_t hostFreeBytes(const std::string& hostPath) {
  struct statvfs fs {};
  if (statvfs(hostPath.c_str(), &fs) != 0)
    return 0;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::string hostSearchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}
