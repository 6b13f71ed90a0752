// What presenting costs: bytes sent to the terminal and time per frame, for a
// change of the whole screen and for a change of two cells. The terminal is
// an xterm of 80 x 25 whose output goes into a temporary file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console/presenter.h"
#include "platform/console/video_memory.h"

namespace {

struct Terminal {
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  Terminal() {
    BiosSetVideoMode(3);
    PresenterOpen(out, in, "xterm-256color", ConsoleMode::kColour, kScreenRows, kScreenColumns);
    PresenterShow();
  }
  ~Terminal() {
    PresenterClose();
    std::fclose(out);
    std::fclose(in);
  }
  off_t Sent() { return lseek(fileno(out), 0, SEEK_END); }
};

void FillScreen(uint8_t character, uint8_t attr) {
  uint8_t* cells = VideoMemory();
  for (int i = 0; i < kVideoBytes; i += 2) {
    cells[i] = static_cast<uint8_t>(character + (i / 2) % 7);
    cells[i + 1] = attr;
  }
}

void WholeScreenChange(benchmark::State& state) {
  Terminal terminal;
  off_t before = terminal.Sent();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    FillScreen(flip ? 0xB0 : 'a', flip ? 0x1E : 0x70);
    PresenterShow();
  }
  state.counters["bytes_per_frame"] =
      static_cast<double>(terminal.Sent() - before) / static_cast<double>(state.iterations());
}

void TwoCellChange(benchmark::State& state) {
  Terminal terminal;
  FillScreen('a', 0x07);
  PresenterShow();
  off_t before = terminal.Sent();
  uint8_t* cells = VideoMemory();
  int n = 0;
  for (auto _ : state) {
    int cell = (n++ * 37) % (kScreenColumns * kScreenRows - 1);
    cells[cell * 2] ^= 0x80;
    cells[cell * 2 + 3] ^= 0x0F;
    PresenterShow();
  }
  state.counters["bytes_per_frame"] =
      static_cast<double>(terminal.Sent() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(WholeScreenChange);
BENCHMARK(TwoCellChange);

}  // namespace

BENCHMARK_MAIN();
