// Starting a child that execs at once, from a parent holding a navigator's
// worth of memory (the pages a listing of a million files touches): through
// StartChildProcess, which lends the child the parent's memory until its
// exec, against fork, which copies the parent's page tables for it. Each
// round starts /bin/true and waits for it; the ratio of the two is printed
// at the end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/console/child_process_posix.h"

namespace {

[[noreturn]] void ExecTrue(void*) {
  char program[] = "/bin/true";
  char* argv[] = {program, nullptr};
  execv(program, argv);
  _exit(127);
}

std::vector<char>& ParentMemory(size_t megabytes) {
  static std::vector<char> memory;
  memory = std::vector<char>(megabytes << 20, 1);
  return memory;
}

void Wait(benchmark::State& state, pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    state.SkipWithError("the child did not run /bin/true");
  }
}

void StartChild(benchmark::State& state) {
  benchmark::DoNotOptimize(ParentMemory(static_cast<size_t>(state.range(0))).data());
  for (auto _ : state) {
    Wait(state, StartChildProcess(ExecTrue, nullptr));
  }
}

void Fork(benchmark::State& state) {
  benchmark::DoNotOptimize(ParentMemory(static_cast<size_t>(state.range(0))).data());
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      ExecTrue(nullptr);
    }
    Wait(state, pid);
  }
}

BENCHMARK(StartChild)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fork)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per round by name ("StartChild/64") to print the
// ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0)
        perRound_[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const char* megabytes : {"4", "64"}) {
      auto start = perRound_.find(std::string("StartChild/") + megabytes);
      auto fork = perRound_.find(std::string("Fork/") + megabytes);
      if (start != perRound_.end() && fork != perRound_.end() && fork->second > 0)
        std::printf("start / fork with %s MB in the parent: %.2fx\n", megabytes,
                    start->second / fork->second);
    }
  }

 private:
  std::map<std::string, double> perRound_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
