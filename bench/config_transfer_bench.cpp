// readConfigBlock on a copy of the built ZARN.EXE, on a temporary drive C:.
// In a program file of megabytes the navigator's data lies far from the end
// (debug information follows it), so the backward search covers most of the
// file. Beside it, the same search done with one seek and one 11-byte read
// per position, which is what the windowed search replaces.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/config/config_block_layout.h"
#include "library/config/config_transfer.h"
#include "platform/dos/files.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kMarker = "<<<INST>>>";
uint8_t block[kConfigTransferBytes];

int32_t searchPositionByPosition() {
  DosHandle h = 0;
  if (DosOpenFile("ZARN.EXE", DosOpenMode::kReadWrite, &h) != kDosOk)
    return -1;
  uint32_t size = 0;
  DosSeekFile(h, 0, DosSeekOrigin::kEnd, &size);
  int32_t found = 0;
  for (int64_t p = static_cast<int64_t>(size) - 11; p >= 0 && found == 0; --p) {
    uint32_t at = 0;
    uint8_t bytes[11];
    uint16_t done = 0;
    DosSeekFile(h, static_cast<int32_t>(p), DosSeekOrigin::kStart, &at);
    DosReadFile(h, bytes, 11, &done);
    if (done == 11 && bytes[0] == 10 && std::memcmp(bytes + 1, kMarker.data(), 10) == 0)
      found = static_cast<int32_t>(p + 11);
  }
  DosCloseFile(h);
  return found;
}

void BM_ReadConfigBlock(benchmark::State& state) {
  int32_t offset = 0;
  for (auto _ : state) {
    if (readConfigBlock("ZARN.EXE", kMarker, block, kConfigTransferBytes, offset) != kDosOk)
      state.SkipWithError("readConfigBlock failed");
    benchmark::DoNotOptimize(offset);
  }
  uint32_t size = static_cast<uint32_t>(fs::file_size("zarn.exe"));
  state.counters["file_bytes"] = size;
  state.counters["searched_bytes"] = size - (offset - 11);
}
BENCHMARK(BM_ReadConfigBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchPositionByPosition(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(searchPositionByPosition());
}
BENCHMARK(BM_SearchPositionByPosition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  fs::path drive = MakeScratchDirectory("zarn-config-bench");
  fs::copy_file(fs::path(ZARN_DIST_DIR) / "ZARN.EXE", drive / "zarn.exe");
  setenv("ZARN_DRIVES", ("C=" + drive.string()).c_str(), 1);
  unsetenv("ZARN_SESSION_FD");
  fs::current_path(drive);
  DosSessionStart(DosSessionOptions{});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DosSessionShutdown();
  fs::current_path("/");
  fs::remove_all(drive);
  return 0;
}
