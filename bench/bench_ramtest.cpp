// The memory test over a large range with every type, through the simulated
// module driver, against a bare loop that writes, reads and compares the
// same words through the same driver calls. The ratio shows what the test's
// own work costs (generating the data, the bar, the stop and box polls);
// the goal is at most 2, the median of five interleaved pairs (paired.h).
// The benchmark library's runs of each (BM_RamTest, BM_BareLoop) run only
// when asked for with --benchmark_filter.
//
// The panel's largest range (4194303 K words) with all eighteen types moves
// some 150 GB through memory and needs 8 GiB of simulated memory, which is
// minutes rather than seconds; the run uses kRangeK instead, with the
// options panel's default block size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data.h"
#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "paired.h"
#include "ratio_reporter.h"
#include "util/clock.h"
#include "sim/stand.h"
#include "testRAM.h"
#include "ui/headless.h"
#include "vux.h"

namespace {

constexpr std::uint32_t kK = 1024;
constexpr std::uint32_t kRangeK = 64 * 1024;  // 64 M words, 128 MiB
constexpr std::uint32_t kBlockK = 10240;      // the default block size
constexpr std::uint32_t kRange = kRangeK * kK;
constexpr std::uint32_t kBlock = kBlockK * kK;

ViSession session = VI_NULL;
// One block of each type's data as the test writes it (every block starts
// its pattern afresh, so one block serves them all).
std::vector<std::vector<ViUInt16>> typeData;

void setUp() {
  static ui::headless::Operator op;
  LoadPanels();
  sim::installStand(sim::defaultStand());
  ViSession carrier = VI_NULL;
  nestdrv_init("VXI0::1::INSTR", 1, 1, &carrier);
  kivodrv_init("VXI0::1::INSTR", 1, 1, &session);
  kivodrv_connect(session, carrier, 2, 1, 1);
  StopFlag = 0;
  typeData.assign(kRamTypes + 1, {});
  for (int type = 1; type <= kRamTypes; ++type) {
    std::string report;
    RamTest(session, report, std::int16_t(type), 0, kBlock, kBlock, 0, 1);
    typeData[std::size_t(type)].resize(kBlock);
    kivodrv_readCode(session, 1, 0, kBlock, typeData[std::size_t(type)].data());
  }
  sim::stand().clearLog();
}

// One RamTest over the range; its seconds, -1 when it failed.
double ramTestOnce() {
  std::string report;
  const double t0 = util::timer();
  const std::int32_t result = RamTest(session, report, 0, 0, kRange, kBlock, 0, 1);
  const double t = util::timer() - t0;
  sim::stand().clearLog();
  return result == 0 ? t : -1;
}

// The bare loop over the range; its seconds, -1 on a mismatch.
double bareLoopOnce() {
  static std::vector<ViUInt16> readBack(kBlock);
  bool same = true;
  const double t0 = util::timer();
  for (int type = 1; type <= kRamTypes; ++type) {
    const std::vector<ViUInt16>& words = typeData[std::size_t(type)];
    for (std::uint64_t at = 0; at < kRange; at += kBlock) {
      const auto n = ViUInt32(std::min<std::uint64_t>(kBlock, kRange - at));
      kivodrv_writeCode(session, 1, ViUInt32(at), n, words.data());
      kivodrv_readCode(session, 1, ViUInt32(at), n, readBack.data());
      same = same && std::equal(words.begin(), words.begin() + n, readBack.begin());
    }
  }
  const double t = util::timer() - t0;
  sim::stand().clearLog();
  return same ? t : -1;
}

void BM_RamTest(benchmark::State& state) {
  for (auto _ : state) {
    if (ramTestOnce() < 0) state.SkipWithError("RamTest failed");
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kRange) * kRamTypes * 2);
}

void BM_BareLoop(benchmark::State& state) {
  for (auto _ : state)
    if (bareLoopOnce() < 0) state.SkipWithError("mismatch in the bare loop");
  state.SetBytesProcessed(state.iterations() * std::int64_t(kRange) * kRamTypes * 2);
}

BENCHMARK(BM_RamTest)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(3);


}  // namespace

int main(int argc, char** argv) {
  // Google Benchmark's runs of BM_RamTest and BM_BareLoop come only when
  // one of its flags is given; --benchmark_filter also selects the goal's
  // line, "RamTest / bare loop".
  const bool flagged = argc > 1;
  bench::initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setUp();
  const std::string filter = bench::selectedFilter({"BM_RamTest/iterations:3", "BM_BareLoop/iterations:3"});
  const bool goalLine = bench::timed("RamTest / bare loop");
  // A note on what is timed, on standard error: standard output may carry
  // a CSV or JSON report.
  if (!bench::listingOnly() && (goalLine || (flagged && !filter.empty())))
    std::fprintf(stderr, "range %u K words, block %u K words, all %d types\n", kRangeK, kBlockK, kRamTypes);
  if (flagged && !filter.empty()) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, filter);
  }
  if (goalLine) {
    const bench::Paired p = bench::interleaved(bench::kLeastPairs, ramTestOnce, bareLoopOnce);
    bench::ratioLine("RamTest / bare loop", p.ok ? p.ratio : -1, 2);
    bench::note("  (medians: RamTest %.3f s, the bare loop %.3f s)\n", p.path, p.reference);
  }
  return bench::goalsExitCode();
}
