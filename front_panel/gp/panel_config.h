// The panel settings block: the operator's acquisition and display settings
// of one instance (trigger, reference frequency, levels and duration
// thresholds, spectrum and histogram settings, option flags, the X axes of
// the three graphs).  It is one contiguous block of 296 bytes, and a panel
// configuration file ("*.cfg") is exactly its little-endian image, with no
// header.  The struct mirrors that image field for field; files are read and
// written through pcEncode and pcDecode, never by copying the struct.
//
// Graphs are numbered 0 time, 1 spectrum, 2 histogram.  Reserved stretches
// are not used by the panel and are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

static_assert(sizeof(double) == 8, "a stored double is IEEE 754 binary64");

// The X axis of one graph.
struct GraphAxis {
  std::int32_t graph;        // 0  graph number 0, 1, 2
  std::int32_t flag;         // 4  1 for the spectrum graph, 0 otherwise; not read by the panel
  std::int32_t N;            // 8  points: samples per record (time graph, a multiple of 1024),
                             //    N/2 of the time graph (spectrum graph)
  std::int32_t reserved512;  // 12 512; not read by the panel
  double dt;                 // 16 X step: the sampling period, s (time graph); the frequency
                             //    step 1/(N·dt) of the time graph (spectrum graph)
  double T;                  // 24 X span: N·dt (time graph); the highest frequency (spectrum graph)
  double pretrigger;         // 32 X offset: point i lies at i·dt − pretrigger; on the time graph
                             //    the pretrigger of the last acquired record, s
};

struct PanelConfig {
  std::uint8_t reserved0[2];     //   0
  std::int16_t triggerMaster;    //   2 device row counted from 1, armed last; 0 none
  std::int16_t triggerSource;    //   4 0 program, 1 channel 1, 2 channel 2, 3 external input
  std::int16_t triggerSlope;     //   6 1 rising edge, 0 falling edge
  std::int16_t testMode;         //   8 test mode of the module, 0 off, 1 on
  std::uint8_t reserved10[2];    //  10
  std::int16_t refMaster;        //  12 device row (from 1) giving the external reference; 0 none
  std::uint8_t reserved14[2];    //  14
  std::int16_t refSource;        //  16 0 internal, 1 internal out, 2 external, 3 external out
  std::int16_t triggerEvent;     //  18 0 edge, 1 runt, 2 window, 3 levels, 4 pulse, 5 interval
  std::int16_t knobScale;        //  20 1 after the axis set-up; scales the time slide's maximum
  std::uint8_t reserved22[2];    //  22
  std::int16_t durationMode;     //  24 0 "<", 1 ">", 2 "< >"
  std::uint8_t reserved26[6];    //  26
  double level1;                 //  32 first trigger level (volts, or the trigger input's unit)
  double level2;                 //  40 second trigger level
  double level1Applied;          //  48 first level of the last acquisition
  double level2Applied;          //  56 second level of the last acquisition
  double duration1;              //  64 first trigger duration threshold, s
  double duration2;              //  72 second trigger duration threshold, s
  std::int16_t fftWindow;        //  80 spectrum window 0 none … 5 Blackman, 6 flat top
  std::uint8_t reserved82[2];    //  82
  std::int16_t fftUnits;         //  84 spectrum Y units 0 V, 1 dB, 2 dBm
  std::uint8_t reserved86[2];    //  86
  double fftReference;           //  88 reference value of the spectrum units
  std::int32_t histBins;         //  96 histogram bins
  std::int32_t graphColour;      // 100 plot background colour of the time graph
  std::int32_t sampleFormat;     // 104 temporary sample files: 0 Real64, the only format
  std::int32_t sampleWidth;      // 108 bytes per stored sample
  std::int32_t filterOn;         // 112 low-pass filter of acquired records
  std::int32_t interpOn;         // 116 interpolation of short time windows
  std::int32_t syncOn;           // 120 synchronisation adjustment
  std::int32_t autoTrigger;      // 124 automatic trigger
  std::int32_t cycleMode;        // 128 continuous acquisition
  std::uint8_t reserved132[4];   // 132
  GraphAxis axes[4];             // 136 time, spectrum, histogram graph; the fourth is unused
};

inline constexpr std::size_t kGraphAxisSize = 40;
inline constexpr std::size_t kPanelConfigSize = 296;

static_assert(sizeof(GraphAxis) == kGraphAxisSize);
static_assert(offsetof(GraphAxis, graph) == 0);
static_assert(offsetof(GraphAxis, flag) == 4);
static_assert(offsetof(GraphAxis, N) == 8);
static_assert(offsetof(GraphAxis, reserved512) == 12);
static_assert(offsetof(GraphAxis, dt) == 16);
static_assert(offsetof(GraphAxis, T) == 24);
static_assert(offsetof(GraphAxis, pretrigger) == 32);

static_assert(sizeof(PanelConfig) == kPanelConfigSize);
static_assert(offsetof(PanelConfig, reserved0) == 0);
static_assert(offsetof(PanelConfig, triggerMaster) == 2);
static_assert(offsetof(PanelConfig, triggerSource) == 4);
static_assert(offsetof(PanelConfig, triggerSlope) == 6);
static_assert(offsetof(PanelConfig, testMode) == 8);
static_assert(offsetof(PanelConfig, reserved10) == 10);
static_assert(offsetof(PanelConfig, refMaster) == 12);
static_assert(offsetof(PanelConfig, reserved14) == 14);
static_assert(offsetof(PanelConfig, refSource) == 16);
static_assert(offsetof(PanelConfig, triggerEvent) == 18);
static_assert(offsetof(PanelConfig, knobScale) == 20);
static_assert(offsetof(PanelConfig, reserved22) == 22);
static_assert(offsetof(PanelConfig, durationMode) == 24);
static_assert(offsetof(PanelConfig, reserved26) == 26);
static_assert(offsetof(PanelConfig, level1) == 32);
static_assert(offsetof(PanelConfig, level2) == 40);
static_assert(offsetof(PanelConfig, level1Applied) == 48);
static_assert(offsetof(PanelConfig, level2Applied) == 56);
static_assert(offsetof(PanelConfig, duration1) == 64);
static_assert(offsetof(PanelConfig, duration2) == 72);
static_assert(offsetof(PanelConfig, fftWindow) == 80);
static_assert(offsetof(PanelConfig, reserved82) == 82);
static_assert(offsetof(PanelConfig, fftUnits) == 84);
static_assert(offsetof(PanelConfig, reserved86) == 86);
static_assert(offsetof(PanelConfig, fftReference) == 88);
static_assert(offsetof(PanelConfig, histBins) == 96);
static_assert(offsetof(PanelConfig, graphColour) == 100);
static_assert(offsetof(PanelConfig, sampleFormat) == 104);
static_assert(offsetof(PanelConfig, sampleWidth) == 108);
static_assert(offsetof(PanelConfig, filterOn) == 112);
static_assert(offsetof(PanelConfig, interpOn) == 116);
static_assert(offsetof(PanelConfig, syncOn) == 120);
static_assert(offsetof(PanelConfig, autoTrigger) == 124);
static_assert(offsetof(PanelConfig, cycleMode) == 128);
static_assert(offsetof(PanelConfig, reserved132) == 132);
static_assert(offsetof(PanelConfig, axes) == 136);
static_assert(offsetof(PanelConfig, axes[1]) == 176);
static_assert(offsetof(PanelConfig, axes[2]) == 216);
static_assert(offsetof(PanelConfig, axes[3]) == 256);
static_assert(offsetof(PanelConfig, axes[3]) + kGraphAxisSize == kPanelConfigSize);

// The axis records of graphs 0, 1 and 2 of a new instance: 1024 points at
// the fastest sampling period.
inline constexpr GraphAxis gr_init[3] = {
    {0, 0, 1024, 512, 4e-10, 4.096e-7, 0.0},
    {1, 1, 1024, 512, 4e-10, 4.096e-7, 0.0},
    {2, 0, 1024, 512, 4e-10, 4.096e-7, 0.0},
};

// Values that the graphs' axis set-up puts into the block each time it runs
// (at the start and after a configuration is loaded), whatever it held:
// a new block is zero-filled apart from its axis records until then.
inline constexpr std::int16_t kPcKnobScale = 1;
inline constexpr std::int32_t kPcSampleWidth = 8;   // one Real64 sample
inline constexpr std::int16_t kPcFftWindow = 5;     // Blackman
inline constexpr std::int16_t kPcFftUnits = 2;      // dBm
inline constexpr std::int32_t kPcTimeAxisN = 1024;  // the time graph's point count

// The axis records of a new instance: gr_init into axes[0..2], axes[3] all 0.
void pcInitAxes(PanelConfig& pc);

// The block's little-endian image, field by field; reserved bytes are
// carried through, so decoding and encoding an image gives it back byte for
// byte.
void pcEncode(const PanelConfig& pc, std::array<std::uint8_t, kPanelConfigSize>& out);
PanelConfig pcDecode(std::span<const std::uint8_t, kPanelConfigSize> bytes);

// Whether `bytes` may be taken as the settings block of an instance with
// `devCount` device rows: its length is 296, its choices lie within their
// menus, its masters name a device row or none, its levels, durations and
// spectrum reference are finite, and its time axis has a step of the
// sampling-period table (within a billionth), a finite span of at least
// 1024 periods of that table entry and a finite pretrigger.  Fields that the start-up after
// loading sets anew, and the sample file format, are not looked at.  On
// refusal `why` (when given) names the field and its value.
bool pcCheckImage(std::span<const std::uint8_t> bytes, int devCount, std::string* why);

// The settings block of an image pcCheckImage accepted: decoded, with the
// sample file format 0 (the only one) and the time axis's step replaced by
// its table entry.
PanelConfig pcFromImage(std::span<const std::uint8_t, kPanelConfigSize> bytes);
