#include "util/minmax.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace util {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

// A comparison with NaN is false, so `v < lo ? v : lo` keeps lo, as MINPD
// does. Four vector accumulators each way, so the comparisons do not wait
// on one another.  kCopies: each value read is also stored to out (1), and
// to also (2).
template <int kCopies>
void joinRange(double* out, double* also, const double* v, std::size_t n, double& lo, double& hi) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    __m128d l0 = _mm_set1_pd(lo), l1 = l0, l2 = l0, l3 = l0;
    __m128d h0 = _mm_set1_pd(hi), h1 = h0, h2 = h0, h3 = h0;
    for (; i + 8 <= n; i += 8) {
      const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
      const __m128d c = _mm_loadu_pd(v + i + 4), d = _mm_loadu_pd(v + i + 6);
      if constexpr (kCopies >= 1) {
        _mm_storeu_pd(out + i, a), _mm_storeu_pd(out + i + 2, b);
        _mm_storeu_pd(out + i + 4, c), _mm_storeu_pd(out + i + 6, d);
      }
      if constexpr (kCopies >= 2) {
        _mm_storeu_pd(also + i, a), _mm_storeu_pd(also + i + 2, b);
        _mm_storeu_pd(also + i + 4, c), _mm_storeu_pd(also + i + 6, d);
      }
      l0 = _mm_min_pd(a, l0), l1 = _mm_min_pd(b, l1), l2 = _mm_min_pd(c, l2), l3 = _mm_min_pd(d, l3);
      h0 = _mm_max_pd(a, h0), h1 = _mm_max_pd(b, h1), h2 = _mm_max_pd(c, h2), h3 = _mm_max_pd(d, h3);
    }
    double ls[2], hs[2];
    _mm_storeu_pd(ls, _mm_min_pd(_mm_min_pd(l0, l1), _mm_min_pd(l2, l3)));
    _mm_storeu_pd(hs, _mm_max_pd(_mm_max_pd(h0, h1), _mm_max_pd(h2, h3)));
    lo = std::min(ls[0], ls[1]);
    hi = std::max(hs[0], hs[1]);
  }
#endif
  for (; i < n; ++i) {
    const double x = v[i];
    if constexpr (kCopies >= 1) out[i] = x;
    if constexpr (kCopies >= 2) also[i] = x;
    lo = x < lo ? x : lo;
    hi = x > hi ? x : hi;
  }
}

}  // namespace

void minMaxOf(const double* v, std::size_t n, double& lo, double& hi) {
  joinRange<0>(nullptr, nullptr, v, n, lo, hi);
}

void copyMinMaxOf(double* out, const double* v, std::size_t n, double& lo, double& hi) {
  joinRange<1>(out, nullptr, v, n, lo, hi);
}

void copyTwiceMinMaxOf(double* out, double* also, const double* v, std::size_t n, double& lo, double& hi) {
  joinRange<2>(out, also, v, n, lo, hi);
}

void finiteMinMaxOf(const double* v, std::size_t n, double& lo, double& hi) {
  lo = kInf, hi = -kInf;
  minMaxOf(v, n, lo, hi);
  if (std::isfinite(lo) && std::isfinite(hi)) return;
  // Rare: an infinity among the values; a second, careful pass.
  lo = kInf, hi = -kInf;
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(v[i])) lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
}

}  // namespace util
