// A complete DOS listing (find first, then find next until error 18) of a
// host directory of 100,000 files, against `ls -lU` of the same directory in
// the same run. Both are timed in wall-clock time; the listing reads the
// directory afresh every time (its cache forgotten), as a first visit does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos/directory_table.h"
#include "platform/dos/find.h"
#include "platform/dos/session.h"

extern char** environ;

namespace {

constexpr int kFiles = 100000;
std::string directory;

int ListDos() {
  DosFindRecord record{};
  int count = 0;
  for (DosError e = DosFindFirst("C:\\*.*", 0x37, &record); e == kDosOk; e = DosFindNext(&record))
    ++count;
  return count;
}

void BM_FindListing(benchmark::State& state) {
  for (auto _ : state) {
    DosForgetAllDirectories();
    benchmark::DoNotOptimize(ListDos());
  }
  state.counters["entries"] = ListDos();
}
BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindListingCached(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ListDos());
}
BENCHMARK(BM_FindListingCached)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsLU(benchmark::State& state) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"ls", "-lU", directory.c_str(), nullptr};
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
}
BENCHMARK(BM_LsLU)->Unit(benchmark::kMillisecond)->UseRealTime();

void MakeDirectory() {
  char pattern[] = "/tmp/zarn-find-bench-XXXXXX";
  directory = mkdtemp(pattern);
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    // Long names, all of one alias stem: the most work for the aliases.
    snprintf(name, sizeof name, "%s/listing entry %06d.text", directory.c_str(), i);
    int fd = open(name, O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
      close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeDirectory();
  setenv("ZARN_DRIVES", ("C=" + directory).c_str(), 1);
  unsetenv("ZARN_SESSION_FD");
  std::filesystem::current_path(directory);
  DosSessionStart({});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DosSessionShutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(directory);
  return 0;
}
