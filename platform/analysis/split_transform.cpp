#include "split_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fft_plans.h"
#include "side_by_side.h"

namespace analysis::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The primes of the part: FFTW transforms their products by its own
// straight-line pieces, without buffers.
constexpr std::size_t kSmallPrimes[] = {2, 3, 5, 7, 11, 13};

// Transforms from this many complex points on run their halves on two
// threads.
constexpr std::size_t kSideBySide = std::size_t(1) << 15;

// Offsets of a block of the unpacking's twiddle factors.
constexpr std::size_t kBlock = 256;

// The largest divisor of m of the small primes alone.
std::size_t smoothPart(std::size_t m) {
  std::size_t p = 1;
  for (std::size_t q : kSmallPrimes)
    while (m % q == 0) {
      m /= q;
      p *= q;
    }
  return p;
}

// The points of the complex transform.
std::size_t complexPoints(std::size_t n) { return n % 2 == 0 ? n / 2 : n; }

fftw_complex* complexes(WorkBuffer& b) { return reinterpret_cast<fftw_complex*>(b.data()); }
const fftw_complex* complexes(const WorkBuffer& b) {
  return reinterpret_cast<const fftw_complex*>(const_cast<WorkBuffer&>(b).data());
}

}  // namespace

bool Split::suits(std::size_t n) {
  if (n < 4) return false;
  const std::size_t m = complexPoints(n), p = smoothPart(m), r = m / p;
  return m <= kLongest && p >= kLeastPart && r >= 2 && r <= kLongestRest;
}

std::unique_ptr<Split> Split::make(std::size_t n) {
  if (!suits(n)) return nullptr;
  std::unique_ptr<Split> s(new Split);
  if (!s->prepare(n)) return nullptr;
  return s;
}

std::size_t Split::bytes() const {
  return sizeof(double) * (rows_.size() + halfComplex_.size() + twiddle_.size() + chirp_.size() + kernel_.size() +
                           scratch_.size());
}

std::size_t Split::quickestConvolution(std::size_t r) {
  // The shortest of 2^a, 3 * 2^a, 5 * 2^a and 7 * 2^a points (a multiple
  // of 4, for the rows' alignment) that holds the convolution, the one of
  // least l log2 l times its kind's weight: FFTW's estimated plans of these
  // kinds took about 1, 1.3, 1.05 and 1.15 times the time of a power of two
  // of the same length (those of 3 * 2^a points below some thousands about
  // twice that of 5 * 2^a ones).  A rule, not a timing: a length's
  // transforms are the same however often its road is made.
  const std::size_t points = 2 * r - 1;
  constexpr double kWeight[4] = {1.0, 1.3, 1.05, 1.15};
  std::size_t best = 0;
  double bestCost = 1e300;
  for (int f = 0; f < 4; ++f) {
    std::size_t l = 4 * std::size_t(2 * f + 1);
    while (l < points) l <<= 1;
    const double cost = double(l) * std::log2(double(l)) * kWeight[f];
    if (cost < bestCost) bestCost = cost, best = l;
  }
  return best;
}

bool Split::prepare(std::size_t n) {
  const bool odd = n % 2 == 1;
  const std::size_t m = complexPoints(n), p = smoothPart(m), r = m / p;
  const std::size_t q = odd ? (p + 1) / 2 : p;
  const std::size_t l = quickestConvolution(r);
  // Rows a little longer than the convolution: rows of a power of two
  // apart would meet in the same cache sets where the transforms of P
  // points write down a column.  Four complex values keep each row on
  // SIMD (and cache line) alignment.
  const std::size_t s = l + 4;
  if (!rows_.resize(2 * q * s) || !twiddle_.resize(2 * q * r) || !chirp_.resize(2 * r) || !kernel_.resize(2 * l) ||
      !scratch_.resize(8 * l) || (odd && !halfComplex_.resize(m)))
    return false;
  fftw_complex *rows = complexes(rows_), *twiddle = complexes(twiddle_), *chirp = complexes(chirp_),
               *kernel = complexes(kernel_), *scratch = complexes(scratch_);
  // The two halves of the transforms of P points: the second starts on a
  // multiple of eight values, so that it has the first's alignment in the
  // record and in the rows (r, of no factor up to 13, is 17 or more: each
  // half has 8 at least).
  const std::size_t r1 = (r / 2) & ~std::size_t(7);
  // Planned on the twiddle table (at least m values, as the record; FFTW's
  // estimate leaves it alone) for records of SIMD alignment, and unaligned.
  for (int half = 0; half < 2; ++half) {
    const std::size_t from = half == 0 ? 0 : r1, count = half == 0 ? r1 : r - r1;
    for (int unaligned = 0; unaligned < 2; ++unaligned) {
      bool allocates = true;
      if (odd)
        first_[half][unaligned] =
            manyHalfComplexPlan(int(p), int(count), twiddle_.data() + from, int(r), 1, halfComplex_.data() + from,
                                int(r), 1, unaligned == 1, &allocates);
      else
        first_[half][unaligned] = manyPlan(int(p), int(count), twiddle + from, int(r), 1, rows + from, int(s), 1,
                                           FFTW_FORWARD, unaligned == 1, &allocates);
      if (!first_[half][unaligned] || allocates) return false;
    }
  }
  // Out of place: FFTW's in-place transforms of these lengths copy
  // through buffers of their own at each execution.
  bool forwardAllocates = true, backwardAllocates = true;
  forward_ = manyPlan(int(l), 1, scratch, 1, 0, scratch + l, 1, 0, FFTW_FORWARD, false, &forwardAllocates);
  backward_ = manyPlan(int(l), 1, scratch + l, 1, 0, rows, 1, 0, FFTW_BACKWARD, false, &backwardAllocates);
  if (!forward_ || !backward_ || forwardAllocates || backwardAllocates) return false;
  // The padding of each half's twiddled row: zero for good (the forward
  // transform keeps its input).  The other arrays touched now, so that the
  // first transform (a trial against the other roads) takes no page faults.
  std::memset(scratch_.data(), 0, 8 * l * sizeof(double));
  std::memset(rows_.data(), 0, rows_.size() * sizeof(double));
  if (odd) std::memset(halfComplex_.data(), 0, m * sizeof(double));
  // The chirp exp(i pi j^2 / r): j^2 reduced mod 2r keeps its angle exact.
  for (std::size_t j = 0; j < r; ++j) {
    const double angle = kPi * double((std::uint64_t(j) * j) % (2 * std::uint64_t(r))) / double(r);
    chirp[j][0] = std::cos(angle);
    chirp[j][1] = std::sin(angle);
  }
  // exp(-2 pi i j k1 / m) exp(-i pi j^2 / r) = exp(-i pi e / m) with
  // e = j (2 k1 + P j), reduced mod 2m.
  const std::uint64_t twice = 2 * std::uint64_t(m);
  for (std::size_t k1 = 0; k1 < q; ++k1)
    for (std::size_t j = 0; j < r; ++j) {
      const std::uint64_t e = (std::uint64_t(j) * (2 * std::uint64_t(k1) + std::uint64_t(p) * j)) % twice;
      const double angle = -kPi * double(e) / double(m);
      twiddle[k1 * r + j][0] = std::cos(angle);
      twiddle[k1 * r + j][1] = std::sin(angle);
    }
  // The kernel w_t on l points, and its spectrum with the inverse
  // transform's 1 / l in it (made in the first row, transformed into the
  // kernel's array).
  std::memset(rows, 0, l * sizeof(fftw_complex));
  for (std::size_t t = 0; t < r; ++t) {
    rows[t][0] = chirp[t][0];
    rows[t][1] = chirp[t][1];
    if (t > 0) {
      rows[l - t][0] = chirp[t][0];
      rows[l - t][1] = chirp[t][1];
    }
  }
  fftw_execute_dft(forward_.get(), rows, kernel);
  const double scale = 1.0 / double(l);
  for (std::size_t t = 0; t < l; ++t) {
    kernel[t][0] *= scale;
    kernel[t][1] *= scale;
  }
  odd_ = odd;
  n_ = n;
  m_ = m;
  p_ = p;
  r_ = r;
  q_ = q;
  l_ = l;
  s_ = s;
  r1_ = r1;
  return true;
}

void Split::convolveRows(std::size_t from, std::size_t to, int half) {
  const std::size_t p = p_, r = r_, l = l_, s = s_;
  fftw_complex* rows = complexes(rows_);
  fftw_complex *a = complexes(scratch_) + 2 * l * std::size_t(half), *spectrum = a + l;
  const fftw_complex *twiddle = complexes(twiddle_), *kernel = complexes(kernel_);
  const double* hc = halfComplex_.data();
  fftw_plan forward = forward_.get(), backward = backward_.get();
  for (std::size_t k1 = from; k1 < to; ++k1) {
    fftw_complex* row = rows + k1 * s;
    const fftw_complex* t = twiddle + k1 * r;
    if (!odd_) {
      for (std::size_t j = 0; j < r; ++j) {
        const double ar = row[j][0], ai = row[j][1], br = t[j][0], bi = t[j][1];
        a[j][0] = ar * br - ai * bi;
        a[j][1] = ar * bi + ai * br;
      }
    } else if (k1 == 0) {
      // The half-complex form: the real parts of output k in its row k,
      // the imaginary parts in row P - k; output 0 is real.
      for (std::size_t j = 0; j < r; ++j) {
        a[j][0] = hc[j] * t[j][0];
        a[j][1] = hc[j] * t[j][1];
      }
    } else {
      const double *re = hc + k1 * r, *im = hc + (p - k1) * r;
      for (std::size_t j = 0; j < r; ++j) {
        const double ar = re[j], ai = im[j], br = t[j][0], bi = t[j][1];
        a[j][0] = ar * br - ai * bi;
        a[j][1] = ar * bi + ai * br;
      }
    }
    fftw_execute_dft(forward, a, spectrum);
    for (std::size_t b = 0; b < l; ++b) {
      const double ar = spectrum[b][0], ai = spectrum[b][1], br = kernel[b][0], bi = kernel[b][1];
      spectrum[b][0] = ar * br - ai * bi;
      spectrum[b][1] = ar * bi + ai * br;
    }
    fftw_execute_dft(backward, spectrum, row);
  }
}

void Split::unpack(std::size_t from, std::size_t to, fftw_complex* out) const {
  const std::size_t m = m_, p = p_, s = s_;
  const fftw_complex *rows = complexes(rows_), *chirp = complexes(chirp_);
  // Z_k = conj(w_k2) y[k1][k2] for k = k1 + P k2: the transform of the
  // packed record at k.
  const auto z = [=](std::size_t k1, std::size_t k2, double* zr, double* zi) {
    const double yr = rows[k1 * s + k2][0], yi = rows[k1 * s + k2][1];
    const double c = chirp[k2][0], sn = chirp[k2][1];
    *zr = c * yr + sn * yi;
    *zi = c * yi - sn * yr;
  };
  const double step = kPi / double(m);
  double offCos[kBlock], offSin[kBlock];
  for (std::size_t i = 0; i < kBlock; ++i) {
    offCos[i] = std::cos(step * double(i));
    offSin[i] = std::sin(step * double(i));
  }
  // k = a1 + P a2 counts up from `from`, m - k = b1 + P b2 down.
  std::size_t a1 = from % p, a2 = from / p, b1 = (m - from) % p, b2 = (m - from) / p;
  for (std::size_t k0 = from; k0 < to; k0 += kBlock) {
    const double t0 = step * double(k0);
    const double c0 = std::cos(t0), s0 = std::sin(t0);
    const std::size_t end = std::min(to, k0 + kBlock);
    for (std::size_t j = k0; j < end; ++j) {
      const std::size_t i = j - k0;
      // exp(-i pi j / m) = tc - i ts.
      const double tc = c0 * offCos[i] - s0 * offSin[i], ts = s0 * offCos[i] + c0 * offSin[i];
      double ar = 0, ai = 0, br = 0, bi = 0;
      z(a1, a2, &ar, &ai);
      z(b1, b2, &br, &bi);
      // E = (Z_j + conj(Z_(m-j))) / 2, O = (Z_j - conj(Z_(m-j))) / 2i.
      const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
      const double orr = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
      const double pr = tc * orr + ts * oi, pi = tc * oi - ts * orr;
      out[j][0] = er + pr;
      out[j][1] = ei + pi;
      out[m - j][0] = er - pr;
      out[m - j][1] = pi - ei;
      if (++a1 == p) a1 = 0, ++a2;
      if (b1 == 0)
        b1 = p - 1, --b2;
      else
        --b1;
    }
  }
}

void Split::gather(std::size_t from, std::size_t to, fftw_complex* out) const {
  const std::size_t p = p_, r = r_, s = s_, h = (p - 1) / 2;
  const fftw_complex *rows = complexes(rows_), *chirp = complexes(chirp_);
  // X_k = conj(w_k2) y[k1][k2] for k = k1 + P k2 with k1 <= (P - 1) / 2;
  // past it, X_k = conj(X_(n-k)), n - k = (P - k1) + P (r - 1 - k2).
  std::size_t k1 = from % p, k2 = from / p;
  for (std::size_t k = from; k < to; ++k) {
    const bool direct = k1 <= h;
    const std::size_t row = direct ? k1 : p - k1, column = direct ? k2 : r - 1 - k2;
    const double yr = rows[row * s + column][0], yi = rows[row * s + column][1];
    const double c = chirp[column][0], sn = chirp[column][1];
    const double zr = c * yr + sn * yi, zi = c * yi - sn * yr;
    out[k][0] = zr;
    out[k][1] = direct ? zi : -zi;
    if (++k1 == p) k1 = 0, ++k2;
  }
}

void Split::transform(std::span<const double> x, fftw_complex* out) {
  const std::size_t m = m_, q = q_, r1 = r1_;
  const bool together = m >= kSideBySide;
  // FFTW only reads the record (planned to keep its input), though its
  // interface takes a mutable pointer.
  double* xv = const_cast<double*>(x.data());
  const int unaligned = fftw_alignment_of(xv) == 0 ? 0 : 1;
  fftw_plan first = first_[0][unaligned].get(), second = first_[1][unaligned].get();
  // The r transforms of P points: an even record's as m complex values
  // into the rows' first r columns, an odd one's into the half-complex
  // rows.
  if (odd_) {
    double* hc = halfComplex_.data();
    sideBySide(together, [=] { fftw_execute_r2r(first, xv, hc); }, [=] { fftw_execute_r2r(second, xv + r1, hc + r1); });
  } else {
    fftw_complex *z = reinterpret_cast<fftw_complex*>(xv), *rows = complexes(rows_);
    sideBySide(
        together, [=] { fftw_execute_dft(first, z, rows); }, [=] { fftw_execute_dft(second, z + r1, rows + r1); });
  }
  sideBySide(together, [=, this] { convolveRows(0, q / 2, 0); }, [=, this] { convolveRows(q / 2, q, 1); });
  if (odd_) {
    const std::size_t k = m / 2 + 1, middle = k / 2;
    sideBySide(together, [=, this] { gather(0, middle, out); }, [=, this] { gather(middle, k, out); });
    // The transform of real values is real at 0: no rounding of the
    // convolution may give it a sign of its own.
    out[0][1] = 0;
    return;
  }
  // The even record's transform from Z, the transform of its even samples
  // E and odd samples O packed as E + iO: X_k = E_k + exp(-i pi k / m) O_k
  // for k = 0 .. m, and X_(m-k) = conj(E_k - exp(-i pi k / m) O_k).
  {
    const fftw_complex* rows = complexes(rows_);
    const double yr = rows[0][0], yi = rows[0][1];  // the chirp is 1 at 0
    out[0][0] = yr + yi;
    out[0][1] = 0;
    out[m][0] = yr - yi;
    out[m][1] = 0;
  }
  const std::size_t last = m / 2;  // pairs k, m - k for k = 1 .. last
  if (last >= 1) {
    // Each half starts on a block's boundary.
    const std::size_t middle = 1 + ((last / 2) / kBlock) * kBlock;
    sideBySide(together, [=, this] { unpack(1, middle, out); }, [=, this] { unpack(middle, last + 1, out); });
  }
}

}  // namespace analysis::detail
