// The real-to-complex transform of an even length n whose complex half
// m = n / 2 has a large part P that FFTW transforms without taking memory
// (its factors 2, 3, 5, 7, 11 and 13) and a rough rest r = m / P: the
// record taken as m complex values (its even samples the real parts, its
// odd ones the imaginary parts, as the chirp takes it), split as
// Cooley and Tukey do: r transforms of P points over the values r apart,
// the twiddle factors, then P transforms of r points, each by Bluestein's
// chirp over a short convolution of 2^a or 3 * 2^a points, and the even
// record's n / 2 + 1 bins unpacked from them.  The short convolutions run
// row by row in cache, where the chirp's one long convolution of about n
// points streams through memory.  Made once for a length and kept by the
// transform roads (transform_roads.h); executing it allocates nothing.
// Private to the analysis layer.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <span>

#include "analysis/analysis.h"

namespace analysis::detail {

class Split {
 public:
  // The split of records of n points, its tables and plans made; null when
  // n is outside suits() or the memory or plans cannot be had, or a plan
  // would take memory at execution.
  static std::unique_ptr<Split> make(std::size_t n);
  // Whether a split is made for records of n points: n even, at most
  // kLongestHalf complex values, whose part P is at least kLeastPart and
  // whose rest r is 2 to kLongestRest.
  static bool suits(std::size_t n);
  static constexpr std::size_t kLeastPart = 8;
  static constexpr std::size_t kLongestRest = std::size_t(1) << 15;
  static constexpr std::size_t kLongestHalf = std::size_t(1) << 22;

  // The n / 2 + 1 complex values of the transform of the n values of x
  // (n the split's length) into out.  One execution at a time.
  void transform(std::span<const double> x, fftw_complex* out);

  std::size_t length() const { return n_; }
  std::size_t part() const { return p_; }
  std::size_t rest() const { return r_; }
  std::size_t convolution() const { return l_; }
  // The bytes of its arrays.
  std::size_t bytes() const;

  Split(const Split&) = delete;
  Split& operator=(const Split&) = delete;

 private:
  Split() = default;
  bool prepare(std::size_t n);
  // Rows [from, to): twiddled, convolved with the chirp, left in place;
  // through the scratch rows of the half.
  void convolveRows(std::size_t from, std::size_t to, int half);
  // The bins k and m - k for k in [from, to), 1 <= from.
  void unpack(std::size_t from, std::size_t to, fftw_complex* out) const;

  std::size_t n_ = 0;  // the record's points
  std::size_t m_ = 0;  // the complex values: n / 2
  std::size_t p_ = 0;  // the part P
  std::size_t r_ = 0;  // the rest r = m / P
  std::size_t l_ = 0;  // the short convolutions' points
  std::size_t s_ = 0;  // complex values from one row to the next: l and a little
  std::size_t r1_ = 0;  // the first of the two halves of the P-point transforms
  // P rows of s complex values: row k1 first holds the k1-th outputs of the
  // r transforms of P points, then its convolution with the chirp.
  WorkBuffer rows_;
  // The twiddle factors exp(-2 pi i j k1 / m) times the conjugate chirp
  // exp(-i pi j^2 / r), row k1 by row, r complex values each.
  WorkBuffer twiddle_;
  // The chirp exp(i pi j^2 / r), j < r, complex.
  WorkBuffer chirp_;
  // The spectrum of the chirp w_t, t from -(r - 1) to r - 1 placed
  // circularly on l points, scaled by 1 / l.
  WorkBuffer kernel_;
  // Two rows of l complex values for each half: the twiddled row (its
  // values from r on zero for good) and its spectrum.
  WorkBuffer scratch_;
  // The transforms of P points of each half, on records aligned as FFTW's
  // SIMD wants them [0] and on any [1]; the short convolution's forward
  // transform (a twiddled row into its spectrum) and backward one (the
  // spectrum into its row).
  std::shared_ptr<fftw_plan_s> first_[2][2];
  std::shared_ptr<fftw_plan_s> forward_, backward_;
};

}  // namespace analysis::detail
