// The panel settings block: its 296-byte image, the start-up values in it,
// and the check that a loaded configuration file must pass.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gp/panel_config.h"

namespace {

using Image = std::array<std::uint8_t, kPanelConfigSize>;

// Non-finite values for the check cases below: every level, duration and reference field, and the
// time axis's step and span, must be refused when they hold one of these.
constexpr double kConfigInf = std::numeric_limits<double>::infinity();
constexpr double kConfigNaN = std::numeric_limits<double>::quiet_NaN();

// Little-endian stores at a byte offset of the image.
void put(Image& im, std::size_t at, std::uint64_t v, std::size_t size) {
  // Byte i takes bits 8i to 8i+7, so the lowest byte comes first. For example, put16(im, 20, -300)
  // stores 0xFED4 as im[20] = 0xD4 and im[21] = 0xFE.
  for (std::size_t i = 0; i < size; ++i) im[at + i] = std::uint8_t(v >> (8 * i));
}
// The cast to unsigned keeps the two's-complement bits, so -2 is stored as 0xFFFE and a decoder
// that drops the sign shows it.
void put16(Image& im, std::size_t at, std::int16_t v) { put(im, at, std::uint16_t(v), 2); }
void put32(Image& im, std::size_t at, std::int32_t v) { put(im, at, std::uint32_t(v), 4); }
// bit_cast stores the IEEE bits of the double as they are, so NaN, infinities and negative zero
// reach the image unchanged.
void putD(Image& im, std::size_t at, double v) { put(im, at, std::bit_cast<std::uint64_t>(v), 8); }

// An axis record is 40 bytes: four int32 fields, then dt, T and pretrigger as doubles. The four
// records at 136, 176, 216 and 256 end at byte 296, the image size.
void putAxis(Image& im, std::size_t at, std::int32_t graph, std::int32_t flag, std::int32_t n, std::int32_t r512,
             double dt, double t, double pre) {
  put32(im, at, graph);
  put32(im, at + 4, flag);
  put32(im, at + 8, n);
  put32(im, at + 12, r512);
  putD(im, at + 16, dt);
  putD(im, at + 24, t);
  putD(im, at + 32, pre);
}

// ---- layout ----

// Every field a value of its own (negative ones where the sign matters), and
// the reserved bytes a pattern, so that a field read from a neighbour's
// bytes, a lost sign or a dropped reserved byte all show.
TEST(PanelConfigImage, FieldsAtTheirOffsetsAndReservedBytesCarried) {
  Image im{};
  // The pattern 0xA0 ^ i differs from one byte to the next. Bytes that no put touches (0-1, 10-11,
  // 14-15, 22-23, 26-31, 82-83, 86-87, 132-135) keep a value tied to their position, so decode and
  // encode must carry them through unchanged.
  for (std::size_t i = 0; i < im.size(); ++i) im[i] = std::uint8_t(0xA0 ^ i);
  put16(im, 2, 1);
  put16(im, 4, 3);
  put16(im, 6, -2);
  put16(im, 8, 1);
  put16(im, 12, 2);
  put16(im, 16, 3);
  put16(im, 18, 5);
  // -300 needs both bytes and the sign, so a field read as unsigned or as one byte fails.
  put16(im, 20, -300);
  put16(im, 24, 2);
  putD(im, 32, -1.5);
  putD(im, 40, 2.25);
  putD(im, 48, -3.125);
  putD(im, 56, 4.0625);
  putD(im, 64, 1e-6);
  putD(im, 72, 2.0);
  put16(im, 80, 6);
  put16(im, 84, 1);
  putD(im, 88, -7.5);
  put32(im, 96, 100000);
  // -16777216 is 0xFF000000: only the top byte is set, so a 16-bit read or a swapped byte order
  // gives a different value.
  put32(im, 100, -16777216);
  put32(im, 104, 0);
  put32(im, 108, 8);
  put32(im, 112, 1);
  put32(im, 116, -1);
  put32(im, 120, 7);
  put32(im, 124, 1);
  // 65536 is 0x00010000, which reads as 0 if cycleMode is taken as 16 bits.
  put32(im, 128, 65536);
  putAxis(im, 136, 0, 0, 2048, 512, 8e-10, 1.6384e-6, 2e-7);
  putAxis(im, 176, 1, 1, 1024, 512, 610351.5625, 6.25e8, 0.0);
  putAxis(im, 216, 2, 0, 4096, 511, 1e-9, 4.096e-6, -1e-7);
  // The fourth record is all negative, so every field of the unused record is checked for its sign
  // as well.
  putAxis(im, 256, -1, -2, -3, -4, -5.0, -6.0, -7.0);

  const PanelConfig pc = pcDecode(im);
  EXPECT_EQ(pc.triggerMaster, 1);
  EXPECT_EQ(pc.triggerSource, 3);
  EXPECT_EQ(pc.triggerSlope, -2);
  EXPECT_EQ(pc.testMode, 1);
  EXPECT_EQ(pc.refMaster, 2);
  EXPECT_EQ(pc.refSource, 3);
  EXPECT_EQ(pc.triggerEvent, 5);
  EXPECT_EQ(pc.knobScale, -300);
  EXPECT_EQ(pc.durationMode, 2);
  EXPECT_EQ(pc.level1, -1.5);
  EXPECT_EQ(pc.level2, 2.25);
  EXPECT_EQ(pc.level1Applied, -3.125);
  EXPECT_EQ(pc.level2Applied, 4.0625);
  EXPECT_EQ(pc.duration1, 1e-6);
  EXPECT_EQ(pc.duration2, 2.0);
  EXPECT_EQ(pc.fftWindow, 6);
  EXPECT_EQ(pc.fftUnits, 1);
  EXPECT_EQ(pc.fftReference, -7.5);
  EXPECT_EQ(pc.histBins, 100000);
  EXPECT_EQ(pc.graphColour, -16777216);
  EXPECT_EQ(pc.sampleFormat, 0);
  EXPECT_EQ(pc.sampleWidth, 8);
  EXPECT_EQ(pc.filterOn, 1);
  EXPECT_EQ(pc.interpOn, -1);
  EXPECT_EQ(pc.syncOn, 7);
  EXPECT_EQ(pc.autoTrigger, 1);
  EXPECT_EQ(pc.cycleMode, 65536);
  // The same numbers as the putAxis calls above, as a table, so each axis is compared field by
  // field with its index in the failure message.
  const struct {
    std::int32_t graph, flag, n, r512;
    double dt, t, pre;
  } axes[4] = {{0, 0, 2048, 512, 8e-10, 1.6384e-6, 2e-7},
               {1, 1, 1024, 512, 610351.5625, 6.25e8, 0.0},
               {2, 0, 4096, 511, 1e-9, 4.096e-6, -1e-7},
               {-1, -2, -3, -4, -5.0, -6.0, -7.0}};
  for (int i = 0; i < 4; ++i) {
    const GraphAxis& a = pc.axes[i];
    EXPECT_EQ(a.graph, axes[i].graph) << "axis " << i;
    EXPECT_EQ(a.flag, axes[i].flag) << "axis " << i;
    EXPECT_EQ(a.N, axes[i].n) << "axis " << i;
    EXPECT_EQ(a.reserved512, axes[i].r512) << "axis " << i;
    EXPECT_EQ(a.dt, axes[i].dt) << "axis " << i;
    EXPECT_EQ(a.T, axes[i].t) << "axis " << i;
    EXPECT_EQ(a.pretrigger, axes[i].pre) << "axis " << i;
  }
  // Byte 31 holds 0xA0 ^ 31 = 0xBF. reserved26[5] must match it, which places reserved26 at byte
  // 26.
  EXPECT_EQ(pc.reserved26[5], std::uint8_t(0xA0 ^ 31));

  Image back;
  // Filling with 0x55 rather than zero makes any byte that pcEncode fails to write differ from the
  // pattern image.
  back.fill(0x55);
  pcEncode(pc, back);
  // A byte-for-byte match shows that encode undoes decode for all 296 bytes, reserved ones
  // included.
  for (std::size_t i = 0; i < im.size(); ++i) EXPECT_EQ(back[i], im[i]) << "byte " << i;
}

// The block of a new instance once the graphs' axes are set up, as a file
// saved right then holds it.
TEST(PanelConfigImage, StartUpBlock) {
  // Value-initialised, so every field the steps below do not set encodes as zero bytes.
  PanelConfig pc{};
  pc.axes[3].N = 77;  // pcInitAxes clears the unused record too
  // The want image shows what this sets: graphs 0, 1 and 2 with flag 1 only on axis 1, N 1024,
  // reserved512 512, dt 4e-10 and T 4.096e-7 (1024 × 4e-10), and the fourth record all zero.
  pcInitAxes(pc);
  // In the want image these start-up constants appear as knobScale 1 at byte 20, fftWindow 5 at
  // 80, fftUnits 2 at 84 and sampleWidth 8 at 108.
  pc.knobScale = kPcKnobScale;
  pc.sampleWidth = kPcSampleWidth;
  pc.fftWindow = kPcFftWindow;
  pc.fftUnits = kPcFftUnits;
  pc.axes[0].N = kPcTimeAxisN;
  Image got;
  pcEncode(pc, got);

  // Apart from the puts below, the start-up block is all zero: triggers, levels, masters and
  // reserved bytes.
  Image want{};
  put16(want, 20, 1);
  put16(want, 80, 5);
  put16(want, 84, 2);
  put32(want, 108, 8);
  putAxis(want, 136, 0, 0, 1024, 512, 4e-10, 4.096e-7, 0.0);
  putAxis(want, 176, 1, 1, 1024, 512, 4e-10, 4.096e-7, 0.0);
  putAxis(want, 216, 2, 0, 1024, 512, 4e-10, 4.096e-7, 0.0);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "byte " << i;
}

// ---- the check of a loaded image ----

struct CheckCase {
  const char* what;
  std::function<void(PanelConfig&)> edit;
  // Number of device rows passed to pcCheckImage. The cases accept masters from 0 through this
  // count: 2 passes with two rows, while 2 with one row, -1, and 1 with no rows are refused.
  int devCount;
  // The result pcCheckImage must return for this case.
  bool accepted;
  const char* why;  // a word the refusal must name
};

TEST(PanelConfigCheck, RefusesWhatTheMenusAndDeviceRowsCannotTake) {
  const auto none = [](PanelConfig&) {};
  const CheckCase cases[] = {
      {"start-up block", none, 1, true, ""},
      // Choices at both ends of their menus.
      {"highest choices",
       [](PanelConfig& p) {
         // Each value is the top of its accepted range. The refusal cases below go one step past
         // it, or below zero.
         p.triggerSource = 3;
         p.triggerSlope = 1;
         p.testMode = 1;
         p.refSource = 3;
         p.triggerEvent = 5;
         p.durationMode = 2;
         p.autoTrigger = 1;
         p.cycleMode = 1;
       },
       1, true, ""},
      {"masters on the last device row",
       [](PanelConfig& p) {
         p.triggerMaster = 2;
         p.refMaster = 2;
       },
       2, true, ""},
      {"no device rows, no masters", none, 0, true, ""},
      // Fields the start-up sets anew, reserved bytes and the other axes
      // are not looked at; extreme finite values are still values.
      {"fields the start-up resets",
       [](PanelConfig& p) {
         p.knobScale = -7;
         p.sampleWidth = 3;
         p.fftWindow = 99;
         p.fftUnits = -1;
         p.filterOn = 5;
         p.interpOn = 5;
         p.syncOn = 7;
         p.axes[0].N = 0;
         p.axes[1].dt = kConfigNaN;
         p.axes[2].T = -1.0;
         p.reserved26[0] = 0xFF;
         p.reserved132[3] = 0xFF;
       },
       1, true, ""},
      {"extreme finite values",
       [](PanelConfig& p) {
         p.level1 = -1e300;
         p.duration2 = 1e300;
         p.axes[0].T = 1e300;
       },
       1, true, ""},
      // Choices outside their menus.
      {"trigger source 4", [](PanelConfig& p) { p.triggerSource = 4; }, 1, false, "trigger source"},
      {"trigger source -1", [](PanelConfig& p) { p.triggerSource = -1; }, 1, false, "trigger source"},
      {"trigger slope 2", [](PanelConfig& p) { p.triggerSlope = 2; }, 1, false, "trigger slope"},
      {"test mode 2", [](PanelConfig& p) { p.testMode = 2; }, 1, false, "test mode"},
      {"reference source 4", [](PanelConfig& p) { p.refSource = 4; }, 1, false, "reference frequency source"},
      {"trigger event 6", [](PanelConfig& p) { p.triggerEvent = 6; }, 1, false, "trigger event"},
      {"duration mode 3", [](PanelConfig& p) { p.durationMode = 3; }, 1, false, "duration mode"},
      {"sample format 1", [](PanelConfig& p) { p.sampleFormat = 1; }, 1, true, ""},
      {"automatic trigger 2", [](PanelConfig& p) { p.autoTrigger = 2; }, 1, false, "automatic trigger"},
      {"continuous mode -1", [](PanelConfig& p) { p.cycleMode = -1; }, 1, false, "continuous"},
      // Masters that name no device row.
      {"trigger master past the rows", [](PanelConfig& p) { p.triggerMaster = 2; }, 1, false, "trigger master"},
      {"trigger master -1", [](PanelConfig& p) { p.triggerMaster = -1; }, 1, false, "trigger master"},
      {"reference master without rows", [](PanelConfig& p) { p.refMaster = 1; }, 0, false, "reference frequency master"},
      // Values that are not finite.
      {"level1 NaN", [](PanelConfig& p) { p.level1 = kConfigNaN; }, 1, false, "first trigger level"},
      {"level2 infinite", [](PanelConfig& p) { p.level2 = kConfigInf; }, 1, false, "second trigger level"},
      {"level1Applied -infinite", [](PanelConfig& p) { p.level1Applied = -kConfigInf; }, 1, false, "last acquisition"},
      {"level2Applied NaN", [](PanelConfig& p) { p.level2Applied = kConfigNaN; }, 1, false, "last acquisition"},
      {"duration1 NaN", [](PanelConfig& p) { p.duration1 = kConfigNaN; }, 1, false, "first trigger duration"},
      {"duration2 infinite", [](PanelConfig& p) { p.duration2 = kConfigInf; }, 1, false, "second trigger duration"},
      {"spectrum reference NaN", [](PanelConfig& p) { p.fftReference = kConfigNaN; }, 1, false, "spectrum reference"},
      // A time axis without a step or a span.
      {"dt 0", [](PanelConfig& p) { p.axes[0].dt = 0.0; }, 1, false, "sampling period"},
      {"dt negative", [](PanelConfig& p) { p.axes[0].dt = -4e-10; }, 1, false, "sampling period"},
      {"dt NaN", [](PanelConfig& p) { p.axes[0].dt = kConfigNaN; }, 1, false, "sampling period"},
      {"T 0", [](PanelConfig& p) { p.axes[0].T = 0.0; }, 1, false, "span of the time axis"},
      {"T infinite", [](PanelConfig& p) { p.axes[0].T = kConfigInf; }, 1, false, "span of the time axis"},
      {"T 1023 periods", [](PanelConfig& p) { p.axes[0].T = 1023 * 4e-10; }, 1, false, "span of the time axis"},
      // A step a little below its table entry is taken as the entry: the
      // span must hold 1024 of the entry's periods, not of the file's step.
      {"T 1024 steps below the entry",
       [](PanelConfig& p) {
         // The step is 8e-10 shortened by 4e-19 s. The check takes it as the 8e-10 entry, so a
         // span of 1024 of these shorter steps falls about 4e-16 s short of 1024 entry periods and
         // is refused.
         p.axes[0].dt = 8e-10 * (1 - 5e-10);
         p.axes[0].T = 1024 * p.axes[0].dt;
       },
       1, false, "span of the time axis"},
      {"T 1024 entries, the step below it",
       [](PanelConfig& p) {
         p.axes[0].dt = 8e-10 * (1 - 5e-10);
         // With the same short step, a span of exactly 1024 × 8e-10 meets the entry's count and is
         // accepted.
         p.axes[0].T = 1024 * 8e-10;
       },
       1, true, ""},
  };
  for (const CheckCase& c : cases) {
    PanelConfig pc{};
    pcInitAxes(pc);
    pc.knobScale = kPcKnobScale;
    pc.sampleWidth = kPcSampleWidth;
    pc.fftWindow = kPcFftWindow;
    pc.fftUnits = kPcFftUnits;
    // The edit is applied before encoding, so the check judges the bytes of the image and not the
    // struct.
    c.edit(pc);
    Image im;
    pcEncode(pc, im);
    std::string why;
    EXPECT_EQ(pcCheckImage(im, c.devCount, &why), c.accepted) << c.what;
    // A null reason pointer must give the same verdict, so asking for a reason cannot change the
    // result.
    EXPECT_EQ(pcCheckImage(im, c.devCount, nullptr), c.accepted) << c.what << " (no reason asked)";
    // An accepted image must leave the reason empty; a refused one must name the case's word.
    if (c.accepted)
      EXPECT_EQ(why, "") << c.what;
    else
      EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(PanelConfigCheck, RefusesAnImageOfAnotherLength) {
  PanelConfig pc{};
  pcInitAxes(pc);
  Image im;
  pcEncode(pc, im);
  // The unedited image passes with one device row, so each refusal below can only come from the
  // length.
  ASSERT_TRUE(pcCheckImage(im, 1, nullptr));
  // 0 is empty, 295 is one byte short, 297 is one byte long and 592 is two whole images.
  for (std::size_t size : {std::size_t(0), std::size_t(295), std::size_t(297), std::size_t(592)}) {
    // resize cuts the copy or pads it with zero bytes up to the tested size.
    std::vector<std::uint8_t> bytes(im.begin(), im.end());
    bytes.resize(size);
    std::string why;
    EXPECT_FALSE(pcCheckImage(bytes, 1, &why)) << size;
    // The reason must quote the length actually given, for example "295 bytes".
    EXPECT_NE(why.find(std::to_string(size) + " bytes"), std::string::npos) << why;
  }
}

}  // namespace
