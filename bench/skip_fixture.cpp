// The benchmark tests' fixture for the report of the Google Benchmark
// programs (ratio_reporter.h): one benchmark that runs and one that ends
// with SkipWithError, as a benchmark does when it cannot measure.
#include "ratio_reporter.h"

namespace {

void BM_Runs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

void BM_Skips(benchmark::State& state) {
  state.SkipWithError("nothing to measure");
  for (auto _ : state) {
  }
}

BENCHMARK(BM_Runs);
BENCHMARK(BM_Skips);

}  // namespace

int main(int argc, char** argv) {
  bench::initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return bench::goalsExitCode();
}
