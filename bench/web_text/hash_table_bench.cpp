// Set and Get of one million text keys: HashTable against std::unordered_map<std::string, int>.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "web/cpu_flags.h"
#include "web/hash_table.h"

namespace {

// Each benchmark pass works through all one million keys, which is why every benchmark reports
// iterations times kKeys as items processed.
constexpr int kKeys = 1000000;

// Builds the keys once, on the first call, and outside every timed loop. Key i is "keyword-"
// followed by i * 7919, so i = 3 gives "keyword-23757". The product is widened to 64 bits because
// 999999 * 7919 is about 7.9e9, beyond the range of int.
const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> made;
    made.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i)
      made.push_back("keyword-" + std::to_string(static_cast<std::int64_t>(i) * 7919));
    return made;
  }();
  return keys;
}

// Sets web::CpuHasSse2 and web::CpuHasAvx2 from this processor. SSE2 is taken as present, and AVX2
// is asked of the processor through the compiler builtin. Each HashTable benchmark calls it before
// building a table.
void UseProcessorFlags() {
  web::CpuHasSse2 = true;
  web::CpuHasAvx2 = __builtin_cpu_supports("avx2");
}

void BM_HashTableSet(benchmark::State& state) {
  UseProcessorFlags();
  const auto& keys = Keys();
  for (auto _ : state) {
    // A new table in every pass, so each timed pass inserts a million keys into an empty
    // text-keyed table.
    web::HashTable table;
    table.Init({.keyType = web::HashTable::kTypeText});
    for (int i = 0; i < kKeys; ++i) table.Set(keys[i], i);
    benchmark::DoNotOptimize(table.Count());
    // Release runs with timing paused so only the inserts are measured; BM_HashTableRelease
    // measures it on its own.
    state.PauseTiming();
    table.Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_UnorderedMapSet(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
    benchmark::DoNotOptimize(map.size());
    state.PauseTiming();
    // Assigning an empty map frees its nodes outside the timing, matching Release on the HashTable
    // side.
    map = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_HashTableGet(benchmark::State& state) {
  UseProcessorFlags();
  const auto& keys = Keys();
  // The table is filled once, before the loop, so only the lookups are timed.
  web::HashTable table;
  table.Init({.keyType = web::HashTable::kTypeText});
  for (int i = 0; i < kKeys; ++i) table.Set(keys[i], i);
  for (auto _ : state) {
    std::int64_t sum = 0;
    bool found = false;
    // Each stored value is i, read back as the int32 alternative. The sum reaches 499999500000,
    // which is why it is 64-bit.
    for (int i = 0; i < kKeys; ++i) sum += std::get<std::int32_t>(table.Get(keys[i], found));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_UnorderedMapGet(benchmark::State& state) {
  const auto& keys = Keys();
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < kKeys; ++i) {
      const auto it = map.find(keys[i]);
      // Every key is present, so each lookup adds its i, the same work as the HashTable loop.
      sum += it != map.end() ? it->second : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_HashTableRelease(benchmark::State& state) {
  UseProcessorFlags();
  const auto& keys = Keys();
  // Only the release is timed; the filling of each table is paused.
  for (auto _ : state) {
    state.PauseTiming();
    web::HashTable table;
    table.Init({.keyType = web::HashTable::kTypeText});
    for (int i = 0; i < kKeys; ++i) table.Set(keys[i], i);
    state.ResumeTiming();
    table.Release();
  }
}

void BM_UnorderedMapRelease(benchmark::State& state) {
  const auto& keys = Keys();
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
    state.ResumeTiming();
    map = {};
  }
}

}  // namespace

BENCHMARK(BM_HashTableSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashTableGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapGet)->Unit(benchmark::kMillisecond);
// A fixed five iterations: the benchmark library picks iteration counts from timed time only, so
// the long paused fill would otherwise repeat many times.
BENCHMARK(BM_HashTableRelease)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnorderedMapRelease)->Unit(benchmark::kMillisecond)->Iterations(5);
