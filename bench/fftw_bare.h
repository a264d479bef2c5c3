// The bare reference of the spectrum builds: FFTW's real-to-complex
// transform of a record in double precision, its plan made beforehand
// (FFTW_ESTIMATE) and used again, as the analysis layer keeps its plans
// (bench_fft.cpp, bench_fp_session.cpp).
#pragma once

#include <fftw3.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/clock.h"

namespace bench {

// The least seconds of `tries` executions of the transform of the n values
// of x; -1 when the arrays or the plan could not be had.  The arrays lie on
// huge pages where the kernel allows, as the analysis layer keeps its own
// work array: fewer page-table misses over a quarter of a gigabyte make the
// transform itself faster, and the reference is the transform at its
// fastest.  Both arrays are touched before the timed transforms.
inline double bareFftwSeconds(const double* x, std::uint32_t n, int tries) {
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  const std::size_t inBytes = std::size_t(n) * sizeof(double), outBytes = (n / 2 + 1) * sizeof(fftw_complex);
  void* in = nullptr;
  void* out = nullptr;
  if (posix_memalign(&in, kHugePage, inBytes) != 0) in = nullptr;
  if (posix_memalign(&out, kHugePage, outBytes) != 0) out = nullptr;
  double best = -1;
  if (in && out) {
    madvise(in, inBytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    madvise(out, outBytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    double* re = static_cast<double*>(in);
    fftw_complex* spectrum = static_cast<fftw_complex*>(out);
    fftw_plan plan = fftw_plan_dft_r2c_1d(int(n), re, spectrum, FFTW_ESTIMATE);
    if (plan) {
      std::copy(x, x + n, re);
      std::memset(out, 0, outBytes);
      for (int i = 0; i < tries; ++i) {
        const double t0 = util::timer();
        fftw_execute(plan);
        const double seconds = util::timer() - t0;
        best = i == 0 ? seconds : std::min(best, seconds);
      }
      fftw_destroy_plan(plan);
    }
  }
  std::free(in);
  std::free(out);
  return best;
}

}  // namespace bench
