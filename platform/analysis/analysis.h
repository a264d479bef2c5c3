// Numerical routines of the front panel's signal processing: extremes of an
// array, cubic splines, array type conversion, linear evaluation, the
// Chebyshev low-pass filter, windows, transforms and spectra, statistics,
// the histogram, the peak detector and the wave generators.  Every routine
// returns 0 on success or a negative AnalysisError; outputs are left
// unspecified on an error.  ANALYSIS_ERR_SIZE: an array too short or of
// another length than its partner, or no samples where a result needs some
// (nothing is read or written outside the spans); ANALYSIS_ERR_ARGUMENT: a
// code, value or pointer out of its range, or a spectrum without a peak;
// ANALYSIS_ERR_MEMORY: work memory or a transform plan could not be had.
// Nothing is kept between calls but the transforms' plans and roads, each
// thread's transform work array, and the one noise generator of WhiteNoise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace analysis {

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

// ---- windows and spectra ----

// Window constants: equivalent noise bandwidth in bins and coherent gain.
struct WindowConstants {
  double enbw, coherentGain;
};
// Window codes.
enum WindowCode {
  WIN_NONE = 0,
  WIN_HANNING = 1,
  WIN_HAMMING = 2,
  WIN_BLACKMAN_HARRIS = 3,
  WIN_EXACT_BLACKMAN = 4,
  WIN_BLACKMAN = 5,
  WIN_FLAT_TOP = 6,
};
// The window of the code applied in place: the periodic cosine sum
// a0 - a1 cos(2 pi j / n) + a2 cos(4 pi j / n) - ... divided by its
// coherent gain a0, so that a bin-centred sine keeps its amplitude; the
// window's constants into *wc (may be null).  Another code: an error, the
// data untouched.
int ScaledWindow(std::span<double> x, int code, WindowConstants* wc);
// The same with a window parameter (not used by the codes above).
int ScaledWindowEx(std::span<double> x, int code, double parameter, WindowConstants* wc);

// ScaledWindowEx's window over the values of x written into out (at least
// as long; the same array, or one that does not overlap it), x unchanged.
int ScaledWindowCopy(std::span<const double> x, std::span<double> out, int code, WindowConstants* wc);

// Single-sided amplitude spectrum of the n samples into n / 2 values in RMS
// volts (amp[0] = |X0| / n, amp[k] = sqrt(2) |Xk| / n) and their phases in
// radians (unwrapped on request; an empty phase span skips them); the bin
// spacing 1 / (n dt) into *df.  Any n of 2 or more.
int AmpPhaseSpectrum(std::span<const double> x, bool unwrap, double dt, std::span<double> amp,
                     std::span<double> phase, double* df);
// Single-sided power spectrum: S[0] = |X0|^2 / n^2, S[k] = 2 |Xk|^2 / n^2,
// n / 2 bins, the input unchanged; any n of 2 or more.
int AutoPowerSpectrum(std::span<const double> x, double dt, std::span<double> S, double* df);
// AutoPowerSpectrum's bins, and the first of the largest of bins from ..
// to - 1 (from < to <= n / 2; NaN passed over, none but NaN: from) into
// *peak, found while the bins are made.
int AutoPowerSpectrumPeak(std::span<const double> x, double dt, std::span<double> S, double* df, std::size_t from,
                          std::size_t to, std::size_t* peak);
// Spectrum kinds, scalings and display units of SpectrumUnitConversion.
enum SpectrumKind { SPECTRUM_AMPLITUDE = 0, SPECTRUM_POWER = 1 };
enum SpectrumScaling { SCALING_LINEAR = 0, SCALING_DB = 1, SCALING_DBM = 2 };
// An amplitude spectrum in its display unit: kind SPECTRUM_AMPLITUDE,
// scaling SCALING_LINEAR and display unit 0 copy it as it is, with the unit
// text "V"; other combinations are refused.
int SpectrumUnitConversion(std::span<const double> in, int kind, int scaling, int displayUnit, double df,
                           WindowConstants wc, std::span<double> out, std::string* unit);
// The peak of a power spectrum: with searchFrequency -1 the first largest
// bin k; over the bins k - span / 2 .. k + span / 2 (held inside the
// spectrum) its power P = sum S / ENBW and its frequency df sum j S_j /
// sum S.  A spectrum of zeros is an error.
int PowerFrequencyEstimate(std::span<const double> S, double searchFrequency, WindowConstants wc, double df,
                           int span, double* frequency, double* power);
// The same power and frequency round a peak already found at bin k: an
// error when S[k] is not above 0.
int PowerFrequencyAt(std::span<const double> S, std::size_t k, WindowConstants wc, double df, int span,
                     double* frequency, double* power);
// Harmonics of the fundamental f0 in the power spectrum S (fftSize the
// record length, fs the sampling rate, df = fs / fftSize): P_h = sum S over
// the 7 bins round(h f0 / df) - 3 .. + 3, divided by the ENBW of windowCode;
// harmonics past the last bin are skipped; amps[h - 1] = sqrt(P_h), freqs[h
// - 1] = h f0; THD % = 100 sqrt(sum_{h >= 2} P_h / P_1), THD+N % = 100
// sqrt((sum S - P_DC - P_1) / P_1) with P_DC bins 0 to 3.  f0 <= 0 or P_1 =
// 0 is an error.  A skipped harmonic gets amplitude 0.  With a window the
// power beside DC is divided by its ENBW as well.
int HarmonicAnalyzer(std::span<const double> S, int fftSize, int harmonics, int windowCode, double fs, double f0,
                     std::span<double> amps, std::span<double> freqs, double* thd, double* thdn);
// Counts of the values in counts.size() equal intervals from base to top:
// index floor((x - base) / w), x = top in the last interval, values outside
// or not finite not counted; axis[i] the interval's centre.  top = base: all
// in interval 0 (the values equal to it; others lie outside).  A base or
// top that is not finite, or a top below the base, is an error.
int Histogram(std::span<const double> x, double base, double top, std::span<int> counts, std::span<double> axis);

// ---- statistics and arrays ----

int Mean(std::span<const double> x, double* mean);
int Sum1D(std::span<const double> x, double* sum);
int RMS(std::span<const double> x, double* rms);
// Mean and standard deviation (divided by n).
int StdDev(std::span<const double> x, double* mean, double* sd);
// DC: the mean; AC: the RMS of x - DC.
int ACDCEstimator(std::span<const double> x, double* ac, double* dc);
// What Mean and RMS give for x (n >= 1), and MaxMin1D's extremes and their
// indices, in one pass.
struct Statistics {
  double mean, rms, max, min;
  std::size_t imax, imin;
};
int PlainStatistics(std::span<const double> x, Statistics* s);
// The RMS value of x - centre: with the mean as the centre, ACDCEstimator's
// AC value.
int RMSAbout(std::span<const double> x, double centre, double* rms);
// The means of |x - dx|, of |y - dy| and of (x - dx)(y - dy) over x and y
// of one length, in one pass: the values Mean gives over Abs1D's and
// Mul1D's arrays of the deviations LinEv1D(x, 1, -dx) and LinEv1D(y, 1, -dy).
int DeviationMeans(std::span<const double> x, std::span<const double> y, double dx, double dy, double* absX,
                   double* absY, double* product);
// Element by element; out may be an input.
int Abs1D(std::span<const double> x, std::span<double> out);
int Mul1D(std::span<const double> a, std::span<const double> b, std::span<double> out);
int Add1D(std::span<const double> a, std::span<const double> b, std::span<double> out);

// Peaks (polarity 0) or valleys (1) of x: a least-squares quadratic over
// `width` points at each point; where its slope changes sign at a fitted
// value beyond the threshold (at or above it for peaks, at or below for
// valleys), the fractional location and the fitted amplitude.  Returns the
// count found (at most the spans' size) through *count.  width is at least
// 3; fewer samples than width hold no peak.
int PeakDetector(std::span<const double> x, double threshold, int width, int polarity, std::span<double> locations,
                 std::span<double> amplitudes, std::size_t* count);

// In-place complex FFT of any length; the inverse scaled by 1 / n.
int FFT(std::span<double> re, std::span<double> im);
int InvFFT(std::span<double> re, std::span<double> im);

// Generators: frequency in cycles per sample, phase in degrees, advanced in
// *phase for the next chunk so that chunks join without a break.
int SineWave(std::span<double> out, double amplitude, double frequency, double* phase);
int SquareWave(std::span<double> out, double amplitude, double frequency, double* phase, double dutyPercent);
// 0 rising at phase 0, +amplitude at 90 degrees.
int TriangleWave(std::span<double> out, double amplitude, double frequency, double* phase);
// Uniform in -amplitude .. +amplitude; a seed of 0 or more restarts the
// generator's own sequence from that seed (so repeats it), a negative one
// continues it.
int WhiteNoise(std::span<double> out, double amplitude, int seed);

// Room for doubles that a long transform or sweep reads fast: large
// arrays 2 MiB aligned and on huge pages where the system allows, so that
// passes over a record of hundreds of megabytes do not wait on the page
// tables.  Kept, and grown only, until the buffer goes.
class WorkBuffer {
 public:
  WorkBuffer() = default;
  ~WorkBuffer();
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  // Room for n values (their contents unspecified); false, the buffer as
  // it was, when the memory cannot be had.
  bool resize(std::size_t n);
  // The memory given back; the buffer is empty.
  void release();
  double* data() { return data_; }
  std::size_t size() const { return size_; }

 private:
  double* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

// The real transform the spectra compute: the n / 2 + 1 complex values
// (real and imaginary parts in turn) of the transform of the n >= 2 values
// of x, sum x_j exp(-2 pi i jk / n), into the calling thread's work array,
// *bins pointing at it until that thread's next transform.
int RealTransform(std::span<const double> x, const double** bins);

// The ways a real transform of one length is computed.  Each length's
// road is chosen at its first transform, by timing trial executions of the
// roads that suit it, and kept with its arrays for the next (the roads'
// arrays bounded in bytes, the least recently used let go of first):
// Fftw: FFTW's real-to-complex plan of the length (taken without trials
// where that plan takes no memory at execution); HalfComplex: FFTW's
// half-complex (R2HC) plan, for odd lengths; Chirp: Bluestein's chirp over
// a convolution of 2^a or 3 * 2^a points (chirp_transform.h); Split: for
// lengths (an even one's half) of a large part of small factors and a
// short rough rest, transforms of that part and short chirps of the rest
// (split_transform.h); FftwTwoThreads: FFTW's plan of the length executed
// on two threads; FftwOwnThread: FFTW's plan that takes buffers at each
// execution, run on the transforms' own thread.
enum class TransformRoad { Unchosen = 0, Fftw, HalfComplex, Chirp, Split, FftwTwoThreads, FftwOwnThread };
// The road the transforms of n points take (Unchosen before the first, or
// after their plans were released).
TransformRoad TransformRoadOf(std::size_t n);
const char* TransformRoadName(TransformRoad road);

// The transforms' kept plans of n points destroyed (n 0: every kept plan),
// with their tables, and the road of n points with its arrays (chosen anew
// at its next transform); a plan a transform is executing goes when it ends.
void ReleaseTransformPlans(int n = 0);
// The calling thread's transform work array given back (the next transform
// makes a new one), and every length's road arrays (their roads kept: the
// next transform of a length makes its arrays again, without trials).
void ReleaseTransformWork();

// Halves away from zero.
double RoundRealToNearestInteger(double x);
double NotANumber();
bool IsNotANumber(double x);

}  // namespace analysis

