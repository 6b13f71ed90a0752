#include "platform/shell/program_search.h"

#include "platform/dos/code_page.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/find.h"
#include "platform/shell/command_line.h"
#include "platform/shell/host_queries.h"
#include "platform/shell/path_parts.h"
#include "platform/shell/shell_environment.h"
#include "platform/shell/shell_paths.h"
#include "platform/text/ascii.h"
#include "platform/text/split.h"

namespace {

constexpr uint8_t kRunnable = kAttrHidden | kAttrSystem | kAttrReadOnly;
constexpr uint8_t kArgumentEntries = kAttrDirectory;
constexpr const char* kDosExtensions[] = {"COM", "EXE", "BAT"};

ProgramKind kindOfExtension(std::string_view ext) {
  return AsciiEqualIgnoringCase(ext, "BAT") ? ProgramKind::kBatchFile : ProgramKind::kDosProgram;
}

// NAME.EXT in one directory, ext "" meaning each DOS extension in turn.
ProgramMatch findInDirectory(std::string_view directory, std::string_view base,
                             std::string_view ext) {
  for (const char* candidate : kDosExtensions) {
    if (!ext.empty() && !AsciiEqualIgnoringCase(ext, candidate))
      continue;
    std::string pattern = joinDosPath(directory, std::string(base) + "." + candidate);
    std::vector<FoundEntry> found = findEntries(pattern, kRunnable);
    if (!found.empty())
      return {kindOfExtension(candidate), joinDosPath(directory, found[0].name)};
  }
  return {};
}

ProgramMatch findDosProgram(std::string_view name) {
  DirectoryAndName parts = splitDosPath(name);
  size_t dot = parts.name.find('.');
  std::string base = parts.name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : parts.name.substr(dot + 1);
  bool dosExtension = ext.empty() || AsciiEqualIgnoringCase(ext, "COM") ||
                      AsciiEqualIgnoringCase(ext, "EXE") || AsciiEqualIgnoringCase(ext, "BAT");
  if (base.empty() || base.size() > 8 || !dosExtension || hasWildcards(name))
    return {};
  char drive = driveOfPath(name);
  if (drive != 0 && !DosDriveMapped(drive))
    return {};
  if (!parts.directory.empty())
    return findInDirectory(parts.directory, base, ext);
  ProgramMatch match = findInDirectory("", base, ext);
  for (const std::string& directory : SplitText(shellVariable("PATH"), ";")) {
    if (match.kind != ProgramKind::kNone)
      break;
    if (driveOfPath(directory) == 0 || DosDriveMapped(driveOfPath(directory))) {
      match = findInDirectory(directory, base, ext);
    }
  }
  return match;
}

// The host directories to search: the host form of the PATH that host
// programs get (the DOS PATH's directories, then those no drive can name).
std::vector<std::string> hostSearchDirectories() {
  for (const std::string& entry : DosHostEnvironment()) {
    if (entry.starts_with("PATH="))
      return SplitText(std::string_view(entry).substr(5), ":");
  }
  return {};
}

ProgramMatch findHostProgram(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    c = AsciiLower(c);
  for (const std::string& directory : hostSearchDirectories()) {
    for (const std::string& candidate : {std::string(name), lower}) {
      std::string path = directory + "/" + candidate;
      if (hostProgramAt(path))
        return {ProgramKind::kHostProgram, path};
    }
  }
  return {};
}

bool isPlainName(std::string_view word) {
  return word.find_first_of("\\:/") == std::string_view::npos;
}

// A drive-qualified or backslash path; a word with '/' is host text (a URL,
// a host path) and never a DOS path.
bool isDosPathWord(std::string_view word) {
  return (driveOfPath(word) != 0 || word.find('\\') != std::string_view::npos) &&
         word.find('/') == std::string_view::npos;
}

bool namesAnEntry(const std::string& word) {
  return !findEntries(word, kArgumentEntries | kAttrHidden).empty();
}

std::string hostNameOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// The host form of one DOS path: relative names stay relative (the host
// working directory is the DOS current directory).
std::string hostFormOf(const std::string& dosPath, bool plain) {
  std::string host = DosHostPath(dosPath);
  if (host.empty())
    return {};
  return plain ? hostNameOf(host) : host;
}

// A name the command processor made never reaches a host program as an
// option: "-rf" from a wildcard or a translated name goes as "./-rf".
std::string notAnOption(std::string host) {
  return !host.empty() && host[0] == '-' ? "./" + host : host;
}

void addHostForms(const std::string& word, std::vector<std::string>* argv) {
  bool plain = isPlainName(word);
  if (!plain && !isDosPathWord(word)) {
    argv->push_back(Cp437ToUtf8(word));
    return;
  }
  if (hasWildcards(word)) {
    DirectoryAndName parts = splitDosPath(word);
    bool matched = false;
    for (const FoundEntry& entry : findEntries(word, kArgumentEntries)) {
      std::string host = hostFormOf(joinDosPath(parts.directory, entry.name), plain);
      if (host.empty())
        continue;
      argv->push_back(notAnOption(host));
      matched = true;
    }
    if (!matched)
      argv->push_back(word);
    return;
  }
  bool dosPath = !plain || namesAnEntry(word);
  std::string host = dosPath ? hostFormOf(word, plain) : "";
  argv->push_back(host.empty() ? Cp437ToUtf8(word) : notAnOption(host));
}

}  // namespace

ProgramMatch findProgram(std::string_view name) {
  if (name.empty())
    return {};
  ProgramMatch match = findDosProgram(name);
  if (match.kind == ProgramKind::kNone && isPlainName(name) && !hasWildcards(name)) {
    match = findHostProgram(name);
  }
  return match;
}

std::vector<std::string> hostArguments(std::string_view tail) {
  std::vector<std::string> argv;
  for (const HostWord& word : splitHostWords(tail)) {
    const std::string& text = word.text;
    // A word like an option is one, unless a file of that name exists: then
    // the file wins, the safe reading ("-rf" goes as "./-rf").
    bool option = text[0] == '-' && (hasWildcards(text) || !namesAnEntry(text));
    if (word.quoted || option || text[0] == '/' || text == "." || text == "..") {
      argv.push_back(Cp437ToUtf8(text));
    } else {
      addHostForms(text, &argv);
    }
  }
  return argv;
}
