// The roads of the real transform: for each length, the way its transforms
// are computed, chosen once by trial executions and kept with what it needs
// (transform_roads.cpp tells how).  Private to the analysis layer.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <span>

#include "analysis/analysis.h"

namespace analysis::detail {

// The n / 2 + 1 complex values of the transform of the n >= 2 values of x
// into this thread's work array, *out pointing at it; the record is read
// only.  An AnalysisError on failure.
int realTransform(std::span<const double> x, fftw_complex** out);

// The roads' arrays given back (the choices kept); n 0 or each length's
// road and choice forgotten (n 0: every one).
void releaseRoadArrays();
void forgetRoads(std::size_t n);

// The transforms of n points take `road` from the next on, without trials
// (Unchosen: chosen anew by trial at the next); false when that road cannot
// take n.  The seam through which the tests try every road of a length.
bool setRoad(std::size_t n, TransformRoad road);

// The kind of the road kept with its arrays for n points (Unchosen: none
// kept, FFTW's plan serving): whether the road of a length could be made.
TransformRoad keptRoad(std::size_t n);

}  // namespace analysis::detail
