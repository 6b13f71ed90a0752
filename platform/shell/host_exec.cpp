#include "platform/shell/host_exec.h"

#include "platform/dos/drives.h"
#include "platform/dos/exec.h"

// Until load and execute takes an argument vector, the words go over as a
// tail split at blanks: a word holding a blank reaches the program in pieces
// (never through a shell).
DosError startHostProgram(const std::string& hostPath, const std::vector<std::string>& argv) {
  std::string tail;
  for (size_t i = 1; i < argv.size(); ++i)
    tail += " " + argv[i];
  return DosExec(DosPathOfHost(hostPath), tail);
}
