// Statistics, element-by-element arithmetic, the histogram and the peak
// detector.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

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
  const std::size_t lastInterval = m - 1;
  std::array<std::vector<int>, kSets> sets;
  for (std::vector<int>& c : sets) c.assign(m, 0);
  constexpr double kNear = 1e-13;  // far beyond the product's few roundings
  const auto interval = [&](double v) -> std::size_t {
    const double d = v - base;
    const double q = d * inverse;
    const std::size_t k = static_cast<std::size_t>(q);
    const double fraction = q - static_cast<double>(k);
    const double near = kNear * (q + 1.0);
    const std::size_t i = fraction < near || fraction > 1.0 - near ? static_cast<std::size_t>(d / w) : k;
    return i < lastInterval ? i : lastInterval;
  };
  const std::size_t n = x.size();
  const double* xs = x.data();
  std::size_t j = 0;
  for (; j + kSets <= n; j += kSets)
    for (std::size_t s = 0; s < kSets; ++s) {
      // NaN fails both comparisons; infinities lie outside.
      const double v = xs[j + s];
      if (v >= base && v <= top) ++sets[s][interval(v)];
    }
  for (; j < n; ++j) {
    const double v = xs[j];
    if (v >= base && v <= top) ++sets[0][interval(v)];
  }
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
