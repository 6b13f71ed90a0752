/*
 * Combines stat and access; directories can pass X_OK too, hence the S_ISREG test.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/host_queries.h"

bool hostProgramAt(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}
