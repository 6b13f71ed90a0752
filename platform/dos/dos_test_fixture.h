// A fresh DOS session over real temporary directories mapped as drives, for
// the tests of platform/dos.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

class DosSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCwd_ = std::filesystem::current_path();
    root_ = std::filesystem::canonical(MakeScratchDirectory("zarn-dos"));
  }
  void TearDown() override {
    DosSessionShutdown();
    std::filesystem::current_path(savedCwd_);
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (!it->is_symlink() && it->is_regular_file(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // Boots a session with ZARN_DRIVES = drives (unset when null), started in
  // the host directory `cwd`.
  void Boot(const char* drives, const std::filesystem::path& cwd) {
    DosSessionShutdown();
    if (drives != nullptr)
      setenv("ZARN_DRIVES", drives, 1);
    else
      unsetenv("ZARN_DRIVES");
    std::filesystem::current_path(cwd);
    DosSessionStart({});
  }
  // C: is <root>/c, started at its root.
  void BootOnC() {
    MakeDir("c");
    Boot(("C=" + Host("c")).c_str(), Host("c"));
  }

  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
  }
  void MakeFile(const std::string& relative, const std::string& content = "") const {
    std::ofstream(root_ / relative) << content;
  }

  std::filesystem::path root_;

 private:
  std::filesystem::path savedCwd_;
};
