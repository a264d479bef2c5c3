#include "analysis/analysis.h"

// Filled in with the routines' implementations.
int MaxMin1D(const double*, std::size_t, double*, std::size_t*, double*, std::size_t*) { return ANALYSIS_ERR_SIZE; }
int Spline(const double*, const double*, std::size_t, double, double, double*) { return ANALYSIS_ERR_SIZE; }
int SpInterp(const double*, const double*, const double*, std::size_t, double, double*) { return ANALYSIS_ERR_SIZE; }
int ConvertArrayType(const void*, int, void*, int, std::size_t) { return ANALYSIS_ERR_ARGUMENT; }
int LinEv1D(const double*, std::size_t, double, double, double*) { return ANALYSIS_ERR_SIZE; }
int Ch_LPF(const double*, std::size_t, double, double, double, int, double*) { return ANALYSIS_ERR_SIZE; }
