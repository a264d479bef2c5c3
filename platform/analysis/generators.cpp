// Wave and noise generators, run chunk by chunk: the phase a chunk ends
// with is where the next one starts.
#include <cmath>
#include <cstdint>
#include <mutex>
#include <random>

#include "analysis/analysis.h"

namespace analysis {

namespace {

constexpr double kPi = 3.14159265358979323846;

double fraction(double v) { return v - std::floor(v); }

// out[i] = amplitude * shape(u_i), u_i the position in its cycle (0 .. 1) of
// sample i, phase / 360 + frequency * i; the phase of sample n goes back
// into *phase, in 0 .. 360 degrees.  Whole cycles are dropped from the
// product before the phase is added, so that a long record keeps its
// precision.
template <typename Shape>
int generate(std::span<double> out, double amplitude, double frequency, double* phase, Shape shape) {
  if (!phase || !std::isfinite(amplitude) || !std::isfinite(frequency) || !std::isfinite(*phase))
    return ANALYSIS_ERR_ARGUMENT;
  const double start = fraction(*phase / 360.0);
  const std::size_t n = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double u = fraction(start + fraction(frequency * static_cast<double>(i)));
    out[i] = amplitude * shape(u);
  }
  double next = 360.0 * fraction(start + fraction(frequency * static_cast<double>(n)));
  if (next >= 360.0) next = 0.0;
  *phase = next;
  return ANALYSIS_OK;
}

// The one generator of the noise sequences that continue from call to call.
struct NoiseState {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

NoiseState& noiseState() {
  static NoiseState state;
  return state;
}

}  // namespace

int SineWave(std::span<double> out, double amplitude, double frequency, double* phase) {
  return generate(out, amplitude, frequency, phase, [](double u) { return std::sin(2.0 * kPi * u); });
}

int SquareWave(std::span<double> out, double amplitude, double frequency, double* phase, double dutyPercent) {
  if (!(dutyPercent >= 0 && dutyPercent <= 100)) return ANALYSIS_ERR_ARGUMENT;
  const double duty = dutyPercent / 100.0;
  return generate(out, amplitude, frequency, phase, [duty](double u) { return u < duty ? 1.0 : -1.0; });
}

int TriangleWave(std::span<double> out, double amplitude, double frequency, double* phase) {
  return generate(out, amplitude, frequency, phase, [](double u) {
    if (u < 0.25) return 4.0 * u;
    if (u < 0.75) return 2.0 - 4.0 * u;
    return 4.0 * u - 4.0;
  });
}

int WhiteNoise(std::span<double> out, double amplitude, int seed) {
  if (!std::isfinite(amplitude)) return ANALYSIS_ERR_ARGUMENT;
  NoiseState& state = noiseState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (seed >= 0) state.engine.seed(static_cast<std::uint64_t>(seed));
  // 53 random bits to a double in 0 .. 1, then to -amplitude .. +amplitude.
  for (double& v : out) {
    const double u = static_cast<double>(state.engine() >> 11) * 0x1.0p-53;
    v = amplitude * (2.0 * u - 1.0);
  }
  return ANALYSIS_OK;
}

}  // namespace analysis
