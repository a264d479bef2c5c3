// Statistics, element-by-element arithmetic, the histogram and the peak
// detector.
#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <cmath>
#include <cstddef>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "analysis/analysis.h"
#include "simd.h"

namespace analysis {

namespace {

using detail::absOf;
using detail::fast;
using detail::load;
using detail::V2;
using detail::V4;
using detail::Width;
// The vectors never cross a function of the interface (simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

// A sum with its rounding errors carried along (Knuth's two-sum, free of
// branches), over kLanes lanes so that the additions pipeline; a long
// record of equal values then sums to within a rounding of the exact sum.
// Value j of each block of kLanes goes to lane j, the values after the last
// whole block to lane 0; the lanes are summed in their order at the end.
constexpr int kLanes = 8;

class CompensatedSum {
 public:
  void add(int lane, double v) {
    const double s = sum_[lane] + v;
    const double b = s - sum_[lane];
    error_[lane] += (sum_[lane] - (s - b)) + (v - b);
    sum_[lane] = s;
  }
  void setLane(int lane, double sum, double error) {
    sum_[lane] = sum;
    error_[lane] = error;
  }
  double value() const {
    CompensatedSum total;
    for (int lane = 0; lane < kLanes; ++lane) {
      total.add(0, sum_[lane]);
      total.add(0, error_[lane]);
    }
    return total.sum_[0] + total.error_[0];
  }

 private:
  double sum_[kLanes] = {};
  double error_[kLanes] = {};
};

// A block's lanes as vectors of simd.h, so that the running sums stay in
// registers: lane j * W + w is element w of vector j, and each lane's
// arithmetic is that of CompensatedSum::add.
template <typename V>
struct VectorSum {
  V sum = {}, error = {};
  void add(const V& v) {
    const V s = sum + v;
    const V b = s - sum;
    error += (sum - (s - b)) + (v - b);
    sum = s;
  }
};

// The lanes of N vector sums as one CompensatedSum.
template <typename V, int N>
CompensatedSum scalarOf(const VectorSum<V> (&lanes)[N]) {
  constexpr int w = Width<V>::kWide;
  CompensatedSum c;
  for (int j = 0; j < N; ++j)
    for (int e = 0; e < w; ++e) c.setLane(j * w + e, lanes[j].sum[e], lanes[j].error[e]);
  return c;
}

// K compensated sums over i = 0 .. n-1 of the terms term(at) gives, where
// at(p) is p[i] (a double) or a vector of the block at p[i] (a V): term
// works on either alike and returns its K terms as an std::array.
template <int K, typename V, typename Term>
std::array<double, K> compensatedSums(Width<V>, std::size_t n, Term term) {
  constexpr int w = Width<V>::kWide, kVectors = kLanes / w;
  VectorSum<V> lanes[K][kVectors];
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int j = 0; j < kVectors; ++j) {
      const std::size_t at = i + std::size_t(j * w);
      const auto t = term([at](const double* p) { return load<V>(p + at); });
      for (int k = 0; k < K; ++k) lanes[k][j].add(t[k]);
    }
  std::array<CompensatedSum, K> sums;
  for (int k = 0; k < K; ++k) sums[k] = scalarOf(lanes[k]);
  for (; i < n; ++i) {
    const auto t = term([i](const double* p) { return p[i]; });
    for (int k = 0; k < K; ++k) sums[k].add(0, t[k]);
  }
  std::array<double, K> out;
  for (int k = 0; k < K; ++k) out[k] = sums[k].value();
  return out;
}

// Sum of f(x[i]).
template <typename F>
double compensatedSum(std::span<const double> x, F f) {
  const double* p = x.data();
  return fast([&](auto width) {
    return compensatedSums<1>(width, x.size(), [&](auto at) { return std::array{f(at(p))}; })[0];
  });
}

double sumOf(std::span<const double> x) {
  return compensatedSum(x, [](const auto& v) { return v; });
}

double squaresOf(std::span<const double> x) {
  return compensatedSum(x, [](const auto& v) { return v * v; });
}

// The mean square deviation from the mean m (a second pass: the deviations
// are small numbers, not a difference of two large ones).
double varianceAbout(std::span<const double> x, double m) {
  return compensatedSum(x, [m](const auto& v) { return (v - m) * (v - m); }) / static_cast<double>(x.size());
}

// Mean and the mean square deviation from it.
void meanAndVariance(std::span<const double> x, double* mean, double* variance) {
  const double m = sumOf(x) / static_cast<double>(x.size());
  *mean = m;
  *variance = varianceAbout(x, m);
}

}  // namespace

int Mean(std::span<const double> x, double* mean) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (!mean) return ANALYSIS_ERR_ARGUMENT;
  *mean = sumOf(x) / static_cast<double>(x.size());
  return ANALYSIS_OK;
}

int Sum1D(std::span<const double> x, double* sum) {
  if (!sum) return ANALYSIS_ERR_ARGUMENT;
  *sum = sumOf(x);
  return ANALYSIS_OK;
}

int RMS(std::span<const double> x, double* rms) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (!rms) return ANALYSIS_ERR_ARGUMENT;
  *rms = std::sqrt(squaresOf(x) / static_cast<double>(x.size()));
  return ANALYSIS_OK;
}

int StdDev(std::span<const double> x, double* mean, double* sd) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (!mean || !sd) return ANALYSIS_ERR_ARGUMENT;
  double variance = 0;
  meanAndVariance(x, mean, &variance);
  *sd = std::sqrt(variance);
  return ANALYSIS_OK;
}

int ACDCEstimator(std::span<const double> x, double* ac, double* dc) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (!ac || !dc) return ANALYSIS_ERR_ARGUMENT;
  double variance = 0;
  meanAndVariance(x, dc, &variance);
  *ac = std::sqrt(variance);
  return ANALYSIS_OK;
}

int DeviationMeans(std::span<const double> x, std::span<const double> y, double dx, double dy, double* absX,
                   double* absY, double* product) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (y.size() != x.size()) return ANALYSIS_ERR_SIZE;
  if (!absX || !absY || !product) return ANALYSIS_ERR_ARGUMENT;
  const double* px = x.data();
  const double* py = y.data();
  // The deviations as LinEv1D makes them (1 x + (-d) is x - d exactly),
  // then each sum as Mean takes it over Abs1D's and Mul1D's arrays.
  const std::array<double, 3> sums = fast([&](auto width) {
    return compensatedSums<3>(width, x.size(), [&](auto at) {
      const auto a = at(px) - dx;
      const auto b = at(py) - dy;
      return std::array{absOf(a), absOf(b), a * b};
    });
  });
  const double n = static_cast<double>(x.size());
  *absX = sums[0] / n;
  *absY = sums[1] / n;
  *product = sums[2] / n;
  return ANALYSIS_OK;
}

namespace {

// The sums as Mean and RMS take them, and the first index of the largest
// and of the smallest value (n of them at none).
struct PlainPass {
  CompensatedSum sums, squares;
  double max, min;
  std::size_t imax, imin;
};

template <typename V>
PlainPass plainPass(Width<V>, const double* p, std::size_t n) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr int w = Width<V>::kWide, kVectors = kLanes / w;
  // Each lane's extremes and the block where the lane first held them
  // (strictly greater or less: the first of equal values stays; NaN never
  // is).
  VectorSum<V> sum[kVectors], squares[kVectors];
  V hi[kVectors], lo[kVectors], hiAt[kVectors], loAt[kVectors];
  for (int j = 0; j < kVectors; ++j) hi[j] = V{} - inf, lo[j] = V{} + inf, hiAt[j] = loAt[j] = V{};
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const V at = V{} + static_cast<double>(i);
    for (int j = 0; j < kVectors; ++j) {
      const V v = load<V>(p + i + std::size_t(j * w));
      sum[j].add(v);
      squares[j].add(v * v);
      const auto above = v > hi[j], below = v < lo[j];
      hi[j] = above ? v : hi[j];
      hiAt[j] = above ? at : hiAt[j];
      lo[j] = below ? v : lo[j];
      loAt[j] = below ? at : loAt[j];
    }
  }
  PlainPass r{scalarOf(sum), scalarOf(squares), -inf, inf, n, n};
  for (int lane = 0; lane < kLanes && n >= std::size_t(kLanes); ++lane) {
    const double h = hi[lane / w][lane % w], l = lo[lane / w][lane % w];
    const std::size_t ih = static_cast<std::size_t>(hiAt[lane / w][lane % w]) + std::size_t(lane);
    const std::size_t il = static_cast<std::size_t>(loAt[lane / w][lane % w]) + std::size_t(lane);
    if (h > r.max || (h == r.max && ih < r.imax)) r.max = h, r.imax = ih;
    if (l < r.min || (l == r.min && il < r.imin)) r.min = l, r.imin = il;
  }
  for (; i < n; ++i) {
    const double v = p[i];
    r.sums.add(0, v);
    r.squares.add(0, v * v);
    if (v > r.max) r.max = v, r.imax = i;
    if (v < r.min) r.min = v, r.imin = i;
  }
  return r;
}

}  // namespace

int PlainStatistics(std::span<const double> x, Statistics* s) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (!s) return ANALYSIS_ERR_ARGUMENT;
  const std::size_t n = x.size();
  const double* p = x.data();
  const PlainPass r = fast([p, n](auto width) { return plainPass(width, p, n); });
  const double count = static_cast<double>(n);
  s->mean = r.sums.value() / count;
  s->rms = std::sqrt(r.squares.value() / count);
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (r.max == -inf || r.min == inf) {
    // Infinite extremes, or no number at all: MaxMin1D decides.
    return MaxMin1D(p, n, &s->max, &s->imax, &s->min, &s->imin);
  }
  s->max = r.max, s->imax = r.imax, s->min = r.min, s->imin = r.imin;
  return ANALYSIS_OK;
}

int RMSAbout(std::span<const double> x, double centre, double* rms) {
  if (x.empty()) return ANALYSIS_ERR_SIZE;
  if (!rms) return ANALYSIS_ERR_ARGUMENT;
  *rms = std::sqrt(varianceAbout(x, centre));
  return ANALYSIS_OK;
}

int Abs1D(std::span<const double> x, std::span<double> out) {
  if (out.size() < x.size()) return ANALYSIS_ERR_SIZE;
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = std::fabs(x[i]);
  return ANALYSIS_OK;
}

int Mul1D(std::span<const double> a, std::span<const double> b, std::span<double> out) {
  if (b.size() != a.size() || out.size() < a.size()) return ANALYSIS_ERR_SIZE;
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] * b[i];
  return ANALYSIS_OK;
}

int Add1D(std::span<const double> a, std::span<const double> b, std::span<double> out) {
  if (b.size() != a.size() || out.size() < a.size()) return ANALYSIS_ERR_SIZE;
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] + b[i];
  return ANALYSIS_OK;
}

int Histogram(std::span<const double> x, double base, double top, std::span<int> counts, std::span<double> axis) {
  const std::size_t m = counts.size();
  if (m == 0 || axis.size() < m || x.size() > static_cast<std::size_t>(INT_MAX)) return ANALYSIS_ERR_SIZE;
  if (!std::isfinite(base) || !std::isfinite(top) || top < base) return ANALYSIS_ERR_ARGUMENT;
  const double w = (top - base) / static_cast<double>(m);
  for (std::size_t i = 0; i < m; ++i) {
    counts[i] = 0;
    axis[i] = base + (static_cast<double>(i) + 0.5) * w;
  }
  if (w == 0) {
    // One point wide: the values at it all fall in the first interval.
    for (double v : x)
      if (v == base) ++counts[0];
    return ANALYSIS_OK;
  }
  const double last = static_cast<double>(m - 1);
  const double inverse = 1.0 / w;
  constexpr std::size_t kSets = 4, kMostSetIntervals = 4096;
  if (!std::isfinite(w) || !std::isfinite(inverse) || inverse == 0 || m > kMostSetIntervals) {
    for (double v : x) {
      // NaN fails both comparisons; infinities lie outside.
      if (!(v >= base && v <= top)) continue;
      // Inside the range the quotient lies in 0 .. m; the top (and a value
      // a rounding below it) belongs to the last interval.
      const double q = std::floor((v - base) / w);
      ++counts[static_cast<std::size_t>(q < last ? q : last)];
    }
    return ANALYSIS_OK;
  }
  // The same intervals, faster.  The quotient (v - base) / w, never
  // negative here, is taken as the product by 1 / w, which lies within a
  // few roundings of it (a relative 3 2^-53): its integer part is the
  // quotient's wherever the product lies further than that from an
  // integer; nearer, the division itself decides.  Samples go into kSets
  // sets of counts by their position, summed at the end: neighbouring
  // samples of a smooth signal fall into the same interval, and one set of
  // counts would make each increment wait for the one before.
  const int lastInterval = static_cast<int>(m - 1);
  std::array<std::vector<int>, kSets> sets;
  for (std::vector<int>& c : sets) c.assign(m, 0);
  constexpr double kNear = 1e-13;  // far beyond the product's few roundings
  // The interval of a value inside the range (the quotient below 4097,
  // which an int holds).
  const auto interval = [base, w, inverse, lastInterval](double v) {
    const double d = v - base;
    const double q = d * inverse;
    const int k = static_cast<int>(q);
    const double fraction = q - static_cast<double>(k);
    const double near = kNear * (q + 1.0);
    const int i = fraction < near || fraction > 1.0 - near ? static_cast<int>(d / w) : k;
    return i < lastInterval ? i : lastInterval;
  };
  int* c[kSets];
  for (std::size_t k = 0; k < kSets; ++k) c[k] = sets[k].data();
  // One sample into a set: NaN fails both comparisons; infinities lie
  // outside.
  const auto count = [&](int* set, double v) {
    if (v >= base && v <= top) ++set[interval(v)];
  };
  const std::size_t n = x.size();
  const double* xs = x.data();
  std::size_t j = 0;
#ifdef __SSE2__
  // kSets samples at a time: their quotients by the product two at a
  // time, and where all of them lie inside the range and far from an edge,
  // their intervals counted straight away; otherwise one by one as above.
  {
    const __m128d vBase = _mm_set1_pd(base), vTop = _mm_set1_pd(top), vInverse = _mm_set1_pd(inverse);
    const __m128d vNear = _mm_set1_pd(kNear), vOne = _mm_set1_pd(1.0);
    const auto far = [&](const double* v2, __m128i& k) {
      const __m128d v = _mm_loadu_pd(v2);
      const __m128d inside = _mm_and_pd(_mm_cmpge_pd(v, vBase), _mm_cmple_pd(v, vTop));
      const __m128d q = _mm_mul_pd(_mm_sub_pd(v, vBase), vInverse);
      k = _mm_cvttpd_epi32(q);
      const __m128d fraction = _mm_sub_pd(q, _mm_cvtepi32_pd(k));
      const __m128d near = _mm_mul_pd(vNear, _mm_add_pd(q, vOne));
      const __m128d edge = _mm_or_pd(_mm_cmplt_pd(fraction, near), _mm_cmpgt_pd(fraction, _mm_sub_pd(vOne, near)));
      return _mm_movemask_pd(_mm_andnot_pd(edge, inside));
    };
    const auto held = [lastInterval](int i) { return i < lastInterval ? i : lastInterval; };
    for (; j + kSets <= n; j += kSets) {
      __m128i k[kSets / 2];
      int all = 3;
      for (std::size_t p = 0; p < kSets / 2; ++p) all &= far(xs + j + 2 * p, k[p]);
      if (all == 3) {
        for (std::size_t p = 0; p < kSets / 2; ++p) {
          ++c[2 * p][held(_mm_cvtsi128_si32(k[p]))];
          ++c[2 * p + 1][held(_mm_cvtsi128_si32(_mm_shuffle_epi32(k[p], 1)))];
        }
      } else {
        for (std::size_t s = 0; s < kSets; ++s) count(c[s], xs[j + s]);
      }
    }
  }
#endif
  for (; j + kSets <= n; j += kSets)
    for (std::size_t s = 0; s < kSets; ++s) count(c[s], xs[j + s]);
  for (; j < n; ++j) count(c[0], xs[j]);
  for (std::size_t i = 0; i < m; ++i) {
    int c = 0;
    for (const std::vector<int>& set : sets) c += set[i];
    counts[i] = c;
  }
  return ANALYSIS_OK;
}

int PeakDetector(std::span<const double> x, double threshold, int width, int polarity, std::span<double> locations,
                 std::span<double> amplitudes, std::size_t* count) {
  if (width < 3 || (polarity != 0 && polarity != 1) || !count)
    return ANALYSIS_ERR_ARGUMENT;
  *count = 0;
  const std::size_t n = x.size(), wn = static_cast<std::size_t>(width);
  const std::size_t room = std::min(locations.size(), amplitudes.size());
  if (n < wn) return ANALYSIS_OK;
  // The fit over the points s .. s + width - 1 in t = j - centre, centre =
  // s + (width - 1) / 2: the t are symmetric about 0, so the slope b =
  // sum t y / sum t^2 comes apart from the constant a and the curvature c of
  // y = a + b t + c t^2, which solve a S0 + c S2 = sum y, a S2 + c S4 =
  // sum t^2 y.
  const double half = (width - 1) / 2.0;
  double s0 = 0, s2 = 0, s4 = 0;
  for (int i = 0; i < width; ++i) {
    const double t = i - half;
    s0 += 1;
    s2 += t * t;
    s4 += t * t * t * t;
  }
  const double det = s0 * s4 - s2 * s2;
  struct Fit {
    double a, b, c;
  };
  auto fitAt = [&](std::size_t s) {
    double sy = 0, sty = 0, stty = 0;
    for (int i = 0; i < width; ++i) {
      const double t = i - half, y = x[s + static_cast<std::size_t>(i)];
      sy += y;
      sty += t * y;
      stty += t * t * y;
    }
    return Fit{(sy * s4 - s2 * stty) / det, sty / s2, (s0 * stty - s2 * sy) / det};
  };
  // Peaks: the slope goes from + to -, curvature below 0; valleys the
  // mirror.  Of the two fits around the turn, the one whose slope is the
  // smaller (its vertex the nearer to its centre) gives the extreme.
  const double sense = polarity == 0 ? 1.0 : -1.0;
  Fit previous = fitAt(0);
  for (std::size_t s = 1; s + wn <= n && *count < room; ++s) {
    const Fit current = fitAt(s);
    if (sense * previous.b > 0 && sense * current.b <= 0) {
      bool useCurrent = std::fabs(current.b) <= std::fabs(previous.b);
      // The nearer fit does not curve the right way; the other may.
      if (!(sense * (useCurrent ? current : previous).c < 0)) useCurrent = !useCurrent;
      const Fit& f = useCurrent ? current : previous;
      const std::size_t start = useCurrent ? s : s - 1;
      if (sense * f.c < 0) {
        const double offset = -f.b / (2 * f.c);
        const double value = f.a - f.b * f.b / (4 * f.c);
        if (sense * (value - threshold) >= 0) {
          locations[*count] = static_cast<double>(start) + half + offset;
          amplitudes[*count] = value;
          ++*count;
        }
      }
    }
    previous = current;
  }
  return ANALYSIS_OK;
}

}  // namespace analysis
