// The least and the greatest of an array of doubles, in one vectorised
// pass: the graphs autoscale long traces by it, and the sample store keeps
// the range of each record it writes.
#pragma once

#include <cstddef>

namespace util {

// The least and the greatest of n values, joined into lo and hi (which
// start as they are passed). Values that are no numbers (NaN) are left out;
// infinities count.
void minMaxOf(const double* v, std::size_t n, double& lo, double& hi);
// Copies n values to out (the two may not overlap) and joins their least
// and greatest into lo and hi as minMaxOf does, in the same pass: each
// value is read once.
void copyMinMaxOf(double* out, const double* v, std::size_t n, double& lo, double& hi);
// The same, each value stored to both out and also (neither may overlap v).
void copyTwiceMinMaxOf(double* out, double* also, const double* v, std::size_t n, double& lo, double& hi);
// The least and the greatest finite value of n values into lo and hi
// (whatever they held before): lo > hi when none of them is finite.
void finiteMinMaxOf(const double* v, std::size_t n, double& lo, double& hi);

}  // namespace util
