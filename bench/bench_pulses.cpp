// The pulse finder against a bare sweep of the same record.
//
// A record of 32,505,855 samples (one less than the analysis limit) holding
// 10,000 pulses, positive and negative in turn, each 1,200 samples wide at
// the top with linear edges of 40 samples and a small overshoot, on a
// baseline with a little noise.  zul_AnalysPulse with polarity 2 (both
// passes, the merge), the start trace on and an abort flag with an empty
// yield, as the pulse window runs it; against a loop over the same array
// that classes every sample once against the three levels 10, 50 and 90 %
// of the amplitude.  The median of five interleaved pairs (paired.h), so
// that the goal holds on a busy machine.  The goal: at most 10.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "flags.h"
#include "paired.h"
#include "zul_analys.h"

namespace {

constexpr int kSamples = 32505855;
constexpr int kPulses = 10000;
constexpr int kPeriod = kSamples / kPulses;  // 3,250
constexpr int kEdge = 40;
constexpr int kTop = 1200;
constexpr double kHeight = 1.0;
constexpr double kAmplitude = 0.5;  // the operator's threshold

std::vector<double> makeRecord() {
  std::vector<double> d(kSamples);
  std::uint32_t lcg = 12345;
  for (int i = 0; i < kSamples; ++i) {
    lcg = lcg * 1664525u + 1013904223u;
    const double noise = (double(lcg >> 8) / double(1u << 24) - 0.5) * 0.01;
    const int k = i / kPeriod;
    const int j = i % kPeriod - 200;
    double v = 0;
    if (k < kPulses && j >= 0) {
      if (j < kEdge)
        v = kHeight * (j + 0.5) / kEdge;
      else if (j < kEdge + kTop)
        v = kHeight * (1.0 + 0.1 * (j < kEdge + 20 ? 1.0 - double(j - kEdge) / 20 : 0.0));
      else if (j < 2 * kEdge + kTop)
        v = kHeight * (2 * kEdge + kTop - j - 0.5) / kEdge;
      if (k % 2) v = -v;
    }
    d[i] = v + noise;
  }
  return d;
}

template <class F>
double secondsOf(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Cases cases(argc, argv, {"pulses"});
  if (const auto rc = cases.done()) return *rc;
  const std::vector<double> data = makeRecord();
  std::vector<PulseRec> records(kPulses + 1);
  std::atomic<std::int16_t> stop{0};
  const std::function<void()> yield = [] {};

  int found = 0;
  const auto finder = [&] {
    return secondsOf([&] {
      found = zul_AnalysPulse(2, data.data(), kSamples, 1e-9, 0.0, 10e-9, 0.0, kAmplitude, records.data(),
                              int(records.size()), 1, &stop, yield);
    });
  };

  std::int64_t classes[4] = {};
  const double l10 = 0.1 * kAmplitude, l50 = 0.5 * kAmplitude, l90 = 0.9 * kAmplitude;
  const auto bare = [&] {
    return secondsOf([&] {
      std::int64_t c[4] = {};
      const double* p = data.data();
      for (int i = 0; i < kSamples; ++i) {
        const double x = p[i];
        ++c[x <= l10 ? 0 : x <= l50 ? 1 : x <= l90 ? 2 : 3];
      }
      std::copy(std::begin(c), std::end(c), classes);
    });
  };
  const bench::Paired p = bench::interleaved(bench::kLeastPairs, finder, bare);

  std::printf("pulses found: %d of %d\n", found, kPulses);
  std::printf("samples above 90 %%: %lld\n", static_cast<long long>(classes[3]));
  std::printf("zul_AnalysPulse polarity 2: %.4f s (median)\n", p.path);
  std::printf("bare three-level sweep:     %.4f s (median)\n", p.reference);
  const bool met = bench::ratioLine("pulse finder / bare three-level sweep", p.ok ? p.ratio : -1, 10);
  std::printf("ratio pulses_sweep %.2f\n", p.ratio);
  return found == kPulses && met ? 0 : 1;
}
