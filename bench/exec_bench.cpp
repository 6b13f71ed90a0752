// Load and execute: one `COMMAND.COM /C ver` round trip beside a host
// `sh -c true`, both started through DosExec from the same parent, so the
// difference is what the command processor itself costs (attaching to the
// session, reading its environment, running one line). Output goes to
// /dev/null while the children run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/drives.h"
#include "platform/dos/exec.h"
#include "platform/dos/session.h"

namespace {

std::string DistFile(const char* name) {
  const char* dist = std::getenv("ZARN_DIST");
  return (std::filesystem::path(dist != nullptr ? dist : ZARN_DIST_DIR) / name).string();
}

void RunSilently(benchmark::State& state, const std::string& program, const char* tail) {
  if (program.empty()) {
    state.SkipWithError("program not reachable as a DOS path");
    return;
  }
  int saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  dup2(null, STDOUT_FILENO);
  DosError error = kDosOk;
  for (auto _ : state) {
    error = DosExec(program, tail);
    if (error != kDosOk) {
      break;
    }
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);
  if (error != kDosOk) {
    state.SkipWithError(("DosExec failed with DOS error " + std::to_string(error)).c_str());
  }
}

void CommandProcessorVer(benchmark::State& state) {
  std::string host = DistFile("COMMAND.COM");
  if (!std::filesystem::exists(host)) {
    state.SkipWithError("COMMAND.COM has not been built");
    return;
  }
  RunSilently(state, DosPathOfHost(host), "/C ver");
}

void HostShellTrue(benchmark::State& state) {
  RunSilently(state, DosPathOfHost("/bin/sh"), "-c true");
}

BENCHMARK(CommandProcessorVer)->Unit(benchmark::kMillisecond);
BENCHMARK(HostShellTrue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  DosSessionStart({});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
