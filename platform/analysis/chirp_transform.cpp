#include "chirp_transform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "analysis/analysis.h"
#include "fft_plans.h"

namespace analysis::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The longest convolution: 2^21 points, for records of up to 1,048,576
// (about 96 MiB of arrays at that length).
constexpr std::size_t kLongestConvolution = std::size_t(1) << 21;

std::size_t convolutionLength(std::size_t n) {
  std::size_t l = 1;
  while (l < 2 * n - 1) l <<= 1;
  return l;
}

// For records of n points: the chirp w_j = exp(i pi j^2 / n) for j < n, the
// spectra of its real and imaginary parts laid out as a circular kernel of
// L points (real, the kernel being even, and scaled by 1 / L), two real
// arrays of L points and their half spectra, and the power-of-two plans.
struct Chirp {
  std::size_t n = 0, length = 0;
  WorkBuffer cosine, sine;
  WorkBuffer kernelCos, kernelSin;
  WorkBuffer re, im;
  WorkBuffer reBins, imBins;  // L / 2 + 1 complex values each
  std::shared_ptr<fftw_plan_s> forward, backward;

  void release() {
    for (WorkBuffer* b : {&cosine, &sine, &kernelCos, &kernelSin, &re, &im, &reBins, &imBins}) b->release();
    forward.reset();
    backward.reset();
    n = length = 0;
  }

  fftw_complex* bins(WorkBuffer& b) { return reinterpret_cast<fftw_complex*>(b.data()); }

  bool prepare(std::size_t points) {
    if (n == points) return true;
    release();
    const std::size_t l = convolutionLength(points), half = l / 2 + 1;
    if (!cosine.resize(points) || !sine.resize(points) || !kernelCos.resize(half) || !kernelSin.resize(half) ||
        !re.resize(l) || !im.resize(l) || !reBins.resize(2 * half) || !imBins.resize(2 * half)) {
      release();
      return false;
    }
    forward = plan(PlanKind::RealToComplex, int(l), re.data(), reBins.data());
    backward = plan(PlanKind::ComplexToReal, int(l), reBins.data(), re.data());
    if (!forward || !backward) {
      release();
      return false;
    }
    // exp(i pi j^2 / n) repeats as j^2 runs over multiples of 2n: the
    // remainder keeps the angle exact for long records.
    const std::uint64_t twice = 2 * std::uint64_t(points);
    for (std::size_t j = 0; j < points; ++j) {
      const std::uint64_t r = (std::uint64_t(j) * j) % twice;
      const double angle = kPi * double(r) / double(points);
      cosine.data()[j] = std::cos(angle);
      sine.data()[j] = std::sin(angle);
    }
    // The kernel w_t for t from -(n - 1) to n - 1, placed circularly, and
    // its spectrum: real, as the kernel is even; the inverse transform's
    // 1 / L goes into it.
    const double scale = 1.0 / double(l);
    for (auto [part, out] : {std::pair{&cosine, &kernelCos}, std::pair{&sine, &kernelSin}}) {
      double* k = re.data();
      std::memset(k, 0, l * sizeof(double));
      for (std::size_t t = 0; t < points; ++t) {
        k[t] = part->data()[t];
        if (t > 0) k[l - t] = part->data()[t];
      }
      fftw_execute_dft_r2c(forward.get(), k, bins(reBins));
      for (std::size_t b = 0; b < half; ++b) out->data()[b] = bins(reBins)[b][0] * scale;
    }
    n = points;
    length = l;
    return true;
  }
};

// Two independent transforms side by side, the first on a thread of its
// own where one can be had (each plan runs on arrays of its own).
template <typename First, typename Second>
void sideBySide(First&& first, Second&& second) {
  std::thread helper;
  try {
    helper = std::thread(first);
  } catch (const std::system_error&) {
    first();
  }
  second();
  if (helper.joinable()) helper.join();
}

Chirp& threadChirp() {
  thread_local Chirp chirp;
  return chirp;
}

}  // namespace

bool chirpSuits(std::size_t n) { return n >= 2 && convolutionLength(n) <= kLongestConvolution; }

bool chirpRealTransform(std::span<const double> x, fftw_complex* out) {
  const std::size_t n = x.size();
  if (!chirpSuits(n)) return false;
  Chirp& c = threadChirp();
  if (!c.prepare(n)) return false;
  const std::size_t l = c.length, half = l / 2 + 1;
  const double *cs = c.cosine.data(), *sn = c.sine.data();
  // x_j conj(w_j), its real part in re and the negated imaginary part in im.
  double *re = c.re.data(), *im = c.im.data();
  for (std::size_t j = 0; j < n; ++j) {
    re[j] = x[j] * cs[j];
    im[j] = x[j] * sn[j];
  }
  std::memset(re + n, 0, (l - n) * sizeof(double));
  std::memset(im + n, 0, (l - n) * sizeof(double));
  fftw_complex *reBins = c.bins(c.reBins), *imBins = c.bins(c.imBins);
  fftw_plan forward = c.forward.get(), backward = c.backward.get();
  sideBySide([=] { fftw_execute_dft_r2c(forward, re, reBins); }, [=] { fftw_execute_dft_r2c(forward, im, imBins); });
  // The convolution with w: its real part re * C + im * S, its imaginary
  // part re * S - im * C, each a real sequence with a half spectrum.
  const double *kc = c.kernelCos.data(), *ks = c.kernelSin.data();
  for (std::size_t b = 0; b < half; ++b) {
    const double ar = reBins[b][0], ai = reBins[b][1], br = imBins[b][0], bi = imBins[b][1];
    reBins[b][0] = ar * kc[b] + br * ks[b];
    reBins[b][1] = ai * kc[b] + bi * ks[b];
    imBins[b][0] = ar * ks[b] - br * kc[b];
    imBins[b][1] = ai * ks[b] - bi * kc[b];
  }
  sideBySide([=] { fftw_execute_dft_c2r(backward, reBins, re); }, [=] { fftw_execute_dft_c2r(backward, imBins, im); });
  // X_k = conj(w_k) y_k.
  for (std::size_t k = 0; k <= n / 2; ++k) {
    out[k][0] = cs[k] * re[k] + sn[k] * im[k];
    out[k][1] = cs[k] * im[k] - sn[k] * re[k];
  }
  // The transform of real values is real at 0 and, for even n, at n / 2:
  // no rounding of the convolution may give those a sign of its own.
  out[0][1] = 0;
  if (n % 2 == 0) out[n / 2][1] = 0;
  return true;
}

void releaseChirpWork() { threadChirp().release(); }

}  // namespace analysis::detail
