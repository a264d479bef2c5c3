#include "gp/panel_config.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The image's offsets are written out below as the file stores them.  The
// struct is asserted to put its fields at the same offsets, but the image is
// made from this list, so it never depends on how the compiler lays out the
// struct.
constexpr std::size_t kAxesOffset = 136;

// Calls fn(offset, field) for every field of the block, reserved stretches
// included, in the order of the image.  One list serves the encoder and the
// decoder, so the two cannot drift apart.
template <class Block, class Fn>
void forEachField(Block& pc, Fn&& fn) {
  fn(0, pc.reserved0);
  fn(2, pc.triggerMaster);
  fn(4, pc.triggerSource);
  fn(6, pc.triggerSlope);
  fn(8, pc.testMode);
  fn(10, pc.reserved10);
  fn(12, pc.refMaster);
  fn(14, pc.reserved14);
  fn(16, pc.refSource);
  fn(18, pc.triggerEvent);
  fn(20, pc.knobScale);
  fn(22, pc.reserved22);
  fn(24, pc.durationMode);
  fn(26, pc.reserved26);
  fn(32, pc.level1);
  fn(40, pc.level2);
  fn(48, pc.level1Applied);
  fn(56, pc.level2Applied);
  fn(64, pc.duration1);
  fn(72, pc.duration2);
  fn(80, pc.fftWindow);
  fn(82, pc.reserved82);
  fn(84, pc.fftUnits);
  fn(86, pc.reserved86);
  fn(88, pc.fftReference);
  fn(96, pc.histBins);
  fn(100, pc.graphColour);
  fn(104, pc.sampleFormat);
  fn(108, pc.sampleWidth);
  fn(112, pc.filterOn);
  fn(116, pc.interpOn);
  fn(120, pc.syncOn);
  fn(124, pc.autoTrigger);
  fn(128, pc.cycleMode);
  fn(132, pc.reserved132);
  for (std::size_t i = 0; i < 4; ++i) {
    auto& a = pc.axes[i];
    const std::size_t base = kAxesOffset + i * kGraphAxisSize;
    fn(base + 0, a.graph);
    fn(base + 4, a.flag);
    fn(base + 8, a.N);
    fn(base + 12, a.reserved512);
    fn(base + 16, a.dt);
    fn(base + 24, a.T);
    fn(base + 32, a.pretrigger);
  }
}

// Unsigned little-endian words of `size` bytes at `p`.
void putLittle(std::uint8_t* p, std::uint64_t v, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint64_t getLittle(const std::uint8_t* p, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}

struct Writer {
  std::uint8_t* out;
  void operator()(std::size_t at, std::int16_t v) const { putLittle(out + at, std::uint16_t(v), 2); }
  void operator()(std::size_t at, std::int32_t v) const { putLittle(out + at, std::uint32_t(v), 4); }
  void operator()(std::size_t at, double v) const { putLittle(out + at, std::bit_cast<std::uint64_t>(v), 8); }
  template <std::size_t n>
  void operator()(std::size_t at, const std::uint8_t (&v)[n]) const {
    std::memcpy(out + at, v, n);
  }
};

struct Reader {
  const std::uint8_t* in;
  void operator()(std::size_t at, std::int16_t& v) const { v = std::int16_t(std::uint16_t(getLittle(in + at, 2))); }
  void operator()(std::size_t at, std::int32_t& v) const { v = std::int32_t(std::uint32_t(getLittle(in + at, 4))); }
  void operator()(std::size_t at, double& v) const { v = std::bit_cast<double>(getLittle(in + at, 8)); }
  template <std::size_t n>
  void operator()(std::size_t at, std::uint8_t (&v)[n]) const {
    std::memcpy(v, in + at, n);
  }
};

void refuse(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

// A choice that must be the position of an item of its menu.
bool inRange(long value, long lo, long hi, const char* field, std::string* why) {
  if (value >= lo && value <= hi) return true;
  refuse(why, std::string(field) + " is " + std::to_string(value) +
                  (lo == hi ? ", not " + std::to_string(lo)
                            : ", not one of " + std::to_string(lo) + " to " + std::to_string(hi)));
  return false;
}

bool finite(double value, const char* field, std::string* why) {
  if (std::isfinite(value)) return true;
  refuse(why, std::string(field) + " is not a finite number");
  return false;
}

bool positive(double value, const char* field, std::string* why) {
  if (std::isfinite(value) && value > 0.0) return true;
  refuse(why, std::string(field) + " is not a positive finite number");
  return false;
}

// The entry of the sampling-period table within a billionth of dt, or 0
// when none is.  The table's entries are 4e-10, 8e-10, 1.6e-9, 3.2e-9 and
// then (k - 3) × 6.4e-9 for k = 4 .. 65533, as the graphs' axis set-up
// builds it; the list is made here from the same expressions, so that a
// block can be judged before any instance has built the table.
double tableStep(double dt) {
  if (!std::isfinite(dt) || dt <= 0.0) return 0.0;
  const auto near = [dt](double entry) { return std::fabs(dt - entry) <= 1e-9 * entry; };
  for (double entry : {4e-10, 8e-10, 1.6e-9, 3.2e-9})
    if (near(entry)) return entry;
  const double k = std::round(dt / 6.4e-9) + 3.0;
  if (k < 4.0 || k > 65533.0) return 0.0;
  const double entry = (int(k) - 3) * 6.4e-9;
  return near(entry) ? entry : 0.0;
}

bool onTable(double dt, std::string* why) {
  if (tableStep(dt) != 0.0) return true;
  refuse(why, "sampling period of the time axis " + std::to_string(dt) + " s is not one of the table's");
  return false;
}

// A record holds at least one block of 1024 samples, at the step the block
// is taken with (its table entry): a span of 1024 steps a little shorter
// than that entry would otherwise be taken, and refused once saved.
bool spansABlock(const GraphAxis& a, std::string* why) {
  if (a.T >= 1024.0 * tableStep(a.dt)) return true;
  refuse(why, "span of the time axis is shorter than 1024 sampling periods");
  return false;
}

}  // namespace

void pcInitAxes(PanelConfig& pc) {
  for (std::size_t i = 0; i < 3; ++i) pc.axes[i] = gr_init[i];
  pc.axes[3] = GraphAxis{};
}

void pcEncode(const PanelConfig& pc, std::array<std::uint8_t, kPanelConfigSize>& out) {
  forEachField(pc, Writer{out.data()});
}

PanelConfig pcDecode(std::span<const std::uint8_t, kPanelConfigSize> bytes) {
  PanelConfig pc{};
  forEachField(pc, Reader{bytes.data()});
  return pc;
}

bool pcCheckImage(std::span<const std::uint8_t> bytes, int devCount, std::string* why) {
  if (bytes.size() != kPanelConfigSize) {
    refuse(why, "the image holds " + std::to_string(bytes.size()) + " bytes, a panel configuration " +
                    std::to_string(kPanelConfigSize));
    return false;
  }
  const PanelConfig pc = pcDecode(bytes.first<kPanelConfigSize>());
  // The choices index menus and toolbar rings, the masters the device
  // table: a value outside them would select nothing or read past the end.
  // knobScale, sampleWidth, fftWindow, fftUnits, filterOn, interpOn, syncOn
  // and the time graph's N are set anew by the start-up after loading, and
  // sampleFormat has one value only, so what the file holds for them does
  // not matter.
  const long rows = devCount > 0 ? devCount : 0;
  return inRange(pc.triggerMaster, 0, rows, "trigger master", why) &&
         inRange(pc.triggerSource, 0, 3, "trigger source", why) &&
         inRange(pc.triggerSlope, 0, 1, "trigger slope", why) &&
         inRange(pc.testMode, 0, 1, "test mode", why) &&
         inRange(pc.refMaster, 0, rows, "reference frequency master", why) &&
         inRange(pc.refSource, 0, 3, "reference frequency source", why) &&
         inRange(pc.triggerEvent, 0, 5, "trigger event", why) &&
         inRange(pc.durationMode, 0, 2, "trigger duration mode", why) &&
         finite(pc.level1, "first trigger level", why) && finite(pc.level2, "second trigger level", why) &&
         finite(pc.level1Applied, "first trigger level of the last acquisition", why) &&
         finite(pc.level2Applied, "second trigger level of the last acquisition", why) &&
         finite(pc.duration1, "first trigger duration", why) &&
         finite(pc.duration2, "second trigger duration", why) &&
         finite(pc.fftReference, "spectrum reference value", why) &&
         inRange(pc.autoTrigger, 0, 1, "automatic trigger", why) &&
         inRange(pc.cycleMode, 0, 1, "continuous acquisition", why) &&
         positive(pc.axes[0].dt, "sampling period of the time axis", why) &&
         onTable(pc.axes[0].dt, why) && positive(pc.axes[0].T, "span of the time axis", why) &&
         spansABlock(pc.axes[0], why) && finite(pc.axes[0].pretrigger, "pretrigger of the time axis", why);
}

PanelConfig pcFromImage(std::span<const std::uint8_t, kPanelConfigSize> bytes) {
  PanelConfig pc = pcDecode(bytes);
  pc.sampleFormat = 0;
  if (const double entry = tableStep(pc.axes[0].dt); entry != 0.0) pc.axes[0].dt = entry;
  return pc;
}
