#include "analysis/analysis.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace analysis {

namespace {

// Work memory that reports its failure instead of throwing.
std::unique_ptr<double[]> workArray(std::size_t n) { return std::unique_ptr<double[]>(new (std::nothrow) double[n]); }

// The first index of a value equal to v (n when there is none).
std::size_t firstEqual(const double* a, std::size_t n, double v) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128d w = _mm_set1_pd(v);
  for (; i + 4 <= n; i += 4) {
    const __m128d e = _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(a + i), w), _mm_cmpeq_pd(_mm_loadu_pd(a + i + 2), w));
    if (_mm_movemask_pd(e) != 0) break;
  }
#endif
  while (i < n && !(a[i] == v)) ++i;
  return i;
}

}  // namespace

int MaxMin1D(const double* a, std::size_t n, double* max, std::size_t* imax, double* min, std::size_t* imin) {
  if (n < 1) return ANALYSIS_ERR_SIZE;
  if (!a || !max || !imax || !min || !imin) return ANALYSIS_ERR_ARGUMENT;
  // First the extreme values over four independent lanes (the loop the
  // compiler can keep in registers and pipeline), then the first index that
  // holds each. NaN never compares greater or less, so it is passed over.
  constexpr double inf = std::numeric_limits<double>::infinity();
  double hi0 = -inf, hi1 = -inf, hi2 = -inf, hi3 = -inf;
  double lo0 = inf, lo1 = inf, lo2 = inf, lo3 = inf;
  std::size_t i = 0;
#ifdef __SSE2__
  // The same four lanes two at a time: max_pd(v, hi) is v > hi ? v : hi
  // lane by lane (NaN in v keeps hi), min_pd(v, lo) likewise.
  {
    __m128d hi01 = _mm_set1_pd(-inf), hi23 = hi01, lo01 = _mm_set1_pd(inf), lo23 = lo01;
    for (; i + 4 <= n; i += 4) {
      const __m128d v01 = _mm_loadu_pd(a + i), v23 = _mm_loadu_pd(a + i + 2);
      hi01 = _mm_max_pd(v01, hi01);
      hi23 = _mm_max_pd(v23, hi23);
      lo01 = _mm_min_pd(v01, lo01);
      lo23 = _mm_min_pd(v23, lo23);
    }
    hi0 = _mm_cvtsd_f64(hi01), hi1 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi01, hi01));
    hi2 = _mm_cvtsd_f64(hi23), hi3 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi23, hi23));
    lo0 = _mm_cvtsd_f64(lo01), lo1 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo01, lo01));
    lo2 = _mm_cvtsd_f64(lo23), lo3 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo23, lo23));
  }
#else
  for (; i + 4 <= n; i += 4) {
    const double v0 = a[i], v1 = a[i + 1], v2 = a[i + 2], v3 = a[i + 3];
    hi0 = v0 > hi0 ? v0 : hi0;
    hi1 = v1 > hi1 ? v1 : hi1;
    hi2 = v2 > hi2 ? v2 : hi2;
    hi3 = v3 > hi3 ? v3 : hi3;
    lo0 = v0 < lo0 ? v0 : lo0;
    lo1 = v1 < lo1 ? v1 : lo1;
    lo2 = v2 < lo2 ? v2 : lo2;
    lo3 = v3 < lo3 ? v3 : lo3;
  }
#endif
  for (; i < n; ++i) {
    hi0 = a[i] > hi0 ? a[i] : hi0;
    lo0 = a[i] < lo0 ? a[i] : lo0;
  }
  hi0 = hi1 > hi0 ? hi1 : hi0;
  hi2 = hi3 > hi2 ? hi3 : hi2;
  const double mx = hi2 > hi0 ? hi2 : hi0;
  lo0 = lo1 < lo0 ? lo1 : lo0;
  lo2 = lo3 < lo2 ? lo3 : lo2;
  const double mn = lo2 < lo0 ? lo2 : lo0;
  const std::size_t ix = firstEqual(a, n, mx), in = firstEqual(a, n, mn);
  if (ix == n || in == n) {
    // Every value is NaN.
    *max = *min = std::numeric_limits<double>::quiet_NaN();
    *imax = *imin = 0;
    return ANALYSIS_OK;
  }
  *max = mx;
  *imax = ix;
  *min = mn;
  *imin = in;
  return ANALYSIS_OK;
}

int Spline(const double* x, const double* y, std::size_t n, double b0, double bn, double* y2) {
  if (n < 2) return ANALYSIS_ERR_SIZE;
  if (!x || !y || !y2) return ANALYSIS_ERR_ARGUMENT;
  for (std::size_t i = 1; i < n; ++i)
    if (!(x[i] > x[i - 1])) return ANALYSIS_ERR_ORDER;
  y2[0] = b0;
  y2[n - 1] = bn;
  if (n == 2) return ANALYSIS_OK;
  // Continuity of the first derivative at the interior knots gives, for
  // i = 1 .. n-2:
  //   h[i-1] y2[i-1] + 2 (h[i-1] + h[i]) y2[i] + h[i] y2[i+1] = r[i],
  //   r[i] = 6 ((y[i+1] - y[i]) / h[i] - (y[i] - y[i-1]) / h[i-1]),
  // a tridiagonal system in y2[1 .. n-2] with the end values known. Forward
  // elimination keeps the reduced upper coefficient in c[i] and the reduced
  // right side in y2[i]; back substitution then gives y2[i].
  std::unique_ptr<double[]> c = workArray(n);
  if (!c) return ANALYSIS_ERR_MEMORY;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double hl = x[i] - x[i - 1];
    const double hr = x[i + 1] - x[i];
    double rhs = 6.0 * ((y[i + 1] - y[i]) / hr - (y[i] - y[i - 1]) / hl);
    double diag = 2.0 * (hl + hr);
    if (i == 1) {
      rhs -= hl * b0;
    } else {
      diag -= hl * c[i - 1];
      rhs -= hl * y2[i - 1];
    }
    if (i + 2 == n) rhs -= hr * bn;
    c[i] = i + 2 == n ? 0.0 : hr / diag;
    y2[i] = rhs / diag;
  }
  for (std::size_t i = n - 2; i >= 1; --i) {
    if (i + 2 < n) y2[i] -= c[i] * y2[i + 1];
  }
  return ANALYSIS_OK;
}

int SpInterp(const double* x, const double* y, const double* y2, std::size_t n, double xv, double* value) {
  if (n < 2) return ANALYSIS_ERR_SIZE;
  if (!x || !y || !y2 || !value) return ANALYSIS_ERR_ARGUMENT;
  // The piece [x[lo], x[lo+1]] that holds xv; the end pieces run on outside.
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (x[mid] > xv)
      hi = mid;
    else
      lo = mid;
  }
  const double h = x[hi] - x[lo];
  if (!(h > 0)) return ANALYSIS_ERR_ORDER;
  const double a = (x[hi] - xv) / h;
  const double b = (xv - x[lo]) / h;
  *value = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
  return ANALYSIS_OK;
}

namespace {

template <typename T>
double toDouble(T v) {
  return static_cast<double>(v);
}

template <typename T>
T fromDouble(double v);
template <>
double fromDouble<double>(double v) {
  return v;
}
template <>
float fromDouble<float>(double v) {
  return static_cast<float>(v);
}
template <>
std::int16_t fromDouble<std::int16_t>(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<std::int16_t>(std::lround(v));
}

// One conversion loop per type pair. On the same memory a wider target runs
// from the last element back, so that no element is overwritten before it
// is read; a narrower or equal one runs forward.
template <typename S, typename D>
void convert(const void* src, void* dst, std::size_t n) {
  const S* s = static_cast<const S*>(src);
  D* d = static_cast<D*>(dst);
  if constexpr (sizeof(D) > sizeof(S)) {
    if (static_cast<const void*>(s) == static_cast<void*>(d)) {
      for (std::size_t i = n; i-- > 0;) {
        const S v = s[i];
        d[i] = fromDouble<D>(toDouble(v));
      }
      return;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const S v = s[i];
    d[i] = fromDouble<D>(toDouble(v));
  }
}

template <typename S>
int convertFrom(const void* src, void* dst, int dstType, std::size_t n) {
  switch (dstType) {
    case VAL_DOUBLE: convert<S, double>(src, dst, n); return ANALYSIS_OK;
    case VAL_FLOAT: convert<S, float>(src, dst, n); return ANALYSIS_OK;
    case VAL_SHORT_INTEGER: convert<S, std::int16_t>(src, dst, n); return ANALYSIS_OK;
    default: return ANALYSIS_ERR_ARGUMENT;
  }
}

}  // namespace

int ConvertArrayType(const void* src, int srcType, void* dst, int dstType, std::size_t n) {
  if (n > 0 && (!src || !dst)) return ANALYSIS_ERR_ARGUMENT;
  switch (srcType) {
    case VAL_DOUBLE: return convertFrom<double>(src, dst, dstType, n);
    case VAL_FLOAT: return convertFrom<float>(src, dst, dstType, n);
    case VAL_SHORT_INTEGER: return convertFrom<std::int16_t>(src, dst, dstType, n);
    default: return ANALYSIS_ERR_ARGUMENT;
  }
}

int LinEv1D(const double* in, std::size_t n, double mult, double add, double* out) {
  if (n > 0 && (!in || !out)) return ANALYSIS_ERR_ARGUMENT;
  for (std::size_t i = 0; i < n; ++i) out[i] = mult * in[i] + add;
  return ANALYSIS_OK;
}

namespace {

// One second-order section y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x,
// run in transposed direct form II.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

}  // namespace

int Ch_LPF(const double* in, std::size_t n, double fs, double fc, double ripple, int order, double* out) {
  if (!(fs > 0) || !(fc > 0) || !(fc < fs / 2) || !(ripple > 0) || !std::isfinite(ripple) || order < 1 ||
      order > 64)
    return ANALYSIS_ERR_ARGUMENT;
  if (n == 0) return ANALYSIS_OK;
  if (!in || !out) return ANALYSIS_ERR_ARGUMENT;

  // Analogue prototype, pass-band edge at 1 rad/s: poles
  //   p_k = -sinh(mu) sin(theta_k) + j cosh(mu) cos(theta_k),
  //   theta_k = (2k - 1) pi / (2 order),  mu = asinh(1 / eps) / order,
  // eps^2 = 10^(ripple/10) - 1. The edge moves to the pre-warped cut-off
  // W = 2 fs tan(pi fc / fs), so that the bilinear transform
  // s = 2 fs (1 - z^-1) / (1 + z^-1) puts it at fc. Each conjugate pair (and
  // the real pole of an odd order) becomes one section of unit DC gain; the
  // bilinear transform keeps the gain at 0 Hz, so an even order takes the
  // prototype's DC gain 1 / sqrt(1 + eps^2) = 10^(-ripple/20) as a factor.
  const double pi = std::acos(-1.0);
  const double eps = std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
  const double mu = std::asinh(1.0 / eps) / order;
  const double w = 2.0 * fs * std::tan(pi * fc / fs);
  const double k = 2.0 * fs;
  std::vector<Biquad> sections;
  for (int i = 1; i <= order / 2; ++i) {
    const double theta = (2.0 * i - 1.0) * pi / (2.0 * order);
    const double re = -std::sinh(mu) * std::sin(theta) * w;
    const double im = std::cosh(mu) * std::cos(theta) * w;
    // c / (s^2 + b s + c)
    const double b = -2.0 * re;
    const double c = re * re + im * im;
    const double a0 = k * k + b * k + c;
    sections.push_back({c / a0, 2.0 * c / a0, c / a0, (2.0 * c - 2.0 * k * k) / a0, (k * k - b * k + c) / a0});
  }
  if (order % 2 == 1) {
    // a / (s + a)
    const double a = std::sinh(mu) * w;
    const double a0 = k + a;
    sections.push_back({a / a0, a / a0, 0.0, (a - k) / a0, 0.0});
  }
  const double gain = order % 2 == 0 ? 1.0 / std::sqrt(1.0 + eps * eps) : 1.0;

  const double* src = in;
  for (const Biquad& q : sections) {
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = src[i];
      const double y = q.b0 * x + s1;
      s1 = q.b1 * x - q.a1 * y + s2;
      s2 = q.b2 * x - q.a2 * y;
      out[i] = y;
    }
    src = out;
  }
  if (gain != 1.0)
    for (std::size_t i = 0; i < n; ++i) out[i] *= gain;
  return ANALYSIS_OK;
}

}  // namespace analysis

namespace analysis {

// std::round rounds halves away from zero without the error of floor(x + 0.5)
// (which turns 0.49999999999999994 and odd values above 2^52 up).
double RoundRealToNearestInteger(double x) { return std::round(x); }
double NotANumber() { return std::numeric_limits<double>::quiet_NaN(); }
bool IsNotANumber(double x) { return std::isnan(x); }

}  // namespace analysis
