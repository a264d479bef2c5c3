// The real-to-complex transform of any length through a circular
// convolution of power-of-two length (Bluestein's chirp), for the lengths
// whose FFTW plan takes fresh buffers at every execution: its plans and
// arrays are made once for a length and kept, so a transform of a length
// seen before allocates nothing.  Private to the analysis layer.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <span>

namespace analysis::detail {

// Whether the chirp transform takes records of n points: 2 to 1,048,576
// (its arrays take about a hundred times n bytes; longer records go to
// FFTW's own plan).
bool chirpSuits(std::size_t n);
// The n / 2 + 1 complex values of the transform of the n >= 2 values of x
// into out; false when its arrays or plans cannot be had (out then as it was).
bool chirpRealTransform(std::span<const double> x, fftw_complex* out);
// The calling thread's chirp arrays given back.
void releaseChirpWork();

}  // namespace analysis::detail
