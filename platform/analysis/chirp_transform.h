// The real-to-complex transform of any length through a circular
// convolution (Bluestein's chirp) of a length FFTW transforms fast and
// without taking memory at execution: 2^a or 3 * 2^a points.  An even
// record of n points is taken as n / 2 complex values (its even samples the
// real parts, its odd ones the imaginary parts), so that the convolution
// is about n points long; an odd record is convolved only over the n / 2 + 1
// outputs the real transform has, about 1.5 n points.  Made once for a
// length and kept by the transform roads (transform_roads.h); executing it
// allocates nothing.  Private to the analysis layer.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <span>

#include "analysis/analysis.h"

namespace analysis::detail {

class Chirp {
 public:
  // The chirp of records of n points, its tables and plans made; null when
  // n is outside chirpSuits or the memory or plans cannot be had.
  static std::unique_ptr<Chirp> make(std::size_t n);
  // Whether a chirp is made for records of n points: 2 and more, with a
  // convolution of at most kLongestConvolution points.
  static bool suits(std::size_t n);
  static constexpr std::size_t kLongestConvolution = std::size_t(3) << 20;

  // The n / 2 + 1 complex values of the transform of the n values of x
  // (n the chirp's length) into out.  One execution at a time.
  void transform(std::span<const double> x, fftw_complex* out);

  std::size_t length() const { return n_; }
  std::size_t convolution() const { return l_; }
  // The bytes of its arrays.
  std::size_t bytes() const;

  Chirp(const Chirp&) = delete;
  Chirp& operator=(const Chirp&) = delete;

 private:
  Chirp() = default;
  bool prepare(std::size_t n);

  std::size_t n_ = 0;  // the record's points
  std::size_t m_ = 0;  // the points of the complex transform: n / 2 for even n, else n
  std::size_t k_ = 0;  // its outputs needed: m for even n, else n / 2 + 1
  std::size_t l_ = 0;  // the convolution's points
  // The chirp exp(i pi j^2 / m), j < m, by its cosines and sines.
  WorkBuffer cosine_, sine_;
  // The half spectra (l / 2 + 1 complex values) of the kernel's real and
  // imaginary parts, scaled by 1 / l.
  WorkBuffer kernelCos_, kernelSin_;
  // The two real sequences convolved, each l + 2 values (transformed in
  // place), and the convolutions' real and imaginary parts, l values each.
  WorkBuffer re_, im_, yr_, yi_;
  std::shared_ptr<fftw_plan_s> forward_, backward_;
};

}  // namespace analysis::detail
