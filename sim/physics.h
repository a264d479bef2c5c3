// The measuring physics of a simulated КИВО module: its hidden per-unit
// imperfections (drawn from the unit's seed), its registers, generator,
// trigger comparators and ADC cores, and the records an acquisition makes.
//
// Digitizer channel c at input level l and filter f (path 0), with the
// zero-offset register z of the channel and an input voltage Vin (the
// generator when routed to the channel, else 0):
//   a = Vin + inputOffset[c][l][f] - zeroStep[c][l] * (z - 0x800)
// Amplitude-and-phase path (path 1; channel 0 amplitude in dB, channel 1
// phase in degrees, zero-offset registers 2 and 3), with the quantity q the
// bench gives and the pivot P (0 dB, -90 degrees):
//   a = (q - P) + ifOffset[m] - ifZeroStep[m] * (z - 0x800)
// Each channel has two interleaved ADC cores: core A (register words 0 and
// 1) gives the odd samples of a record, core B (words 3 and 4) the even
// ones. With the core's OFFSET word (13-bit sign and magnitude, value s) and
// RANGE word R:
//   core = gain * (1 - kRangeStep * (R - rangeStart)) * a + P + offset
//          + offsetStep * s
// so a reading falls as the zero-offset code rises, rises with the OFFSET
// value and falls as the RANGE code rises. Digitizer samples clip at the
// input's full scale. ADC words given as "none" (kivodrv_setRG_ADC with
// VI_NULL) come from the driver's image, and then each of the four
// sub-cores i (sample j: i = 3 - j mod 4; 0 and 2 are core A) reads
//   value_i * core + kDesStep * (code_i - desZero[c][i])
// with the image's DES codes (12-bit two's complement) and values (1 when
// not within 0.5 to 1.5) at the trigger.
//
// Generator outputs: 0 channel 1, 1 channel 2, 2 "КАЛИБР", 3 all. The DC
// generator (mode 1) gives the volts asked for (index 0), or for a raw code
// v of range 1 or 2 (index 1, 2):
//   V = (v >= 32768 ? gainPlus : gainMinus) * ((v - 32768) * 2.5 / 65536
//                                              + offset)
// The pulse generator (mode 2, flat level of waveform code w) with offset
// code S and gain code G, range slot r = index - 1:
//   V = kGipfOffsetStep[r] * (S - zeroCode[r])
//       + (512 - w) / 512 * kGipfScale[r] * gain[r] * G / 0x2CFE
// and its volts output (index 0) with slot 0's codes of the driver's image:
//   V = kd * (kGipfOffsetStep[1] * (S - zeroCode[1])
//             + volts * gain[1] * G / kGipfGainVolts)
// It reaches the digitizer past the input offsets and ADC registers. The
// ramp (mode 3) gives half its level on average.
// Comparator d of source s (0, 1 the channels' outputs, 2 the "КАЛИБР"
// output when the bench has its cable to "СВ") at trigger input level g
// sets its flag in register 10 while its code is below
//   trigZero[d][s][g] + trigSlope[d][s][g] * 4096 * K[s] / ref[s][g] * Vin.
//
// Sources (sim/source.h) on the digitizer's inputs: on path 0, sample i of
// channel c's record, taken at stand-clock time
//   t_i = trigger time + (i - round(pretrigger / dt)) * dt,
// reads the core reading above (its sub-core's, as without a source) plus
// what the input passes of its source at t_i (PassedSource: the coupling,
// then the bandwidth's first-order low-pass), plus the noise, clipped at the
// input's full scale. An input switched off passes nothing; the
// amplitude-and-phase path (1) sees no sources. The noise is Gaussian with
// the unit's rms, drawn from a table of 4096 quantiles (so it stays within
// ±3.5 rms), one hash of the record's stream and the sample's index for
// every four samples: any piece of a record reads as that piece of the whole.
//
// Time base: the sample period is the smallest entry of the panel's period
// table not shorter than asked (4e-10, 8e-10, 1.6e-9, 3.2e-9 s, then
// m * 6.4e-9 s for m = 1 to 65530; the longest entry for anything longer);
// the record has the asked time's samples rounded up to a multiple of 16
// (from 16) and cut to the module's depth; the pretrigger is held within the
// record and set to a whole number of samples.
//
// Trigger: with the trigger off, a record starts at kivodrv_trigger and its
// trigger lies round(pretrigger / dt) samples later. With it on, the record
// waits for the event of kivodrv_configEvents on its source (0 input 1,
// 1 input 2, 2 the trigger input "ЗАПУСК ВХ"), watched from the moment the
// pretrigger samples after the arming have been taken, so that no record
// holds samples from before its arming:
//   event 0 ("Перепад", edge)  the first level crossed in the slope's
//                              direction (slope 0 falling, any other rising)
//   event 2 ("Окно", window)   leaving the band between the two levels:
//                              the upper one crossed rising or the lower
//                              one falling, whichever comes first
//   any other event code       an edge on the first level, as event 0
// The durations (the second pair) are kept and not used, nor is the first
// pointer of kivodrv_configEvents; the levels are the third pair. The signal
// watched is what the digitizer reads without noise: a channel's mean core
// reading plus what its input passes of its source (the trigger input: the
// "КАЛИБР" output when cabled to "СВ", plus its source through its own
// set-up), so the trace meets the level at the trigger sample. The event is
// found from the source's form; a signal that never crosses (no source, a
// dc one, a level beyond its swing) keeps the record waiting, not ready,
// until kivodrv_trigger_auto forces the trigger at once. A record is ready
// once its samples after the trigger have been taken.
//
// Register codes, comparator codes and the ADC words take effect at
// kivodrv_config; the pulse generator's program and its calibration
// registers at kivodrv_configGen; the DC generator, the input set-up and
// the trigger events at once.
//
// Tests read the hidden truth with moduleTruth() and the ideal codes it
// derives; the program reaches all of this only through the drivers.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "sim/export.h"
#include "sim/source.h"
#include "sim/stand.h"
#include "sim/unit.h"

namespace util {
class Clock;
}

namespace sim {

// ---- Constants of the module --------------------------------------------

// Sample periods the module can do (the panel's period table): the first
// four entries, then m * kPeriodUnit for m = 1 to kPeriodUnits.
inline constexpr double kBasePeriod = 4e-10;
inline constexpr std::array<double, 4> kFastPeriods{4e-10, 8e-10, 1.6e-9,
                                                   3.2e-9};
inline constexpr double kPeriodUnit = 6.4e-9;
inline constexpr int kPeriodUnits = 65530;
// Samples of a record: a multiple of 16 from kMinSamples to the module's
// depth (Module::depth).
inline constexpr int kMinSamples = 16;
// Input bandwidth by filter setting (0 "1 ГГц", 1 "470 МГц"), Hz.
inline constexpr std::array<double, 2> kBandwidth{1e9, 470e6};
// Trigger events of kivodrv_configEvents.
inline constexpr int kEventEdge = 0;
inline constexpr int kEventWindow = 2;
// Stand-clock time that a ready poll finding no record takes.
inline constexpr double kPollTime = 1e-4;

inline constexpr std::uint16_t kZeroMid = 0x800;  // zero-offset mid-scale
inline constexpr double kRangeStep = 2e-5;  // relative gain per RANGE code
// Full scale of the digitizer inputs by level (0 "10 дБм", 1 "0 дБм"), V.
inline constexpr std::array<double, 2> kInputScale{1.0, 0.316};
// RANGE code at which a core has its own gain, by level (digitizer) and by
// channel (amplitude, phase).
inline constexpr std::array<double, 2> kRangeStartDigitizer{0x2400, 0x1000};
inline constexpr std::array<double, 2> kRangeStartIf{0x6800, 0x6200};
// Reading per OFFSET code: digitizer by level (V), amplitude (dB), phase (deg).
inline constexpr std::array<double, 2> kOffsetStepDigitizer{1e-4, 3.16e-5};
inline constexpr std::array<double, 2> kOffsetStepIf{0.002, 0.006};
// Pivot of the amplitude and phase readings.
inline constexpr std::array<double, 2> kIfPivot{0.0, -90.0};
// Phase that the quadrature device gives, degrees.
inline constexpr double kQuadraturePhase = -88.0;
// Attenuator in the second arm, dB.
inline constexpr double kAttenuation = 15.0;
// Reading per DES code of a sub-core, V, by level.
inline constexpr std::array<double, 2> kDesStep{2e-5, 6.32e-6};

// DC generator (ГНПТ): output volts per raw code step, mid-scale code.
inline constexpr double kGnptVoltsPerCode = 2.5 / 65536.0;
inline constexpr double kGnptMid = 32768.0;
// Its output limit by range slot (0 = range 1, 1 = range 2), V.
inline constexpr std::array<double, 2> kGnptScale{0.35, 1.25};

// Pulse generator (ГИПФ), by range slot 0 to 2: full scale (V) and output
// per offset-register code (V). Waveform codes are 10-bit, 512 = baseline.
inline constexpr std::array<double, 3> kGipfScale{0.35, 1.0, 2.5};
inline constexpr std::array<double, 3> kGipfOffsetStep{1.05e-5, 3e-5, 7.5e-5};
inline constexpr double kGipfGainRef = 0x2CFE;  // gain code of gain factor 1
inline constexpr int kGipfBaseline = 512;
// Gain code at which the "1 В" range gives the volts asked for (index 0).
inline constexpr double kGipfGainVolts = kGipfGainRef * 0.9 * 512.0 / 450.0;

// Trigger comparators by source (0 channel 1, 1 channel 2, 2 the СВ input):
// slope constant K and reference level by input level.
inline constexpr std::array<double, 3> kTrigK{0.315, 0.315, 0.2};
inline constexpr std::array<std::array<double, 2>, 3> kTrigRef{
    {{1.0, 0.316}, {1.0, 0.316}, {2.0, 0.632}}};
// Module register (nestdrv_m_in16) with the comparators' flags, and the
// flags of comparators 0 and 1.
inline constexpr std::uint16_t kComparatorRegister = 10;
inline constexpr std::uint16_t kComparatorBit[2] = {0x100, 0x200};

// 13-bit sign and magnitude (bit 12 the sign) to a signed value and back
// (the magnitude is cut to 12 bits).
SIM_API int fromSignMagnitude(std::uint16_t word);
SIM_API std::uint16_t toSignMagnitude(int value);

// ---- Hidden truth of a unit ------------------------------------------------

template <class T, std::size_t... N>
struct Nested;
template <class T, std::size_t N>
struct Nested<T, N> {
  using type = std::array<T, N>;
};
template <class T, std::size_t N, std::size_t... M>
struct Nested<T, N, M...> {
  using type = std::array<typename Nested<T, M...>::type, N>;
};
// Grid<double, 2, 3>: std::array<std::array<double, 3>, 2>.
template <class T, std::size_t... N>
using Grid = typename Nested<T, N...>::type;

struct CoreTruth {
  double gain = 1;
  double offset = 0;  // reading units
};

// Codes that make the ADC cores of one set-up read true, real-valued: the
// signed OFFSET value and the RANGE code, core A first.
struct AdcIdeal {
  std::array<double, 2> offset{};
  std::array<double, 2> range{};
};

struct SIM_API UnitTruth {
  std::uint32_t seed = 0;

  // Digitizer input offset, V, by channel, level, filter; zero-offset
  // step, V per code, by channel and level.
  Grid<double, 2, 2, 2> inputOffset{};
  Grid<double, 2, 2> zeroStep{};
  // Amplitude-and-phase path (0 dB, 1 degrees): offset and zero-offset
  // step per code.
  std::array<double, 2> ifOffset{};
  std::array<double, 2> ifZeroStep{};
  // ADC cores (0 A, 1 B) by path, channel, level.
  Grid<CoreTruth, 2, 2, 2, 2> core{};
  // DES code at which a sub-core's code term vanishes, by channel and
  // sub-core 0 to 3 (sample j belongs to sub-core 3 - j mod 4).
  Grid<double, 2, 4> desZero{};

  // DC generator by range slot: offset (V, added before the gain), gain for
  // codes at or above mid-scale and for codes below it.
  struct Gnpt {
    double offset = 0, gainPlus = 1, gainMinus = 1;
  };
  std::array<Gnpt, 2> gnpt{};
  // Pulse generator by range slot: offset-register code of a zero output
  // (real-valued) and gain factor; the divider of its volts output (index 0).
  struct Gipf {
    double zeroCode = 0x8000, gain = 1;
  };
  std::array<Gipf, 3> gipf{};
  double kd = 1;

  // Trigger comparators by comparator, source, input level: the code at
  // which the comparator switches at 0 V, and its slope.
  Grid<double, 2, 3, 2> trigZero{};
  Grid<double, 2, 3, 2> trigSlope{};

  // ---- Ideal results of the calibration procedures (real-valued) ------

  // Zero-offset code at which the mean of both cores (OFFSET 0, RANGE at
  // its start code) reads the target: digitizer 0 V with no input, amplitude
  // 0 dB through the in-phase device, phase -88 degrees through the
  // quadrature device. A search that keeps the largest code reading at or
  // above the target finds floor() of it.
  double zeroCode(int path, int channel, int level, int filter) const;
  // OFFSET values and RANGE codes that make both cores read true with the
  // zero-offset code `zero` (filter off): digitizer 0 V and 0.9 / 0.3 V,
  // amplitude 0 and 15 dB, phase -88 and 0 degrees.
  AdcIdeal adcCodes(int path, int channel, int level, double zero) const;
  // DC generator calibration by range slot (block fields gnptZero,
  // gnptKPlus, gnptKMinus).
  double gnptZero(int slot) const;
  double gnptKPlus(int slot) const { return 1.0 / gnpt[size_t(slot)].gainPlus; }
  double gnptKMinus(int slot) const {
    return 1.0 / gnpt[size_t(slot)].gainMinus;
  }
  // Pulse generator: offset code of a zero output; gain code at which
  // waveform code `wave` gives `volts` with offset code `offsetCode`.
  double gipfOffsetCode(int slot) const { return gipf[size_t(slot)].zeroCode; }
  double gipfGainCode(int slot, double offsetCode, int wave = -1,
                      double volts = 0.9) const;
  // KD of the volts output (500 for a divider of exactly 1).
  double kdValue() const { return 500.0 * kd; }
  // Comparator code at which comparator d of source src at input level g
  // switches with `volts` at its input; the searches find floor() of it.
  double trigCode(int d, int src, int g, double volts) const;
};

// The truth of a unit with that seed: the same seed, the same unit.
SIM_API UnitTruth unitTruth(std::uint32_t seed);
// The truth of the КИВО module at a position of a resource of the installed
// stand. std::out_of_range when there is none.
SIM_API UnitTruth moduleTruth(int resource = 0, int position = 2);

// ---- Run-time state ---------------------------------------------------------

// Devices and cables outside the module that the operator sets up.
enum class RfDevice {
  None,        // nothing on the amplitude-and-phase inputs: readings NaN
  InPhase,     // in-phase splitter: 0 dB, 0 degrees
  Quadrature,  // quadrature device: 0 dB, quadraturePhase
};
struct Bench {
  RfDevice device = RfDevice::None;
  bool attenuator = false;  // kAttenuation dB in the second arm
  bool kalibrToSv = false;  // cable from the "КАЛИБР" output to the "СВ" input
  double quadraturePhase = kQuadraturePhase;
};

struct InputSetup {
  bool on = true;
  int coupling = 0;
  int level = 0;
  int filter = 0;
};

struct Registers {
  std::array<std::uint16_t, 4> zero{kZeroMid, kZeroMid, kZeroMid, kZeroMid};
  // ADC words by channel (words 0 to 7); des: the words came from the
  // driver's image (kivodrv_setRG_ADC with no words) and the record's four
  // sub-cores use the image's DES codes and values.
  Grid<std::uint16_t, 2, 8> adc{};
  std::array<bool, 2> des{};
  // Comparator codes by source and comparator; at the top code a
  // comparator never switches.
  Grid<std::uint16_t, 3, 2> levels{
      {{0xFFF, 0xFFF}, {0xFFF, 0xFFF}, {0xFFF, 0xFFF}}};
};

struct Generator {
  bool on = false;
  int output = 0;  // 0 channel 1, 1 channel 2, 2 "КАЛИБР", 3 all
  int mode = 0;    // 1 ГНПТ, 2 ГИПФ, 3 ГЛН
  int index = 0;
  std::array<double, 3> values{};
  double period = 0;
  double level = 0;  // volts at the output
  // Pulse generator: the offset and gain codes in effect.
  std::uint16_t offsetCode = 0, gainCode = 0;
};

// What an input passes of its source, as a function of the source's cycle
// position x (sim/source.h): the coupling (0 closed: the source's mean over
// a cycle, its offset and DC part, is held back; 1 open: all of it), then a
// first-order low-pass at the input's bandwidth fc, in its steady state:
//   sine            exact: gain 1/sqrt(1 + (f/fc)^2), lag atan(f/fc)
//   square, pulse   the filter's exact periodic response: after each edge
//                   an exponential approach to the new level with the time
//                   constant 1/(2π fc)
//   triangle        the filter's exact periodic response to the ramps: the
//                   ramps late by the time constant, the corners rounded
//   dc              unchanged
struct SIM_API PassedSource {
  SourceForm form = SourceForm::None;
  double frequency = 0, phase = 0;  // of the source (Hz, degrees)
  double shift = 0;  // added to every value: minus the mean when closed
  double offset = 0, amplitude = 0;  // sine: after the filter's gain
  double lag = 0;  // sine: the filter's lag, cycles
  double duty = 0.5;
  double k = 0;  // cycle period over the time constant, 2π fc / f
  // Square and pulse: the high and low levels, the filtered values at the
  // cycle's start and at the end of its high part. Triangle: c.
  double high = 0, low = 0, y0 = 0, y1 = 0, c = 0;

  // Volts at cycle position x (any real; whole cycles do not matter).
  double at(double x) const;
  // out[j - skip] = at(x0 + j * step) for j = skip to n - 1, worked out
  // from x0 on (step is the cycle advance of one sample).
  void write(double* out, int n, double x0, double step, int skip = 0) const;
  // Two cycle positions in [0, 1), first < second, between which the
  // passed signal is monotonic (rising on one stretch, falling on the other).
  std::array<double, 2> turns() const;

 private:
  void writeRuns(double* out, int from, int n, double x, double step) const;
};

// What an input with that coupling and filter passes of the source.
SIM_API PassedSource passSource(const Source& source, int coupling,
                                int filter);

struct Record {
  bool armed = false;
  double start = 0;  // stand clock at the arming (kivodrv_trigger)
  // The arming's time as the sources' phase counts it: start, or 0 when
  // their phase counts from each arming (SourceClock::Arming).
  double sourceStart = 0;
  // Seconds after the arming at which the record triggered; infinite while
  // it waits for its event.
  double trigger = std::numeric_limits<double>::infinity();
  unsigned number = 0;
  int samples = 0;
  int pretrigger = 0;  // samples before the trigger
  double period = kBasePeriod;
  // By channel: what its input passes of its source (none on path 1).
  std::array<PassedSource, 2> passed{};
  // By channel: the level of each sub-core, the noise rms, the clip level
  // (0: none).
  Grid<double, 2, 4> level{};
  std::array<double, 2> sigma{};
  std::array<double, 2> clip{};
  std::uint64_t noiseSeed = 0;
  double duration = 0;  // record time, s
  // How the record triggered: at once without the trigger, on its event,
  // or forced by kivodrv_trigger_auto.
  enum class Origin { Program, Event, Forced } origin = Origin::Program;
};

struct SIM_API ModuleState {
  int mode = 0;
  int path = 0;  // 0 digitizer, 1 amplitude and phase
  bool trigger = false;
  int baseFreq = 0;
  int ifOutput = 0, ifInput = 0;
  double samplePeriod = kBasePeriod;
  int samples = 65536;
  double pretrigger = 0;
  std::array<InputSetup, 3> inputs{};  // channels 1, 2 and the trigger input
  // Trigger events: source (0 input 1, 1 input 2, 2 the trigger input),
  // event, slope, the two durations and the two levels (V).
  int eventSource = 0;
  int event = kEventEdge;
  int slope = 1;
  std::array<double, 2> eventDurations{};
  std::array<double, 2> eventLevels{};

  Registers sent;  // as the set-up calls gave them
  Registers live;  // in effect since kivodrv_config
  // Pulse generator calibration registers (1 offset, 2 gain) as sent.
  std::array<std::uint16_t, 2> cal{0x8000, 0x2CFE};
  Generator generator;       // what the outputs give
  bool gipfPending = false;  // a pulse program waits for configGen
  Generator pendingGipf;
  Bench bench;
  Record record;

  double recordTime() const { return samplePeriod * samples; }
  // Volts at an output: 0 channel 1 input, 1 channel 2 input, 2 "КАЛИБР".
  double outputVolts(int sink) const;
};

// The measuring state of the КИВО module at a position of a resource of
// the installed stand (made on first use, dropped with the run-time state).
SIM_API ModuleState& measuring(int resource = 0, int position = 2);
// Sets the bench of every КИВО module of the installed stand.
SIM_API void setBench(const Bench& bench);
// What a voltmeter on the "КАЛИБР" output of the module reads, V.
SIM_API double kalibrVolts(int resource = 0, int position = 2);
// The clock the modules' timing follows (record times, poll time); nullptr:
// the system clock. Not owned; it must outlive its use.
SIM_API void useClock(util::Clock* clock);

// ---- Engine: for the driver libraries ---------------------------------------

// kivodrv_config: the sent registers take effect.
SIM_API void latchRegisters(ModuleState& m);
// kivodrv_configGen: a waiting pulse program starts, and the pulse
// generator takes its calibration codes (from the image's slot 0 for the
// volts output, else the registers).
SIM_API void latchGenerator(ModuleState& m, const Module& module,
                            const RpzuImage* image);
// Output volts of a DC generator program (index 0 volts, 1 and 2 raw codes
// of range 1 and 2); false when the value is out of range.
SIM_API bool gnptVolts(const UnitTruth& t, int index, double value,
                       double& volts);
// Output volts of the pulse generator with its codes in effect.
SIM_API double gipfVolts(const UnitTruth& t, const Generator& g);
// The smallest sample period of the table not shorter than `asked` (the
// longest one for anything longer).
SIM_API double tablePeriod(double asked);
// Samples of a record of `time` at period dt: rounded up to a multiple of
// 16, at least kMinSamples, at most `depth`.
SIM_API int recordLength(double time, double dt, int depth);
// kivodrv_trigger: a record of the set-up in effect, triggered as the
// trigger set-up says.
SIM_API void arm(ModuleState& m, const Module& module, const RpzuImage* image);
// kivodrv_trigger_auto: a record waiting for its event triggers now (one
// not armed is armed first); one already triggered stays as it is.
SIM_API void forceTrigger(ModuleState& m, const Module& module,
                          const RpzuImage* image);
// Ready state of kivodrv_ready_Q (0, 1 or 2); a poll that finds nothing
// ready takes kPollTime of the stand clock.
SIM_API int pollReady(ModuleState& m, Acquisition acquisition);
// The record can be read.
SIM_API bool recordReady(const ModuleState& m, Acquisition acquisition);
// Samples from..from+n-1 of a channel's record into out.
SIM_API void recordSamples(const Record& r, int channel, int from, int n,
                           double* out);
// A sum of samples in four lanes by their index in the record (index mod
// 4), the order in which a record's mean is always taken.
struct SIM_API SampleSum {
  std::array<double, 4> lane{};
  void add(const double* values, int n, std::int64_t first);
  double mean(std::int64_t count) const;
};
// The mean of all samples of a channel's record.
SIM_API double recordMean(const Record& r, int channel);
// Register 10's comparator bits with the codes in effect.
SIM_API std::uint16_t comparatorBits(const ModuleState& m,
                                     const Module& module);
// The stand clock, seconds; and a wait on it.
SIM_API double standTime();
SIM_API void standWait(double seconds);

}  // namespace sim
