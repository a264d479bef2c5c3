// Conversion of a record of codes through the library loaded by name, against
// the same formula written inline: the ratio shows the cost of the call.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using MeasVal = double (*)(double, double, double);

// Resolves the pointer once, on first use, in a static lambda; RTLD_NOW binds every symbol at load
// time, and a failed load prints dlerror and aborts. The handle is kept open, so the pointer stays
// valid.
MeasVal loadMeasVal() {
  static MeasVal fn = [] {
    const std::string path = std::string(KIVO_BIN_DIR) + "/libkivodrv_math.so";
    void* h = dlopen(path.c_str(), RTLD_NOW);
    if (!h) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::abort();
    }
    return reinterpret_cast<MeasVal>(dlsym(h, "kivodrvMath_measVal"));
  }();
  return fn;
}

std::vector<double> codes(std::size_t n) {
  std::vector<double> v(n);
  // Codes cycle through 0 to 4095, so i = 5000 gives 904.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i % 4096);
  return v;
}

void BM_LibraryCall(benchmark::State& state) {
  const MeasVal fn = loadMeasVal();
  const auto in = codes(static_cast<std::size_t>(state.range(0)));
  std::vector<double> out(in.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = fn(in[i], 10.0, 0.25);
    // Passing the buffer to DoNotOptimize keeps the loop's stores from being removed as dead.
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InlineFormula(benchmark::State& state) {
  const auto in = codes(static_cast<std::size_t>(state.range(0)));
  std::vector<double> out(in.size());
  for (auto _ : state) {
    // Same arguments as the library call: code 2048 gives 0.25, and code 0 gives -9.75.
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = (in[i] / 2048.0 - 1.0) * 10.0 + 0.25;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both runs use 65,536 codes, so each code value appears 16 times.
BENCHMARK(BM_LibraryCall)->Arg(1 << 16);
BENCHMARK(BM_InlineFormula)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
