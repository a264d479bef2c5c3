// Conversion of a module code into a measured value.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// (code / 2^11 - 1) * range + offset.  No range check: any double is
// computed by the same formula.
double kivodrvMath_measVal(double code, double range, double offset);

#ifdef __cplusplus
}
#endif
