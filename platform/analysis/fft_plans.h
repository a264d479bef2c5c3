// The transforms' plans and work memory, private to the analysis layer.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>

namespace analysis::detail {

// Kinds of transform the plan cache keeps.
enum class PlanKind {
  RealToComplex,  // out of place, real input of n, n / 2 + 1 complex outputs
  ComplexToReal,  // out of place, n / 2 + 1 complex inputs (overwritten), n real outputs
  ComplexForward,   // in place on interleaved complex values
  ComplexBackward,  // the same, e^{+2 pi i jk / n}, unscaled
  RealToComplexInPlace,  // in place on n + 2 doubles (a and b the same array)
  RealToHalfComplex,     // out of place, n real values into their half-complex form (FFTW's R2HC), input kept
  RealToComplexTwoThreads,  // RealToComplex executed on two threads (FFTW's own), input kept
};

// The plan for n points of the kind on arrays of the alignment of a and b
// (the input and output of a real transform; the one array, twice, of an
// in-place complex one), made on first use with FFTW_ESTIMATE (which leaves the
// arrays alone) and kept for later calls; null when FFTW cannot make one.
// The plan may be executed with the new-array functions on any arrays of the
// same alignments and placement, from any thread, while it is held.
// *allocates, when given, tells whether executing the plan takes fresh
// memory each time (FFTW's buffered, Rader and Bluestein solvers do).
std::shared_ptr<fftw_plan_s> plan(PlanKind kind, int n, double* a, double* b, bool* allocates = nullptr);

// A plan of `howmany` complex transforms of n points (sign FFTW_FORWARD or
// FFTW_BACKWARD), the t-th reading in[t * idist + j * istride] and writing
// out[t * odist + k * ostride] (in and out the same array: in place), made
// with FFTW_ESTIMATE (the arrays left alone; the input kept where out of
// place), FFTW_UNALIGNED added when `unaligned`: such a plan may execute on
// arrays of any alignment, the others on arrays of the alignments of in and
// out.  Not kept by the cache: it is its holder's, destroyed when the last
// holder lets go of it.  Null when FFTW cannot make one; *allocates as for
// plan().
std::shared_ptr<fftw_plan_s> manyPlan(int n, int howmany, fftw_complex* in, int istride, int idist,
                                      fftw_complex* out, int ostride, int odist, int sign, bool unaligned,
                                      bool* allocates);
// The same of real transforms into FFTW's half-complex form (R2HC), the
// strides and distances counted in values.
std::shared_ptr<fftw_plan_s> manyHalfComplexPlan(int n, int howmany, double* in, int istride, int idist, double* out,
                                                 int ostride, int odist, bool unaligned, bool* allocates);

// This thread's complex work array of at least n values, kept for the next
// call (a spectrum of a long record then writes into memory the process
// already has); null when it cannot be had.  Large arrays are advised to
// huge pages before their first touch.
fftw_complex* complexWork(std::size_t n);

// The kept plans of n points destroyed (n 0: every one); a plan a transform
// is executing goes when it ends.
void releasePlans(int n);
// The calling thread's work array given back.
void releaseThreadWork();

}  // namespace analysis::detail
