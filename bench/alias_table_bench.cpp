// What the session's alias table costs on entering a directory of 100,000
// files. Each iteration enters the directory twice, once with the table and
// once named as a fresh session names it (no table), one right after the
// other and in turn first, so both see the same machine; the ratio of the
// times is reported. "listing" enters as the navigator does (find first and
// find next over every entry, which reads each file's status); "reading" is
// the directory read and naming alone, the part the table changes.
// Two directories: long names of one alias stem (every name has a record)
// and 8.3 names (none needs one). "first" enters the directory in a new
// session, so every alias is recorded; "again" enters it once the session
// holds its aliases, so every name is looked up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos/directory_table.h"
#include "platform/dos/find.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kFiles = 100000;

struct Directory {
  const char* label;
  const char* nameFormat;
  const char* pattern;
  std::string path;
};
Directory directories[] = {
    {"long names", "listing entry %06d.text", "C:\\LONG\\*.*", {}},
    {"8.3 names", "f%06d.txt", "C:\\SHORT\\*.*", {}},
};
std::string root;

using Clock = std::chrono::steady_clock;

double Enter(const Directory& directory, bool remember, bool listing) {
  DosForgetAllDirectories();
  DosRememberAliases(remember);
  Clock::time_point start = Clock::now();
  int count = 0;
  if (listing) {
    DosFindRecord record{};
    for (DosError e = DosFindFirst(directory.pattern, 0x37, &record); e == kDosOk;
         e = DosFindNext(&record))
      ++count;
  } else {
    DosError error = kDosOk;
    std::shared_ptr<const DirectoryTable> table = DosReadDirectory(directory.path, &error);
    count = table == nullptr ? 0 : static_cast<int>(table->count);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (count < kFiles)
    fprintf(stderr, "%s: %d entries\n", directory.path.c_str(), count);
  DosRememberAliases(true);
  return seconds;
}

void NewSession() {
  DosSessionShutdown();
  setenv("ZARN_DRIVES", ("C=" + root).c_str(), 1);
  std::filesystem::current_path(root);
  DosSessionStart({});
}

void BM_EnterDirectory(benchmark::State& state) {
  const Directory& directory = directories[state.range(0)];
  bool first = state.range(1) == 0;
  bool listing = state.range(2) == 1;
  NewSession();
  Enter(directory, true, listing);
  double withTable = 0, without = 0;
  bool tableFirst = true;
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      NewSession();
      state.ResumeTiming();
    }
    double t = 0, p = 0;
    if (tableFirst) {
      t = Enter(directory, true, listing);
      p = Enter(directory, false, listing);
    } else {
      p = Enter(directory, false, listing);
      t = Enter(directory, true, listing);
    }
    tableFirst = !tableFirst;
    withTable += t;
    without += p;
    state.SetIterationTime(t);
  }
  state.counters["without_table_ms"] = 1000 * without / static_cast<double>(state.iterations());
  state.counters["ratio"] = withTable / without;
  state.SetLabel(std::string(directory.label) + (listing ? ", listing" : ", reading") +
                 (first ? ", first" : ", again"));
}
BENCHMARK(BM_EnterDirectory)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void MakeDirectories() {
  root = MakeScratchDirectory("zarn-alias-bench");
  for (Directory& directory : directories) {
    directory.path = root + (directory.pattern[3] == 'L' ? "/long" : "/short");
    mkdir(directory.path.c_str(), 0755);
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      snprintf(name, sizeof name, directory.nameFormat, i);
      int fd = open((directory.path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0)
        close(fd);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeDirectories();
  unsetenv("ZARN_SESSION_FD");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DosSessionShutdown();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(root);
  return 0;
}
