// What the redraw queue costs per area as more areas wait at once: many areas queued during
// one flush (a list repainting every row) against a few, per area. A cost that does not grow
// with the queue gives a ratio (x_baseline) near 1. Composition itself is left out: the queue
// serves no host, so each area is only queued, checked against those waiting and taken.

#include <benchmark/benchmark.h>

#include "bench/support/thread_time.h"
#include "directui/core/element/redraw_queue.h"
#include "directui/core/host/host_record.h"

namespace directui::bench {
namespace {

constexpr int kFewAreas = 256;
constexpr int kBaselineRuns = 200;

// Queues `areas` distinct areas while a flush runs, half at the front, half at the back, and
// offers each once more, then takes them all.
void QueueAndFlush(int areas) {
  RedrawQueueRecord record;
  RedrawQueue queue(record);
  record.busy = 1;
  for (int i = 0; i < areas; ++i) {
    const RectF area = MakeRectF(i % 400, i / 400, 30, 20);
    queue.Add(area, i % 2 == 0 ? kRedrawAppend : kRedrawFirst);
    queue.Add(area, kRedrawAppend);
  }
  record.busy = 0;
  queue.Flush();
  benchmark::DoNotOptimize(record.pending.size());
}

void BM_ManyAreasPerArea(benchmark::State& state) {
  const int many = static_cast<int>(state.range(0));
  const int batches = many / kFewAreas;
  // The baseline takes as many areas in small queues as one run takes in one large queue.
  bench_support::RunAgainst(
      state,
      [&] {
        for (int i = 0; i < batches; ++i) QueueAndFlush(kFewAreas);
      },
      [&] { QueueAndFlush(many); }, kBaselineRuns / batches + 1);
}
BENCHMARK(BM_ManyAreasPerArea)->Arg(4096)->Arg(32768);

}  // namespace
}  // namespace directui::bench

BENCHMARK_MAIN();
