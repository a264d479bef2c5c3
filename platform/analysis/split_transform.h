// The real-to-complex transform of a length whose complex transform of m
// points (m = n / 2 for an even record of n, taken as m complex values,
// its even samples the real parts and its odd ones the imaginary parts, as
// the chirp takes it; m = n for an odd record, its samples as they are)
// has a large part P that FFTW transforms without taking memory (its
// factors 2, 3, 5, 7, 11 and 13) and a rough rest r = m / P, split as
// Cooley and Tukey do: r transforms of P points over the values r apart,
// the twiddle factors, then P transforms of r points (of an odd record
// only the (P + 1) / 2 whose outputs the real transform does not repeat
// conjugated), each by Bluestein's chirp over a short convolution, and the
// n / 2 + 1 bins gathered (unpacked, for an even record) from them.  The
// short convolutions run row by row in cache, where the chirp's one long
// convolution streams through memory.  Made once for a length and kept by
// the transform roads (transform_roads.h); executing it allocates nothing.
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
  // Whether a split is made for records of n points: m at most kLongest,
  // its part P at least kLeastPart and its rest r 2 to kLongestRest.
  static bool suits(std::size_t n);
  static constexpr std::size_t kLeastPart = 8;
  static constexpr std::size_t kLongestRest = std::size_t(1) << 15;
  static constexpr std::size_t kLongest = std::size_t(1) << 22;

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
  // The quickest of the convolution lengths that hold 2r - 1 points, by
  // FFTW's times measured for each kind of length.
  static std::size_t quickestConvolution(std::size_t r);
  // Rows [from, to): twiddled, convolved with the chirp, into their place
  // in the rows; through the scratch rows of the half.
  void convolveRows(std::size_t from, std::size_t to, int half);
  // The even record's bins k and m - k for k in [from, to), 1 <= from.
  void unpack(std::size_t from, std::size_t to, fftw_complex* out) const;
  // The odd record's bins k for k in [from, to).
  void gather(std::size_t from, std::size_t to, fftw_complex* out) const;

  bool odd_ = false;  // the record's length odd
  std::size_t n_ = 0;  // the record's points
  std::size_t m_ = 0;  // the complex transform's points: n / 2 for an even record, n for an odd one
  std::size_t p_ = 0;  // the part P
  std::size_t r_ = 0;  // the rest r = m / P
  std::size_t q_ = 0;  // the rows convolved: P, or (P + 1) / 2 for an odd record
  std::size_t l_ = 0;  // the short convolutions' points
  std::size_t s_ = 0;  // complex values from one row to the next: l and a little
  std::size_t r1_ = 0;  // the first of the two halves of the P-point transforms
  // q rows of s complex values, each ending as its convolution with the
  // chirp; an even record's row k1 first holds the k1-th outputs of the r
  // transforms of P points.
  WorkBuffer rows_;
  // An odd record's transforms of P points in FFTW's half-complex form,
  // their k-th values in row k of r values.
  WorkBuffer halfComplex_;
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
