// What ZARNINIT's drawing costs: the graphic title drawn whole on the frame
// buffer with the text cells made from it (as every drawing call shows the
// frame), on the CGA and the Hercules adapter, and the picture frame encoded
// for the child terminal the title runs in. A headless console, so nothing
// is presented.
#include <benchmark/benchmark.h>

#include "platform/console/console.h"
#include "platform/console/picture.h"
#include "platform/graphics/graph_picture.h"
#include "platform/graphics/graphics.h"
#include "title/graphic_title.h"
#include "title/title.h"

namespace {

const std::vector<std::string> kArguments = {"1.0", "1988"};

struct Graphics {
  explicit Graphics(GraphAdapter adapter) {
    ConsoleStart({.mode = ConsoleMode::kColour, .headless = true});
    GraphSetAdapter(adapter);
    prepareTitle(kArguments);
    GraphStart(title.driver, title.mode, "");
  }
  ~Graphics() {
    GraphStop();
    GraphSetAdapter(GraphAdapter::kAuto);
    ConsoleStop();
  }
};

void DrawTitle(benchmark::State& state, GraphAdapter adapter) {
  Graphics graphics(adapter);
  for (auto _ : state) {
    drawGraphicTitle(kArguments[0], kArguments[1]);
  }
}

void EncodeTitleFrame(benchmark::State& state, GraphAdapter adapter) {
  Graphics graphics(adapter);
  drawGraphicTitle(kArguments[0], kArguments[1]);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string encoded = EncodePictureFrame(GraphPictureFrame());
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(DrawTitle, cga, GraphAdapter::kCga)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawTitle, hercules, GraphAdapter::kHercules)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeTitleFrame, cga, GraphAdapter::kCga)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeTitleFrame, hercules, GraphAdapter::kHercules)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
