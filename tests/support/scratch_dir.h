// Scratch directories for tests: fresh folders below the system's temporary
// folder (TMPDIR honoured), named "<name>-XXXXXX" with a unique suffix. A
// folder that cannot be made stops the test binary with a message, since no
// test can set up its drives without it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// Makes the folder; the caller removes it (a suite-wide root, say).
inline std::filesystem::path MakeScratchDirectory(std::string_view name) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror(("cannot make the scratch folder " + pattern).c_str());
    std::abort();
  }
  return pattern;
}

// A scratch folder removed, with everything in it, when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view name) : path_(MakeScratchDirectory(name)) {}
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
