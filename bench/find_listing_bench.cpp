// A complete DOS listing (find first, then find next until error 18) of a
// host directory of 100,000 files, against `ls -lU` of the same directory in
// the same run. Two directories: long names of one alias stem listed with
// every attribute (the most work for the aliases), and 8.3 names listed with
// the directory bit as the navigator lists a directory. Timed in wall-clock
// time; the fresh listing reads the directory afresh every time (its cache
// forgotten), as a first visit does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos/directory_table.h"
#include "platform/dos/find.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

namespace {

constexpr int kFiles = 100000;

struct Listing {
  const char* label;
  const char* subdirectory;
  const char* nameFormat;
  const char* pattern;
  uint8_t mask;
  std::string directory;
};
Listing listings[] = {
    {"long names", "long", "listing entry %06d.text", "C:\\LONG\\*.*", 0x37, {}},
    {"8.3 names", "short", "f%06d.txt", "C:\\SHORT\\*.*", 0x10, {}},
};
std::string root;

int ListDos(const Listing& listing) {
  DosFindRecord record{};
  int count = 0;
  for (DosError e = DosFindFirst(listing.pattern, listing.mask, &record); e == kDosOk;
       e = DosFindNext(&record))
    ++count;
  return count;
}

void BM_FindListing(benchmark::State& state) {
  const Listing& listing = listings[state.range(0)];
  for (auto _ : state) {
    DosForgetAllDirectories();
    benchmark::DoNotOptimize(ListDos(listing));
  }
  state.counters["entries"] = ListDos(listing);
  state.SetLabel(listing.label);
}
BENCHMARK(BM_FindListing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindListingCached(benchmark::State& state) {
  const Listing& listing = listings[state.range(0)];
  for (auto _ : state)
    benchmark::DoNotOptimize(ListDos(listing));
  state.SetLabel(listing.label);
}
BENCHMARK(BM_FindListingCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsLU(benchmark::State& state) {
  const Listing& listing = listings[state.range(0)];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"ls", "-lU", listing.directory.c_str(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start ls");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetLabel(listing.label);
}
BENCHMARK(BM_LsLU)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void MakeDirectories() {
  root = MakeScratchDirectory("zarn-find-bench");
  for (Listing& listing : listings) {
    listing.directory = root + "/" + listing.subdirectory;
    mkdir(listing.directory.c_str(), 0755);
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      snprintf(name, sizeof name, listing.nameFormat, i);
      int fd = open((listing.directory + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0)
        close(fd);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeDirectories();
  setenv("ZARN_DRIVES", ("C=" + root).c_str(), 1);
  unsetenv("ZARN_SESSION_FD");
  std::filesystem::current_path(root);
  DosSessionStart({});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DosSessionShutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(root);
  return 0;
}
