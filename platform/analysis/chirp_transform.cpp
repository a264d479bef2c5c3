#include "chirp_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fft_plans.h"
#include "side_by_side.h"

namespace analysis::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The shortest convolution of 2^a or 3 * 2^a points that holds `points`.
std::size_t convolutionLength(std::size_t points) {
  std::size_t l = 4;
  while (l < points) l <<= 1;
  // 3 * 2^(a - 2) lies between 2^(a - 1) and 2^a.
  if (l >= 8 && 3 * (l / 4) >= points) return 3 * (l / 4);
  return l;
}

// The points of the complex transform and the outputs needed of it.
void shapeOf(std::size_t n, std::size_t* m, std::size_t* k) {
  if (n % 2 == 0) {
    *m = n / 2;
    *k = n / 2;
  } else {
    *m = n;
    *k = n / 2 + 1;
  }
}

// Convolutions from this length on run their two halves on two threads.
constexpr std::size_t kSideBySide = std::size_t(1) << 16;

fftw_complex* bins(WorkBuffer& b) { return reinterpret_cast<fftw_complex*>(b.data()); }

// Offsets of a block of the unpacking's twiddle factors.
constexpr std::size_t kBlock = 256;

}  // namespace

bool Chirp::suits(std::size_t n) {
  if (n < 2) return false;
  std::size_t m = 0, k = 0;
  shapeOf(n, &m, &k);
  return m + k - 1 <= kLongestConvolution;
}

std::unique_ptr<Chirp> Chirp::make(std::size_t n) {
  if (!suits(n)) return nullptr;
  std::unique_ptr<Chirp> c(new Chirp);
  if (!c->prepare(n)) return nullptr;
  return c;
}

std::size_t Chirp::bytes() const {
  return sizeof(double) * (cosine_.size() + sine_.size() + kernelCos_.size() + kernelSin_.size() + re_.size() +
                           im_.size() + yr_.size() + yi_.size());
}

bool Chirp::prepare(std::size_t n) {
  std::size_t m = 0, k = 0;
  shapeOf(n, &m, &k);
  const std::size_t l = convolutionLength(m + k - 1), half = l / 2 + 1;
  if (!cosine_.resize(m) || !sine_.resize(m) || !kernelCos_.resize(2 * half) || !kernelSin_.resize(2 * half) ||
      !re_.resize(2 * half) || !im_.resize(2 * half) || !yr_.resize(l) || !yi_.resize(l))
    return false;
  // Plans that take no memory at execution, or no chirp: FFTW's in-place
  // backward transforms of some lengths copy through a buffer of their own
  // at each execution, its out-of-place ones do not.
  bool forwardAllocates = true, backwardAllocates = true;
  forward_ = plan(PlanKind::RealToComplexInPlace, int(l), re_.data(), re_.data(), &forwardAllocates);
  backward_ = plan(PlanKind::ComplexToReal, int(l), re_.data(), yr_.data(), &backwardAllocates);
  if (!forward_ || !backward_ || forwardAllocates || backwardAllocates) return false;
  // exp(i pi j^2 / m) repeats as j^2 runs over multiples of 2m: the
  // remainder keeps the angle exact for long records.
  const std::uint64_t twice = 2 * std::uint64_t(m);
  for (std::size_t j = 0; j < m; ++j) {
    const std::uint64_t r = (std::uint64_t(j) * j) % twice;
    const double angle = kPi * double(r) / double(m);
    cosine_.data()[j] = std::cos(angle);
    sine_.data()[j] = std::sin(angle);
  }
  // The kernel w_t for t from -(m - 1) to k - 1, placed circularly, and the
  // half spectra of its real and imaginary parts; the inverse transform's
  // 1 / l goes into them.
  const double scale = 1.0 / double(l);
  for (auto [part, out] : {std::pair{&cosine_, &kernelCos_}, std::pair{&sine_, &kernelSin_}}) {
    double* w = re_.data();
    std::memset(w, 0, 2 * half * sizeof(double));
    for (std::size_t t = 0; t < k; ++t) w[t] = part->data()[t];
    for (std::size_t t = 1; t < m; ++t) w[l - t] = part->data()[t];
    fftw_execute_dft_r2c(forward_.get(), w, bins(re_));
    const double* from = re_.data();
    double* to = out->data();
    for (std::size_t b = 0; b < 2 * half; ++b) to[b] = from[b] * scale;
  }
  n_ = n;
  m_ = m;
  k_ = k;
  l_ = l;
  return true;
}

void Chirp::transform(std::span<const double> x, fftw_complex* out) {
  const std::size_t n = n_, m = m_, k = k_, l = l_, half = l / 2 + 1;
  const bool together = l >= kSideBySide;
  const double *cs = cosine_.data(), *sn = sine_.data(), *xv = x.data();
  double *re = re_.data(), *im = im_.data(), *yr = yr_.data(), *yi = yi_.data();
  fftw_plan forward = forward_.get(), backward = backward_.get();
  const bool even = n % 2 == 0;
  // a_j = z_j conj(w_j): z_j = x_2j + i x_2j+1 for an even record, x_j for
  // an odd one; its real part into re, its imaginary part into im, each
  // then transformed.
  sideBySide(
      together,
      [=] {
        if (even)
          for (std::size_t j = 0; j < m; ++j) re[j] = xv[2 * j] * cs[j] + xv[2 * j + 1] * sn[j];
        else
          for (std::size_t j = 0; j < m; ++j) re[j] = xv[j] * cs[j];
        std::memset(re + m, 0, (l - m) * sizeof(double));
        fftw_execute_dft_r2c(forward, re, reinterpret_cast<fftw_complex*>(re));
      },
      [=] {
        if (even)
          for (std::size_t j = 0; j < m; ++j) im[j] = xv[2 * j + 1] * cs[j] - xv[2 * j] * sn[j];
        else
          for (std::size_t j = 0; j < m; ++j) im[j] = -xv[j] * sn[j];
        std::memset(im + m, 0, (l - m) * sizeof(double));
        fftw_execute_dft_r2c(forward, im, reinterpret_cast<fftw_complex*>(im));
      });
  // The convolution with w: its real part re * C - im * S, its imaginary
  // part re * S + im * C, each a real sequence with a half spectrum.
  fftw_complex *R = reinterpret_cast<fftw_complex*>(re), *I = reinterpret_cast<fftw_complex*>(im);
  const fftw_complex *C = bins(kernelCos_), *S = bins(kernelSin_);
  const auto multiply = [=](std::size_t from, std::size_t to) {
    for (std::size_t b = from; b < to; ++b) {
      const double ar = R[b][0], ai = R[b][1], br = I[b][0], bi = I[b][1];
      const double cr = C[b][0], ci = C[b][1], sr = S[b][0], si = S[b][1];
      R[b][0] = (ar * cr - ai * ci) - (br * sr - bi * si);
      R[b][1] = (ar * ci + ai * cr) - (br * si + bi * sr);
      I[b][0] = (ar * sr - ai * si) + (br * cr - bi * ci);
      I[b][1] = (ar * si + ai * sr) + (br * ci + bi * cr);
    }
  };
  sideBySide(together, [=] { multiply(0, half / 2); }, [=] { multiply(half / 2, half); });
  sideBySide(together, [=] { fftw_execute_dft_c2r(backward, R, yr); }, [=] { fftw_execute_dft_c2r(backward, I, yi); });
  // Z_k = conj(w_k) y_k.
  const auto z = [=](std::size_t j, double* zr, double* zi) {
    *zr = cs[j] * yr[j] + sn[j] * yi[j];
    *zi = cs[j] * yi[j] - sn[j] * yr[j];
  };
  if (!even) {
    // The real transform's outputs are the first k of Z.
    const auto part = [=](std::size_t from, std::size_t to) {
      for (std::size_t j = from; j < to; ++j) z(j, &out[j][0], &out[j][1]);
    };
    sideBySide(together, [=] { part(0, k / 2); }, [=] { part(k / 2, k); });
    // The transform of real values is real at 0: no rounding of the
    // convolution may give it a sign of its own.
    out[0][1] = 0;
    return;
  }
  // The even record's transform from Z, the transform of its even samples
  // E and odd samples O packed as E + iO: X_k = E_k + exp(-i pi k / m) O_k
  // for k = 0 .. m, and X_(m-k) = conj(E_k - exp(-i pi k / m) O_k).
  double z0r = 0, z0i = 0;
  z(0, &z0r, &z0i);
  out[0][0] = z0r + z0i;
  out[0][1] = 0;
  out[m][0] = z0r - z0i;
  out[m][1] = 0;
  const std::size_t last = m / 2;  // pairs k, m - k for k = 1 .. last
  const double step = kPi / double(m);
  // The twiddle factors by blocks: each block's first from cos and sin,
  // the others through a table of the offsets (nothing accumulates).
  double offCos[kBlock], offSin[kBlock];
  for (std::size_t i = 0; i < kBlock; ++i) {
    offCos[i] = std::cos(step * double(i));
    offSin[i] = std::sin(step * double(i));
  }
  const auto pairs = [=, &offCos, &offSin](std::size_t from, std::size_t to) {
    for (std::size_t k0 = from; k0 < to; k0 += kBlock) {
      const double t0 = step * double(k0);
      const double c0 = std::cos(t0), s0 = std::sin(t0);
      const std::size_t end = std::min(to, k0 + kBlock);
      for (std::size_t j = k0; j < end; ++j) {
        const std::size_t i = j - k0;
        // exp(-i pi j / m) = tc - i ts.
        const double tc = c0 * offCos[i] - s0 * offSin[i], ts = s0 * offCos[i] + c0 * offSin[i];
        double ar = 0, ai = 0, br = 0, bi = 0;
        z(j, &ar, &ai);
        z(m - j, &br, &bi);
        // E = (Z_j + conj(Z_(m-j))) / 2, O = (Z_j - conj(Z_(m-j))) / 2i.
        const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
        const double orr = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
        // t O with t = tc - i ts.
        const double pr = tc * orr + ts * oi, pi = tc * oi - ts * orr;
        out[j][0] = er + pr;
        out[j][1] = ei + pi;
        out[m - j][0] = er - pr;
        out[m - j][1] = pi - ei;
      }
    }
  };
  if (last >= 1) {
    // Each half starts on a block's boundary.
    const std::size_t middle = 1 + ((last / 2) / kBlock) * kBlock;
    sideBySide(together, [=] { pairs(1, middle); }, [=] { pairs(middle, last + 1); });
  }
}

}  // namespace analysis::detail
