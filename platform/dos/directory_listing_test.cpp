#include "platform/dos/directory_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace {

// Every name exactly once, whichever way the directory is listed: a large
// directory on ext4 is listed in slices on several threads, whose bounds
// must neither drop nor repeat a name; a size known from a status call (or
// one the directory has outgrown since) only sizes the buffer.
TEST(DirectoryListing, EveryNameOnceInDirectoriesSmallAndLarge) {
  ScratchDir dir("zarn-listing");
  for (int files : {0, 3, 40000}) {
    std::string path = dir.path().string() + "/d" + std::to_string(files);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    for (int i = 0; i < files; ++i) {
      char name[32];
      snprintf(name, sizeof name, "/n%d.t", i);
      int fd = open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    for (int64_t knownSize : {int64_t{-1}, int64_t{st.st_size}, int64_t{0}}) {
      SCOPED_TRACE(knownSize);
      std::mutex lock;
      std::map<std::string, int> seen;
      std::set<std::thread::id> threads;
      auto take = [&](const dirent64* const* entries, size_t count) {
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
        for (size_t i = 0; i < count; ++i)
          ++seen[entries[i]->d_name];
        return true;
      };
      ASSERT_TRUE(ListHostDirectory(path, take, knownSize));
      ASSERT_EQ(seen.size(), static_cast<size_t>(files));
      for (int i = 0; i < files; ++i)
        ASSERT_EQ(seen["n" + std::to_string(i) + ".t"], 1) << i;
      if (knownSize < 0)
        RecordProperty("threads" + std::to_string(files), static_cast<int>(threads.size()));
    }
  }
}

TEST(DirectoryListing, ARefusedBatchOrAMissingDirectoryEndsTheListing) {
  ScratchDir dir("zarn-listing");
  std::string path = dir.path().string() + "/d";
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  close(open((path + "/a").c_str(), O_CREAT | O_WRONLY, 0644));
  EXPECT_FALSE(ListHostDirectory(path, [](const dirent64* const*, size_t) { return false; }));
  EXPECT_EQ(errno, 0);
  EXPECT_FALSE(
      ListHostDirectory(path + "/none", [](const dirent64* const*, size_t) { return true; }));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
