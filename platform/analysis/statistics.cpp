// Statistics, element-by-element arithmetic, the histogram and the peak
// detector.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "analysis/analysis.h"

namespace analysis {

namespace {

// A sum with its rounding errors carried along (Knuth's two-sum, free of
// branches), over kLanes lanes so that the additions pipeline; a long
// record of equal values then sums to within a rounding of the exact sum.
constexpr int kLanes = 8;

class CompensatedSum {
 public:
  void add(int lane, double v) {
    const double s = sum_[lane] + v;
    const double b = s - sum_[lane];
    error_[lane] += (sum_[lane] - (s - b)) + (v - b);
    sum_[lane] = s;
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

// Sum of f(x[i]).
template <typename F>
double compensatedSum(std::span<const double> x, F f) {
  CompensatedSum s;
  const std::size_t n = x.size();
  const double* p = x.data();
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int lane = 0; lane < kLanes; ++lane) s.add(lane, f(p[i + lane]));
  for (; i < n; ++i) s.add(0, f(p[i]));
  return s.value();
}

double sumOf(std::span<const double> x) {
  return compensatedSum(x, [](double v) { return v; });
}

// Mean and the mean square deviation from it (two passes: the deviations
// are small numbers, not a difference of two large ones).
void meanAndVariance(std::span<const double> x, double* mean, double* variance) {
  const double n = static_cast<double>(x.size());
  const double m = sumOf(x) / n;
  *mean = m;
  *variance = compensatedSum(x, [m](double v) { return (v - m) * (v - m); }) / n;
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
  *rms = std::sqrt(compensatedSum(x, [](double v) { return v * v; }) / static_cast<double>(x.size()));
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
