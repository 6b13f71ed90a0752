/*
 * Holds the environment as an ordered list of NAME=value strings in one shared object, filled at
 * once from a block or later from a pending source. Lookups, changes and listings first load what
 * is pending, so none of them sees a stale or empty list.
 */
#include "platform/shell/shell_environment.h"

#include <cstring>

#include "platform/shell/command_line.h"
#include "platform/text/ascii.h"

namespace {

struct ShellEnvironment {
  std::vector<std::string> strings;
  const char* (*source)() = nullptr;  // the block still to be loaded
};
ShellEnvironment environment;

void loadPending() {
  // loadShellEnvironment clears the source, so the block is fetched once.
  if (environment.source != nullptr)
    loadShellEnvironment(environment.source());
}

// Position of the string holding name, or strings.size().
size_t findVariable(std::string_view name) {
  loadPending();
  // With the equals sign in the key the whole name must match: PATH finds "PATH=C:\" but not
  // "PATHS=1".
  std::string key = AsciiUpperText(name) + "=";
  for (size_t i = 0; i < environment.strings.size(); ++i) {
    if (AsciiUpperText(std::string_view(environment.strings[i]).substr(0, key.size())) == key)
      return i;
  }
  return environment.strings.size();
}

}  // namespace

void loadShellEnvironment(const char* block) {
  environment.source = nullptr;
  environment.strings.clear();
  if (block == nullptr)
    return;
  // The block is a run of NUL-terminated strings closed by an empty one: "A=1\0B=2\0\0" gives two
  // entries.
  for (const char* s = block; *s != '\0'; s += std::strlen(s) + 1)
    environment.strings.push_back(s);
}

std::string shellVariable(std::string_view name) {
  size_t i = findVariable(name);
  if (i == environment.strings.size())
    return {};
  return environment.strings[i].substr(name.size() + 1);
}

bool shellVariableSet(std::string_view name) {
  return findVariable(name) != environment.strings.size();
}

void setShellVariable(std::string_view name, std::string_view value) {
  // This lookup also loads a pending block, which would otherwise replace the change later.
  size_t i = findVariable(name);
  if (value.empty()) {
    if (i != environment.strings.size())
      environment.strings.erase(environment.strings.begin() + i);
    return;
  }
  std::string entry = std::string(name) + "=" + std::string(value);
  if (i == environment.strings.size()) {
    environment.strings.push_back(entry);
  } else {
    environment.strings[i] = entry;
  }
}

void loadShellEnvironmentOnUse(const char* (*source)()) {
  environment.strings.clear();
  environment.source = source;
}

// The reference is to the live list, so a later set or load changes it under the caller.
const std::vector<std::string>& shellEnvironmentStrings() {
  loadPending();
  return environment.strings;
}
