// Numerical routines of the front panel's signal processing: extremes of an
// array, cubic splines, array type conversion, linear evaluation and the
// Chebyshev low-pass filter.  Every routine returns 0 on success or a
// negative AnalysisError; outputs are left unspecified on an error.
#pragma once

#include <cstddef>
#include <cstdint>

enum AnalysisError {
  ANALYSIS_OK = 0,
  ANALYSIS_ERR_SIZE = -20001,     // an array too short for the routine
  ANALYSIS_ERR_ARGUMENT = -20002, // a value out of its range (order, frequencies, ripple, type code)
  ANALYSIS_ERR_MEMORY = -20003,   // work memory could not be had
  ANALYSIS_ERR_ORDER = -20004,    // spline abscissas not strictly increasing
};

// Largest and smallest value of a[0..n-1] and their indices; of equal
// extremes the first index is reported.  NaN values are passed over (all
// NaN: both extremes NaN at index 0).  n must be at least 1.
int MaxMin1D(const double* a, std::size_t n, double* max, std::size_t* imax, double* min, std::size_t* imin);

// Second derivatives y2[0..n-1] of the cubic spline through (x[i], y[i]),
// x strictly increasing, with the second derivative b0 at x[0] and bn at
// x[n-1] (0 and 0: the natural spline).  n must be at least 2.
int Spline(const double* x, const double* y, std::size_t n, double b0, double bn, double* y2);
// The spline of Spline's output evaluated at xv (inside or outside the
// abscissas: the end pieces run on).
int SpInterp(const double* x, const double* y, const double* y2, std::size_t n, double xv, double* value);

// Element types of ConvertArrayType.
enum AnalysisType { VAL_DOUBLE = 0, VAL_FLOAT = 1, VAL_SHORT_INTEGER = 2 };
// Converts n elements from src of type srcType into dst of type dstType.
// src and dst may be the same memory (the same start address; for a wider
// dstType the memory must have room for n elements of it): the conversion
// then works in place.  Other overlaps are not allowed.  Towards an integer
// type values are rounded (halves away from zero) and clipped; NaN becomes 0.
int ConvertArrayType(const void* src, int srcType, void* dst, int dstType, std::size_t n);

// out[i] = mult * in[i] + add; in and out may be the same array.
int LinEv1D(const double* in, std::size_t n, double mult, double add, double* out);

// Chebyshev type I low-pass filter of the given order, pass-band ripple
// (dB, above 0) and cut-off fc, at the sampling rate fs (0 < fc < fs / 2),
// designed through the bilinear transform and run over in[0..n-1] from rest
// into out (may be in).  An even order has a gain of -ripple dB at DC, an
// odd order 0 dB.
int Ch_LPF(const double* in, std::size_t n, double fs, double fc, double ripple, int order, double* out);
