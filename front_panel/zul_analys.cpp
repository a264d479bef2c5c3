// The pulse finder.
//
// A level-crossing search whose levels refine themselves.  Each sample d is
// seen as x = (d − zero) × sign (sign +1 for positive pulses, −1 for
// negative ones), so a negative pulse is found exactly as a positive one; a
// sample that is no finite number counts as the zero level (x = 0) in every
// test, while the records keep the raw value.  The first search of a pulse
// uses levels taken from the operator's amplitude threshold; the pulse is
// then searched again with the 10, 50 and 90 % levels of its own measured
// top until the working values settle within 1 % (at most 10 rounds).
//
// Every walk stays inside [0, n) and every sweep stops at n: a pulse that
// the record cuts off is dropped, and the scan only ever moves forward.
#include "zul_analys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int PULSE_MAX_ROUNDS = 10;       // refinement rounds per pulse, at most
constexpr double PULSE_LEVEL_TOL = 0.01;   // the working values settle within 1 %

constexpr double kLevel10 = 0.1;
constexpr double kLevel50 = 0.5;
constexpr double kLevel90 = 0.9;
// The first search: the amplitude threshold stands for 99 % of the edge, the
// falling threshold is 85 % of that amplitude (50 % for an amplitude of
// about zero).
constexpr double kFirstAmplitudeShare = 0.99;
constexpr double kFirstFall = 0.85;
constexpr double kFirstFallSmall = 0.5;
constexpr double kSmallAmplitude = 1e-6;
constexpr double kSettlingBand = 0.1;  // of the overshoot, above the top level

// The working state of one pass: the scan position, the nine working indices
// w0..w8 (the future idx[0..8]), the top points, the top line
// line(k) = s·k + c and the values V0..V7 of the convergence test.
struct SearchState {
  const double* data = nullptr;
  std::int32_t n = 0;
  double zero = 0;
  double sign = 1;
  double minSamples = 0;  // the narrowest pulse, 50 % width in samples

  std::int32_t pos = 0;
  std::int32_t w[9] = {};
  std::int32_t q1 = 0, mid = 0, q3 = 0;
  std::int32_t settle = 0;
  double A = 0, B = 0, T = 0;
  double s = 0, c = 0;
  double maximum = 0;
  double thr = 0;
  bool firstSearch = false;
  double V[8] = {};

  double x(std::int32_t k) const {
    const double d = data[k];
    return std::isfinite(d) ? (d - zero) * sign : 0.0;
  }
  double line(std::int32_t k) const { return s * k + c; }
};

// The stretch counts of the working values: a rise or fall of 0 samples
// counts as 1.
double atLeastOne(std::int32_t d) { return d == 0 ? 1.0 : double(d); }

void workingEdges(SearchState& st) {
  st.V[1] = double(st.w[7]) - st.w[1];
  st.V[2] = st.w[1];
  st.V[3] = atLeastOne(st.w[2] - st.w[0]);
  st.V[4] = atLeastOne(st.w[8] - st.w[6]);
  st.V[7] = st.w[7];
}

// Passes over the stretch from i on whose samples keep their class (x at
// most `bound`, or with kAtLeast at least `bound`) in one tight loop:
// w[from..to] would take each index of it in turn, so they take the index
// where it ends, which i becomes.  False when it runs to the end of the
// data (i = n, w[from..to] = n - 1).
template <bool kAtLeast>
bool passStretch(SearchState& st, std::int32_t& i, int from, int to, double bound) {
  const auto stays = [bound](double v) { return kAtLeast ? v >= bound : v <= bound; };
  std::int32_t j = i;
#ifdef __SSE2__
  // Four samples at a time while all of them stay: each lane takes x as
  // SearchState::x does, (d - zero) * sign, and 0 where d is no finite
  // number (d - d is 0 only for a finite d).
  {
    const __m128d zero = _mm_set1_pd(st.zero), sign = _mm_set1_pd(st.sign), b = _mm_set1_pd(bound);
    const __m128d none = _mm_setzero_pd();
    const auto staying = [&](const double* d2) {
      const __m128d d = _mm_loadu_pd(d2);
      const __m128d finite = _mm_cmpeq_pd(_mm_sub_pd(d, d), none);
      const __m128d x = _mm_and_pd(finite, _mm_mul_pd(_mm_sub_pd(d, zero), sign));
      return _mm_movemask_pd(kAtLeast ? _mm_cmpge_pd(x, b) : _mm_cmple_pd(x, b));
    };
    while (j + 4 <= st.n && (staying(st.data + j) & staying(st.data + j + 2)) == 3) j += 4;
  }
#endif
  while (j < st.n && stays(st.x(j))) ++j;
  if (j == st.n) {
    for (int k = from; k <= to; ++k) st.w[k] = st.n - 1;
    i = st.n;
    return false;
  }
  i = j;
  return true;
}

// The level-crossing search from the scan position with rising amplitude a
// and falling amplitude b.  False when the scan reached the end of the data
// (the pulse in hand is incomplete).  A pulse narrower than the minimum
// width is passed over and the next one searched.
bool zul_nextPulse(SearchState& st, double a, double b) {
  const std::int32_t n = st.n;
  const bool first = st.firstSearch;
  const double up10 = kLevel10 * a, up50 = kLevel50 * a, up90 = kLevel90 * a;
  const double down10 = kLevel10 * b, down50 = kLevel50 * b, down90 = kLevel90 * b;
  for (;;) {
    // Leading edge.  Before a sample is classed, every w_k with k at or above
    // the previous sample's class takes its index, so w_k ends as the first
    // index of the final stretch above level k.
    std::int32_t i = st.pos;
    int prev = 0;
    bool found = false;
    for (; i < n; ++i) {
      // A stretch below 10 % moves w0..w4 along with it.
      if (prev == 0 && !passStretch<false>(st, i, 0, 4, up10)) break;
      for (int k = prev; k <= 4; ++k) st.w[k] = i;
      const double v = st.x(i);
      if (v <= up10)
        prev = 0;
      else if (v <= up50)
        prev = 1;
      else if (v <= up90)
        prev = 2;
      else if (first && v <= st.thr)
        prev = 3;
      else if (first && v < st.maximum)
        prev = 4;
      else {
        found = true;
        break;
      }
    }
    if (!found) {
      st.pos = n;
      return false;
    }
    const std::int32_t e = i;

    // Trailing edge, from e + 1, to the first sample below 10 %.
    i = e + 1;
    for (int k = 5; k <= 8; ++k) st.w[k] = i;
    prev = 5;
    found = false;
    for (; i < n; ++i) {
      // A stretch of the top at or above 90 % moves w6..w8 along with it.
      if (prev == 6 && !first && !passStretch<true>(st, i, 6, 8, down90)) break;
      // In the first search, a stretch at or above the falling threshold
      // likewise moves w5..w8.
      if (prev == 5 && first && !passStretch<true>(st, i, 5, 8, st.thr)) break;
      for (int k = prev; k <= 8; ++k) st.w[k] = i;
      const double v = st.x(i);
      if (first && v >= st.thr)
        prev = 5;
      else if (v >= down90)
        prev = 6;
      else if (v >= down50)
        prev = 7;
      else if (v >= down10)
        prev = 8;
      else {
        found = true;
        break;
      }
    }
    if (!found) {
      st.pos = n;
      return false;
    }
    st.pos = i;
    // A NaN minimum width skips nothing.
    if (double(st.w[7]) - st.w[1] < st.minSamples) continue;
    return true;
  }
}

// The top line through the samples at the first quarter point and the
// middle of the top (the span between w2 and w6).
void zul_fitTop(SearchState& st) {
  const std::int64_t w2 = st.w[2], w6 = st.w[6];
  const std::int64_t mid = (w2 + w6) / 2;
  st.mid = std::int32_t(mid);
  st.q1 = std::int32_t((w2 + mid) / 2);
  st.q3 = std::int32_t((w6 + mid) / 2);
  st.A = st.x(st.q1);
  st.B = st.x(st.mid);
  st.s = (st.B - st.A) / (double(st.q3) - st.q1 + 1);
  st.c = st.A - st.s * st.q1;
}

// The 90 % points adjusted against the top line, the top level and the
// working values of the convergence test.
void zul_refineFront(SearchState& st) {
  zul_fitTop(st);
  for (std::int32_t k = st.w[2]; k > st.w[1]; --k) {
    st.w[2] = k;
    if (st.x(k) <= st.line(k)) break;
  }
  for (std::int32_t k = st.w[6]; k < st.w[7]; ++k) {
    st.w[6] = k;
    if (st.x(k) <= st.line(k)) break;
  }
  zul_fitTop(st);
  st.T = (st.A + st.B) / 2;
  if (st.q1 >= st.w[2]) {
    st.settle = st.q1;
    for (std::int32_t k = st.w[2]; k <= st.q1; ++k)
      if (st.x(k) >= st.A) {
        st.settle = k;
        break;
      }
  }
  st.V[0] = st.T;
  workingEdges(st);
  st.V[5] = st.V[6] = 0;
}

// One value of the convergence test: |old − new| ≤ 1 % of old, old with its
// sign (a negative old value never passes); a comparison with a NaN passes.
bool settled(double oldValue, double newValue) {
  return !(std::fabs(oldValue - newValue) > PULSE_LEVEL_TOL * oldValue);
}

// The overshoot above the top line after the leading edge, the maximum and
// the settling point.
void zul_refineBack(SearchState& st) {
  zul_fitTop(st);
  if (st.w[2] < st.q1) {
    st.w[3] = st.q1 - 1;
    for (std::int32_t k = st.w[2]; k < st.q1; ++k)
      if (st.x(k) > st.line(k)) {
        st.w[3] = k;
        break;
      }
  }
  if (st.w[3] <= st.q1) {
    st.w[5] = st.q1;
    for (std::int32_t k = st.w[3]; k <= st.q1; ++k)
      if (st.x(k) <= st.line(k)) {
        st.w[5] = k;
        break;
      }
  }
  st.maximum = st.x(st.w[3]);
  st.w[4] = st.w[3];
  for (std::int32_t k = st.w[3] + 1; k <= st.w[5]; ++k) {
    const double v = st.x(k);
    if (v > st.maximum) {
      st.maximum = v;
      st.w[4] = k;
    }
  }
  st.V[5] = double(st.w[5]) - st.w[3];
  st.V[6] = st.maximum - st.T;
  if (st.maximum < st.T) st.V[5] = st.V[6] = 0;
  if (st.w[5] <= st.q1) {
    st.settle = st.q1;
    const double band = st.T + kSettlingBand * st.V[6];
    for (std::int32_t k = st.w[5]; k <= st.q1; ++k)
      if (st.x(k) <= band) {
        st.settle = k;
        break;
      }
  }
  workingEdges(st);
}

// The record of the pulse in hand.  The pulse start walks down from w0 at
// most ⌈V1 / 2⌉ samples (w0 included, never below 0) to the first sample at
// or below the zero level.
void fillRecord(const SearchState& st, double step, double t0, PulseRec& r) {
  r.topLevel = st.T * st.sign;
  r.topFirst = st.A * st.sign;
  r.topMiddle = st.B * st.sign;
  r.width50 = (double(st.w[7]) - st.w[1]) * step;
  r.tLead50 = t0 + st.w[1] * step;
  r.tTrail50 = t0 + st.w[7] * step;
  r.riseTime = st.V[3] * step;
  r.fallTime = st.V[4] * step;
  r.overshootTime = st.V[5] * step;
  r.overshoot = st.V[6] * st.sign;
  for (int k = 0; k < 9; ++k) r.idx[k] = st.w[k];
  r.idx[9] = st.q1;
  r.idx[10] = st.mid;
  r.idx[11] = st.q3;
  r.idx[12] = st.settle;
  r.idx[13] = st.w[0];
  const std::int64_t walk = (std::int64_t(st.w[7]) - st.w[1] + 1) / 2;
  std::int64_t done = 0;
  for (std::int32_t k = st.w[0]; k >= 0 && done < walk; --k, ++done)
    if (st.x(k) <= 0) {
      r.idx[13] = k + 1;
      break;
    }
  for (int k = 0; k < 14; ++k) r.val[k] = st.data[r.idx[k]];
}

// Every pulse start traced back to the sample after the last one at or below
// the zero level, but not to or before the previous pulse's end.
void zul_traceStarts(const SearchState& st, PulseRec* records, int count) {
  for (int r = 0; r < count; ++r) {
    PulseRec& rec = records[r];
    std::int32_t start = rec.idx[0];
    for (std::int32_t k = rec.idx[0]; k >= 0; --k) {
      if (st.x(k) <= 0) {
        start = k + 1;
        break;
      }
      if (r > 0 && k <= records[r - 1].idx[8]) break;
    }
    rec.idx[13] = start;
    rec.val[13] = st.data[start];
  }
}

// One polarity into records[0 .. capacity-1]; returns the count.
int zul_findPulses(const double* data, int n, double sign, double step, double t0, double minWidth, double zero,
                   double amplitude, PulseRec* records, int capacity, int trace,
                   const std::atomic<std::int16_t>* abort, const std::function<void()>& yield) {
  SearchState st;
  st.data = data;
  st.n = n;
  st.zero = zero;
  st.sign = sign;
  st.minSamples = std::trunc(minWidth / step);
  st.pos = 0;
  int count = 0;
  while (count < capacity) {
    if (abort) {
      if (yield) yield();
      if (abort->load(std::memory_order_relaxed) != 0) break;
    }
    const double A0 = amplitude / kFirstAmplitudeShare;
    st.A = st.B = st.T = A0;
    st.maximum = 0;
    st.thr = std::fabs(A0) > kSmallAmplitude ? kFirstFall * A0 : kFirstFallSmall * A0;
    st.firstSearch = true;
    if (!zul_nextPulse(st, st.A, st.B)) break;
    st.firstSearch = false;
    zul_refineFront(st);

    bool complete = true;
    for (int round = 0; round < PULSE_MAX_ROUNDS; ++round) {
      double old[8];
      std::copy(std::begin(st.V), std::end(st.V), old);
      st.pos = st.w[0];
      if (!zul_nextPulse(st, st.A, st.B)) {
        complete = false;
        break;
      }
      zul_refineFront(st);
      bool all = true;
      for (int k = 0; k < 8; ++k) all = all && settled(old[k], st.V[k]);
      if (all) break;
    }
    if (!complete) break;

    zul_refineBack(st);
    fillRecord(st, step, t0, records[count]);
    ++count;
    st.pos = st.w[8];
    if (st.w[8] >= n) break;
  }
  if (trace) zul_traceStarts(st, records, count);
  return count;
}

// The two polarities merged in order of the leading 50 % crossing, a tie to
// the positive pulse, at most capacity records.
int zul_mergePulses(const PulseRec* positive, int nPositive, const PulseRec* negative, int nNegative,
                    PulseRec* records, int capacity) {
  if (nPositive == 0 || nNegative == 0) {
    const PulseRec* from = nPositive == 0 ? negative : positive;
    const int count = std::min(capacity, nPositive + nNegative);
    std::copy(from, from + count, records);
    return count;
  }
  int i = 0, j = 0, k = 0;
  while (k < capacity && (i < nPositive || j < nNegative)) {
    if (j >= nNegative || (i < nPositive && positive[i].tLead50 <= negative[j].tLead50))
      records[k++] = positive[i++];
    else
      records[k++] = negative[j++];
  }
  return k;
}

}  // namespace

int zul_AnalysPulse(int polarity, const double* data, int n, double step, double t0, double minWidth, double zero,
                    double amplitude, PulseRec* records, int capacity, int trace,
                    const std::atomic<std::int16_t>* abort, const std::function<void()>& yield) {
  if (polarity < 0 || polarity > 2) return 0;
  if (n <= 0 || capacity <= 0 || !data || !records) return 0;
  if (!std::isfinite(step) || step <= 0) return 0;

  if (polarity != 2)
    return zul_findPulses(data, n, polarity == 0 ? 1.0 : -1.0, step, t0, minWidth, zero, amplitude, records,
                          capacity, trace, abort, yield);

  if (abort && abort->load(std::memory_order_relaxed) != 0) return 0;
  // Every pulse ends one sample further on than the last, so a pass finds
  // fewer than n: the scratch arrays need no more room than that.
  const int room = std::min(capacity, n);
  std::vector<PulseRec> positive, negative;
  try {
    positive.resize(std::size_t(room));
    negative.resize(std::size_t(room));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const int nPositive = zul_findPulses(data, n, 1.0, step, t0, minWidth, zero, amplitude, positive.data(), room,
                                       trace, abort, yield);
  const int nNegative = zul_findPulses(data, n, -1.0, step, t0, minWidth, zero, amplitude, negative.data(), room,
                                       trace, abort, yield);
  return zul_mergePulses(positive.data(), nPositive, negative.data(), nNegative, records, capacity);
}
