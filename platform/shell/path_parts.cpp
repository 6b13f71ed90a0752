/*
 * Takes DOS names and paths apart and puts them together as plain text, without touching a disk or
 * keeping state between calls. Name templates are filled by turning both template and name into
 * the fixed-width form fcbName makes, so characters match column by column. The device tests go
 * through splitDosPath, which asks driveOfPath when no backslash marks the directory. fullDosPath
 * instead walks the components, the current directory's before the path's own.
 */
#include "platform/shell/path_parts.h"

#include <vector>

#include "platform/shell/command_line.h"
#include "platform/text/ascii.h"

namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

// One field of the 8 + 3 form, '*' turned into '?' up to the field's end.
std::string fcbField(std::string_view part, size_t width) {
  std::string field;
  for (char c : part) {
    // Characters past the width are dropped: "toolongname" keeps only "toolongn".
    if (field.size() == width)
      break;
    if (c == '*') {
      field.append(width - field.size(), '?');
      break;
    }
    field += c;
  }
  // Padding makes the result exactly width long, which the fixed offsets in applyNameTemplate rely
  // on.
  field.append(width - field.size(), ' ');
  return field;
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

std::string applyField(std::string_view templ, std::string_view existing) {
  std::string out;
  for (size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    if (c == '?') {
      if (i < existing.size() && existing[i] != ' ')
        out += existing[i];
    } else {
      out += c;
    }
  }
  return trimRight(out);
}

}  // namespace

bool hasWildcards(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

std::string fcbName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  // Without the npos check, dot + 1 would wrap to 0 and take the whole name as the extension.
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return AsciiUpperText(fcbField(base, kBaseLength) + fcbField(ext, kExtensionLength));
}

std::string applyNameTemplate(std::string_view nameTemplate, std::string_view name) {
  std::string templ = fcbName(nameTemplate);
  std::string existing = fcbName(name);
  std::string base = applyField(std::string_view(templ).substr(0, kBaseLength),
                                std::string_view(existing).substr(0, kBaseLength));
  std::string ext = applyField(std::string_view(templ).substr(kBaseLength),
                               std::string_view(existing).substr(kBaseLength));
  return ext.empty() ? base : base + "." + ext;
}

DirectoryAndName splitDosPath(std::string_view path) {
  size_t cut = path.find_last_of('\\');
  // With no backslash the directory ends at the drive's colon, index 1, so "A:*.*" splits after
  // "A:".
  if (cut == std::string_view::npos)
    cut = driveOfPath(path) != 0 ? 1 : std::string_view::npos;
  if (cut == std::string_view::npos)
    return {"", std::string(path)};
  return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

std::string joinDosPath(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (!out.empty() && out.back() != '\\' && out.back() != ':')
    out += '\\';
  return out + std::string(name);
}

namespace {

// Only the last component counts, so "NUL\X" is judged by "X" and is no device.
bool namesDevice(std::string_view path, std::string_view device) {
  std::string name = splitDosPath(path).name;
  if (!name.empty() && name.back() == ':')
    name.pop_back();
  return AsciiEqualIgnoringCase(std::string_view(name).substr(0, name.find('.')), device);
}

}  // namespace

bool isNulDevice(std::string_view path) {
  return namesDevice(path, "NUL");
}

bool isConsoleDevice(std::string_view path) {
  return namesDevice(path, "CON");
}

char driveOfPath(std::string_view path) {
  if (path.size() < 2 || path[1] != ':')
    return 0;
  char letter = AsciiUpperText(path.substr(0, 1))[0];
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

std::string fullDosPath(std::string_view path, char drive, std::string_view currentDirectory) {
  if (driveOfPath(path) != 0)
    path.remove_prefix(2);
  std::vector<std::string> parts;
  auto addComponents = [&parts](std::string_view s) {
    size_t pos = 0;
    while (pos <= s.size()) {
      size_t end = s.find('\\', pos);
      if (end == std::string_view::npos)
        end = s.size();
      std::string_view part = s.substr(pos, end - pos);
      if (part == "..") {
        if (!parts.empty())
          parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(AsciiUpperText(part));
      }
      pos = end + 1;
    }
  };
  // A relative path starts from the current directory's parts, so its ".." can remove them: ".."
  // in "WORK" leaves "C:\".
  if (path.empty() || path[0] != '\\')
    addComponents(currentDirectory);
  addComponents(path);
  std::string out{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i)
    out += (i == 0 ? "" : "\\") + parts[i];
  return out;
}
