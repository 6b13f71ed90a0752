// One pass of the navigation screen, headless: take the listing buffer, read
// the directory, draw both panes and the KEY box, act on the first key (Down),
// then leave with Tab. Directories of 20, 5,000 and 100,000 files on a
// temporary drive; the listing keeps the first 4,784 files of the larger ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/screen/text_windows.h"
#include "library/support/heap.h"
#include "navigator/config_block.h"
#include "navigator/main_loop.h"
#include "navigator/navigation_screen.h"
#include "navigator/navigator_state.h"
#include "platform/console/console.h"
#include "platform/console/speaker.h"
#include "platform/dos/drives.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

fs::path benchRoot;

void startSession() {
  benchRoot = MakeScratchDirectory("zarn-pass-bench");
  setenv("ZARN_DRIVES", ("C=" + benchRoot.string()).c_str(), 1);
  unsetenv("ZARN_SESSION_FD");
  fs::current_path(benchRoot);
  ConsoleStart({.mode = ConsoleMode::kColour, .headless = true});
  SpeakerUseVirtualClock(true);
  DosSessionOptions options;
  options.imageData = &shippedConfig;
  options.imageDataBytes = sizeof shippedConfig;
  options.imageParagraphs = (sizeof shippedConfig + 15) / 16 + kExtraParagraphs;
  DosSessionStart(options);
  HeapInit(kHeapBytes);
  InitVideo();
  startNavigatorState();
  std::atexit([] {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(benchRoot);
  });
}

// C:\F<n>\ holding n files; made once.
std::string directoryOf(int files) {
  std::string name = "f" + std::to_string(files);
  fs::path dir = benchRoot / name;
  if (!fs::exists(dir)) {
    fs::create_directory(dir);
    for (int i = 0; i < files; ++i) {
      char file[16];
      std::snprintf(file, sizeof file, "f%06d.txt", i);
      std::ofstream(dir / file) << "x";
    }
  }
  return "C:\\" + name;
}

void OneNavigationPass(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  DosChangeDirectory(directoryOf(files));
  // The larger listings are cut, which a message box reports first.
  const bool cut = files > kListingEntries - kFirstFileIndex;
  for (auto _ : state) {
    navigator.currentDrive = 'C';
    fillDriveSelections();
    ListSet(navigator.driveSelections, 3, "");
    if (cut)
      HeadlessPushText(" ");
    HeadlessPushKeys({{0, 0x50}, {9, 0x0F}});  // Down, Tab
    runNavigationScreen();
  }
  state.SetLabel(std::to_string(files) + " files");
}

// One pass given a burst of 50 keys and Tab: keys without an action (each
// beeps) against Down and Up in the files pane (each moves the highlight),
// on the real clock, so that a beep that waited out its tone would show.
// Reports the time of the beeping burst over the moving one.
void BeepingKeyBurst(benchmark::State& state) {
  DosChangeDirectory(directoryOf(20));
  SpeakerUseVirtualClock(false);
  using Clock = std::chrono::steady_clock;
  Clock::duration beeping{}, moving{};
  auto burst = [](const std::vector<BiosKey>& keys) {
    navigator.currentDrive = 'C';
    fillDriveSelections();
    ListSet(navigator.driveSelections, 3, "");
    HeadlessPushKeys(keys);
    HeadlessPushKeys({{9, 0x0F}});
    Clock::time_point start = Clock::now();
    runNavigationScreen();
    return Clock::now() - start;
  };
  std::vector<BiosKey> unbound(50, {'1', 0x02});
  std::vector<BiosKey> movements = {{0, 0x4D}};  // Right, into the files
  for (int i = 0; i < 49; ++i)
    movements.push_back(i % 2 == 0 ? BiosKey{0, 0x50} : BiosKey{0, 0x48});
  for (auto _ : state) {
    beeping += burst(unbound);
    moving += burst(movements);
  }
  SpeakerUseVirtualClock(true);
  state.counters["beeping/moving"] =
      std::chrono::duration<double>(beeping) / std::chrono::duration<double>(moving);
}

}  // namespace

BENCHMARK(BeepingKeyBurst)->Unit(benchmark::kMillisecond);
BENCHMARK(OneNavigationPass)->Arg(20)->Arg(5000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  startSession();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
