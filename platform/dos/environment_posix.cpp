// The DOS environment block and the program's arguments.
#include "platform/dos/environment.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/dos/drives.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/path_resolution.h"
#include "platform/dos/session.h"
#include "platform/dos/session_internal.h"
#include "platform/dos/session_shared.h"
#include "platform/text/ascii.h"
#include "platform/text/split.h"

extern char** environ;

namespace {

constexpr const char* kSessionVariable = "ZARN_SESSION_FD";
constexpr const char* kTailVariable = "ZARN_TAIL";
constexpr size_t kLongestTail = 126;
constexpr const char* kAutoexec = "C:\\AUTOEXEC.BAT";
constexpr uint8_t kDirectoryAttribute = 0x10;

struct EnvironmentState {
  std::vector<std::string> variables;  // NAME=value, DOS form
  std::string block;                   // the variables, each ended by a zero, then a zero
  std::vector<std::string> arguments;
  std::string tail;
  bool tailFromVariable = false;  // ZARN_TAIL gave it: good only from a parent of ours
  // A boot leaves PATH and COMSPEC in host form until the block is first
  // wanted: their DOS form reads every directory on the way to each PATH
  // entry and to our programs, which a run that starts no program and reads
  // no variable never needs. The folder of our programs is taken at boot.
  bool dosFormPending = false;
  std::string programHost;
};
EnvironmentState environment;

// True when the NAME=value string `entry` is the variable `name`, in any case.
bool IsVariable(std::string_view entry, std::string_view name) {
  if (entry.size() <= name.size() || entry[name.size()] != '=')
    return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (AsciiUpper(entry[i]) != AsciiUpper(name[i]))
      return false;
  return true;
}

std::string_view ValueOf(std::string_view entry) {
  return entry.substr(entry.find('=') + 1);
}

std::string JoinWith(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty())
      out.push_back(separator);
    out += part;
  }
  return out;
}

void RebuildBlock() {
  environment.block.clear();
  for (const std::string& v : environment.variables) {
    environment.block += v;
    environment.block.push_back('\0');
  }
  environment.block.push_back('\0');
}

void ReadProcessEnvironment() {
  environment.variables.clear();
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!IsVariable(*entry, kTailVariable))
      environment.variables.emplace_back(*entry);
}

void SetVariable(std::string_view name, std::string_view value) {
  std::erase_if(environment.variables, [&](const std::string& v) { return IsVariable(v, name); });
  if (!value.empty())
    environment.variables.push_back(std::string(name) + "=" + std::string(value));
}

std::string Variable(std::string_view name) {
  for (const std::string& v : environment.variables)
    if (IsVariable(v, name))
      return std::string(ValueOf(v));
  return {};
}

std::string RunningProgramFolder() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return {};
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, std::max<size_t>(path.rfind('/'), 1));
}

// The folder of our own executables: ZARN_DIST when set, else the folder of
// the running program.
std::string ProgramDirectory() {
  const char* dist = getenv("ZARN_DIST");
  if (dist != nullptr && *dist != '\0')
    return dist;
  return RunningProgramFolder();
}

// Our own programs stay reachable: their folder ends the DOS PATH unless
// it is on it already.
void AddProgramFolder(std::vector<std::string>& dos, const std::string& programDos) {
  bool listed = false;
  for (const std::string& d : dos)
    listed = listed || AsciiEqualIgnoringCase(d, programDos);
  if (!programDos.empty() && !listed)
    dos.push_back(programDos);
}

// At boot the inherited PATH is a host one: its entries on mapped drives go
// into the DOS PATH, the others are kept aside for host programs.
void ConvertBootPath(const std::string& programDos) {
  std::vector<std::string> dos;
  std::vector<std::string> unmapped;
  std::vector<std::string> entries = SplitText(Variable("PATH"), ":");
  std::vector<std::string> converted = DosPathsOfHost(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (converted[i].empty())
      unmapped.push_back(entries[i]);
    else
      dos.push_back(converted[i]);
  }
  AddProgramFolder(dos, programDos);
  SetVariable("PATH", JoinWith(dos, ';'));
  std::string rest = JoinWith(unmapped, ':');
  SessionLock lock;
  SharedSession& session = DosShared();
  if (rest.size() < sizeof session.unmappedHostPath)
    memcpy(session.unmappedHostPath, rest.c_str(), rest.size() + 1);
}

// Relative entries name directories below the working directory of the
// boot, which a later conversion could not see any more.
bool BootPathAbsolute(const std::string& programHost) {
  for (const std::string& entry : SplitText(Variable("PATH"), ":"))
    if (entry[0] != '/')
      return false;
  return programHost.empty() || programHost[0] == '/';
}

// False when the root of C: surely holds no AUTOEXEC.BAT: that name, of no
// alias form, names only a host name equal to it regardless of ASCII case.
// A listing of the names alone, where the lookup would read and name the
// whole directory and record its aliases in the session.
bool MayHoldAutoexec() {
  std::string root;
  {
    SessionLock lock;
    if (!DosDriveIsMapped(DosShared(), 2))
      return false;
    root = DosShared().drives[2].hostRoot;
  }
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return true;  // the lookup says why not
  // Read into a buffer of our own: a directory stream would take 32 KB of
  // heap for a root of a few names.
  alignas(dirent64) char buffer[4096];
  ssize_t got = 0;
  bool found = false;
  while (!found && (got = getdents64(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < got && !found;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      found = strcasecmp(entry->d_name, "autoexec.bat") == 0;
      at += entry->d_reclen;
    }
  }
  close(fd);
  return found || got < 0;
}

}  // namespace

bool DosCompleteEnvironment() {
  if (!environment.dosFormPending)
    return false;
  environment.dosFormPending = false;
  const std::string& programHost = environment.programHost;
  // COMSPEC must outlive a diskette taken out: never A: or B:.
  std::string programDos = programHost.empty() ? "" : DosFixedPathOfHost(programHost);
  ConvertBootPath(programDos);
  if (!programDos.empty())
    SetVariable("COMSPEC", programDos + (programDos.back() == '\\' ? "" : "\\") + "COMMAND.COM");
  RebuildBlock();
  return true;
}

void DosInitEnvironment() {
  ReadProcessEnvironment();
  if (DosSessionBootedHere()) {
    // A ZARN_TAIL set in a host shell is no command tail handed over by a
    // parent: the arguments are.
    if (environment.tailFromVariable) {
      environment.tail = JoinWith(environment.arguments, ' ');
      environment.tail.resize(std::min(environment.tail.size(), kLongestTail));
      environment.tailFromVariable = false;
    }
    environment.programHost = ProgramDirectory();
    environment.dosFormPending = true;
    if (!BootPathAbsolute(environment.programHost))
      DosCompleteEnvironment();
    return;
  }
  RebuildBlock();
}

void DosResetEnvironment() {
  environment = EnvironmentState{};
}

const char* DosEnvironmentBlock() {
  DosCompleteEnvironment();
  if (environment.block.empty()) {
    ReadProcessEnvironment();
    RebuildBlock();
  }
  return environment.block.data();
}

void DosSetEnvironmentVariable(std::string_view name, std::string_view value) {
  DosCompleteEnvironment();
  if (environment.block.empty())
    ReadProcessEnvironment();
  SetVariable(name, value);
  RebuildBlock();
}

std::vector<std::string> DosHostEnvironment() {
  DosEnvironmentBlock();
  std::string unmapped;
  if (DosSessionActive()) {
    SessionLock lock;
    unmapped = DosShared().unmappedHostPath;
  }
  std::vector<std::string> host;
  for (const std::string& v : environment.variables) {
    if (IsVariable(v, kSessionVariable) || IsVariable(v, kTailVariable))
      continue;
    if (IsVariable(v, "PATH") && DosSessionActive()) {
      std::vector<std::string> entries;
      for (const std::string& entry : SplitText(ValueOf(v), ";")) {
        std::string h = DosHostPath(entry);
        if (!h.empty() && std::find(entries.begin(), entries.end(), h) == entries.end())
          entries.push_back(h);
      }
      for (const std::string& entry : SplitText(unmapped, ":"))
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
          entries.push_back(entry);
      host.push_back(v.substr(0, 4) + "=" + JoinWith(entries, ':'));
    } else if (IsVariable(v, "COMSPEC") && DosSessionActive()) {
      std::string h = DosHostPath(ValueOf(v));
      host.push_back(h.empty() ? v : v.substr(0, 7) + "=" + h);
    } else {
      host.push_back(v);
    }
  }
  return host;
}

void DosSetArguments(int argc, char** argv) {
  environment.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const char* tail = getenv(kTailVariable);
  if (tail != nullptr) {
    std::string_view t = tail;
    t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
    environment.tail = t;
    environment.tailFromVariable = true;
    unsetenv(kTailVariable);
  } else {
    environment.tail = JoinWith(environment.arguments, ' ');
  }
  environment.tail.resize(std::min(environment.tail.size(), kLongestTail));
}

const std::string& DosCommandTail() {
  return environment.tail;
}

const std::vector<std::string>& DosArguments() {
  return environment.arguments;
}

std::string DosProgramDirectory() {
  std::string folder = RunningProgramFolder();
  std::string dos = folder.empty() ? "" : DosPathOfHostMapping(folder);
  if (!dos.empty() && dos.back() != '\\')
    dos.push_back('\\');
  return dos;
}

void DosRunBootAutoexec() {
  const char* wanted = getenv("ZARN_AUTOEXEC");
  if (!DosSessionBootedHere() || (wanted != nullptr && std::string_view(wanted) == "0"))
    return;
  uint8_t attributes = 0;
  if (!MayHoldAutoexec() || DosGetFileAttributes(kAutoexec, &attributes) != kDosOk ||
      (attributes & kDirectoryAttribute) != 0)
    return;
  DosCompleteEnvironment();
  std::string comspec = Variable("COMSPEC");
  if (comspec.empty())
    return;
  {
    SessionLock lock;
    DosShared().autoexecRunner = static_cast<uint32_t>(getpid());
    DosShared().autoexecEnvironmentBytes = 0;
  }
  DosExec(comspec, std::string("/C ") + kAutoexec);
  std::string returned;
  {
    SessionLock lock;
    SharedSession& shared = DosShared();
    returned.assign(shared.autoexecEnvironment, shared.autoexecEnvironmentBytes);
    shared.autoexecRunner = 0;
    shared.autoexecEnvironmentBytes = 0;
  }
  if (returned.empty())
    return;
  // The batch file's variables, with this program's own session descriptor
  // and, as at every boot, the folder of our programs on the PATH.
  std::string descriptor = Variable(kSessionVariable);
  environment.variables.clear();
  for (size_t at = 0; at < returned.size() && returned[at] != '\0';) {
    size_t end = returned.find('\0', at);
    environment.variables.push_back(returned.substr(at, end - at));
    at = end + 1;
  }
  SetVariable(kSessionVariable, descriptor);
  std::vector<std::string> path = SplitText(Variable("PATH"), ";");
  std::string programHost = ProgramDirectory();
  AddProgramFolder(path, programHost.empty() ? "" : DosPathOfHostMapping(programHost));
  SetVariable("PATH", JoinWith(path, ';'));
  RebuildBlock();
}

void DosHandBackEnvironment(const char* block) {
  if (!DosSessionActive() || DosSessionBootedHere())
    return;
  size_t bytes = 0;
  while (block[bytes] != '\0')
    bytes += strlen(block + bytes) + 1;
  ++bytes;  // the empty string that ends the block
  SessionLock lock;
  SharedSession& shared = DosShared();
  if (shared.autoexecRunner == 0 || shared.autoexecRunner != static_cast<uint32_t>(getppid()) ||
      bytes > sizeof shared.autoexecEnvironment)
    return;
  memcpy(shared.autoexecEnvironment, block, bytes);
  shared.autoexecEnvironmentBytes = static_cast<uint32_t>(bytes);
  shared.autoexecRunner = 0;
}
