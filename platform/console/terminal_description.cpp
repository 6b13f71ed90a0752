#include "platform/console/terminal_description.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The file's magic: 16-bit numbers, or (ncurses 6.1 and later) 32-bit.
constexpr int kMagic16 = 0432;
constexpr int kMagic32 = 01036;
// Larger than any compiled entry curses accepts.
constexpr size_t kLargestEntry = 32768;

enum class Kind { kFlag, kNumber, kString };

struct Known {
  const char* name;
  Kind kind;
  int index;
};

// The capabilities a probe and a first screen ask about, by their standard
// index (a test checks each against curses' own name tables); any other
// name is looked up in those tables, whose names lie spread over pages a
// start would otherwise not touch.
constexpr Known kKnown[] = {
    {"am", Kind::kFlag, 1},       {"xenl", Kind::kFlag, 4},      {"gn", Kind::kFlag, 6},
    {"hc", Kind::kFlag, 7},       {"bce", Kind::kFlag, 28},      {"cols", Kind::kNumber, 0},
    {"lines", Kind::kNumber, 2},  {"colors", Kind::kNumber, 13}, {"pairs", Kind::kNumber, 14},
    {"csr", Kind::kString, 3},    {"clear", Kind::kString, 5},   {"el", Kind::kString, 6},
    {"cup", Kind::kString, 10},   {"civis", Kind::kString, 13},  {"cnorm", Kind::kString, 16},
    {"blink", Kind::kString, 26}, {"smcup", Kind::kString, 28},  {"sgr0", Kind::kString, 39},
    {"rmcup", Kind::kString, 40}, {"rmir", Kind::kString, 42},   {"rmkx", Kind::kString, 88},
    {"cuf", Kind::kString, 112},  {"rep", Kind::kString, 121},   {"smam", Kind::kString, 151},
    {"oc", Kind::kString, 298},   {"scp", Kind::kString, 301},   {"setf", Kind::kString, 302},
    {"setb", Kind::kString, 303}, {"setaf", Kind::kString, 359}, {"setab", Kind::kString, 360},
};

// The index of `name` among the standard capabilities of `kind`, or -1.
int StandardIndex(const char* name, Kind kind) {
  for (const Known& known : kKnown) {
    if (known.kind == kind && std::strcmp(known.name, name) == 0) {
      return known.index;
    }
  }
  NCURSES_CONST char* const* names =
      kind == Kind::kFlag ? boolnames : (kind == Kind::kNumber ? numnames : strnames);
  for (int i = 0; names[i] != nullptr; ++i) {
    if (std::strcmp(names[i], name) == 0) {
      return i;
    }
  }
  return -1;
}

int Short(const std::string& file, size_t at) {
  auto low = static_cast<uint8_t>(file[at]);
  auto high = static_cast<uint8_t>(file[at + 1]);
  return static_cast<int16_t>(low | high << 8);
}

int32_t Long(const std::string& file, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<uint8_t>(file[at + static_cast<size_t>(i)]);
  }
  return static_cast<int32_t>(value);
}

// The standard part of a compiled entry; false when it is not one.
bool Parse(TerminalDescription* out) {
  const std::string& file = out->file;
  if (file.size() < 12) {
    return false;
  }
  int magic = Short(file, 0);
  if (magic != kMagic16 && magic != kMagic32) {
    return false;
  }
  int nameBytes = Short(file, 2);
  int flagCount = Short(file, 4);
  int numberCount = Short(file, 6);
  int stringCount = Short(file, 8);
  int tableBytes = Short(file, 10);
  if (nameBytes < 0 || flagCount < 0 || numberCount < 0 || stringCount < 0 || tableBytes < 0) {
    return false;
  }
  size_t numberBytes = magic == kMagic32 ? 4 : 2;
  size_t at = 12 + static_cast<size_t>(nameBytes);
  size_t flagsAt = at;
  at += static_cast<size_t>(flagCount);
  at += at % 2;  // numbers start on an even byte
  size_t numbersAt = at;
  at += static_cast<size_t>(numberCount) * numberBytes;
  size_t offsetsAt = at;
  at += static_cast<size_t>(stringCount) * 2;
  size_t tableAt = at;
  if (tableAt + static_cast<size_t>(tableBytes) > file.size()) {
    return false;
  }
  out->flags.assign(static_cast<size_t>(flagCount), false);
  for (size_t i = 0; i < out->flags.size(); ++i) {
    out->flags[i] = file[flagsAt + i] == 1;
  }
  out->numbers.assign(static_cast<size_t>(numberCount), -1);
  for (size_t i = 0; i < out->numbers.size(); ++i) {
    size_t place = numbersAt + i * numberBytes;
    int32_t value = numberBytes == 4 ? Long(file, place) : Short(file, place);
    out->numbers[i] = value < 0 ? -1 : value;
  }
  out->strings.assign(static_cast<size_t>(stringCount), -1);
  for (size_t i = 0; i < out->strings.size(); ++i) {
    int offset = Short(file, offsetsAt + i * 2);
    // Each value must end inside the table.
    if (offset >= 0 && offset < tableBytes &&
        std::memchr(file.data() + tableAt + static_cast<size_t>(offset), '\0',
                    static_cast<size_t>(tableBytes - offset)) != nullptr) {
      out->strings[i] = static_cast<int>(tableAt) + offset;
    }
  }
  return true;
}

bool ReadEntry(const std::string& directory, std::string_view term, TerminalDescription* out) {
  std::string path = directory + "/" + term[0] + "/" + std::string(term);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  out->file.clear();
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0 && out->file.size() < kLargestEntry) {
    out->file.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  return got == 0 && out->file.size() < kLargestEntry && Parse(out);
}

// The directories to look in. The variables count only where the program
// runs with its user's own rights, as curses has it.
std::vector<std::string> SearchDirectories() {
  bool own = getuid() == geteuid() && getgid() == getegid();
  auto variable = [own](const char* name) { return own ? std::getenv(name) : nullptr; };
  std::vector<std::string> directories;
  if (const char* terminfo = variable("TERMINFO"); terminfo != nullptr && *terminfo != '\0') {
    directories.emplace_back(terminfo);
  }
  if (const char* home = variable("HOME"); home != nullptr && *home != '\0') {
    directories.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = variable("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
    // An empty entry stands for the default directory, so the pieces are
    // cut here rather than by SplitText, which drops empty ones.
    std::string_view rest = list;
    for (;;) {
      size_t colon = rest.find(':');
      std::string_view entry = rest.substr(0, colon);
      directories.emplace_back(entry.empty() ? std::string_view("/usr/share/terminfo") : entry);
      if (colon == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    directories.emplace_back(system);
  }
  return directories;
}

}  // namespace

bool ReadTerminalDescription(const char* term, TerminalDescription* out) {
  if (term == nullptr) {
    term = std::getenv("TERM");
  }
  // A name that would leave the directory is none.
  if (term == nullptr || *term == '\0' || *term == '.' || std::strchr(term, '/') != nullptr) {
    return false;
  }
  for (const std::string& directory : SearchDirectories()) {
    if (ReadEntry(directory, term, out)) {
      return true;
    }
  }
  *out = TerminalDescription{};
  return false;
}

int DescriptionFlag(const TerminalDescription& description, const char* name) {
  int index = StandardIndex(name, Kind::kFlag);
  if (index < 0) {
    return -1;
  }
  auto i = static_cast<size_t>(index);
  return i < description.flags.size() && description.flags[i] ? 1 : 0;
}

int DescriptionNumber(const TerminalDescription& description, const char* name) {
  int index = StandardIndex(name, Kind::kNumber);
  if (index < 0) {
    return -2;
  }
  auto i = static_cast<size_t>(index);
  return i < description.numbers.size() ? description.numbers[i] : -1;
}

const char* DescriptionString(const TerminalDescription& description, const char* name) {
  int index = StandardIndex(name, Kind::kString);
  if (index < 0) {
    return reinterpret_cast<const char*>(-1);
  }
  auto i = static_cast<size_t>(index);
  if (i >= description.strings.size() || description.strings[i] < 0) {
    return nullptr;
  }
  return description.file.data() + description.strings[i];
}
