// Fuzz target: panel configuration files ("*.cfg"), as the main menu's
// "Открыть конфигурацию панели" takes them (front_panel/gp/main_menu.cpp,
// the block's image and checks in front_panel/gp/panel_config.cpp).
//
// Each input is a whole file. The load takes its first 296 bytes (a shorter
// file is refused), checks them with pcCheckImage for an instance of 0 to 5
// device rows and takes an accepted block with pcFromImage.
//
// Checked: the image alone is accepted only at exactly 296 bytes; a refusal
// names its reason; the check's verdict is the format's, read on its own
// (menus, masters, finite values, a table step and a span of a block); more
// device rows never refuse what fewer took; a taken block holds what the
// checks promise, changes only the sample format and the step (to its table
// entry), re-encodes to the file's bytes otherwise, and is taken again when
// saved and loaded back.
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "gp/panel_config.h"
#include "gp/timebase.h"

namespace {

using Image = std::array<std::uint8_t, kPanelConfigSize>;

std::int64_t s16(const Image& im, std::size_t at) { return std::int16_t(std::uint16_t(im[at] | im[at + 1] << 8)); }
std::int64_t s32(const Image& im, std::size_t at) {
  return std::int32_t(std::uint32_t(im[at]) | std::uint32_t(im[at + 1]) << 8 | std::uint32_t(im[at + 2]) << 16 |
                      std::uint32_t(im[at + 3]) << 24);
}
double f64(const Image& im, std::size_t at) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | im[at + i];
  return std::bit_cast<double>(u);
}

// The sampling-period table: 4e-10, 8e-10, 1.6e-9, 3.2e-9, then (k - 3)
// 6.4e-9 up to k = 65533.
bool onTable(double dt) {
  if (!std::isfinite(dt) || dt <= 0) return false;
  const double entry = dtRowNearest(dt);
  return std::fabs(dt - entry) <= 1e-9 * entry;
}

// The format on its own: whether the block may be taken with `rows` device
// rows.
bool acceptable(const Image& im, int rows) {
  const auto in = [&](std::size_t at, std::int64_t lo, std::int64_t hi) {
    return s16(im, at) >= lo && s16(im, at) <= hi;
  };
  const auto in32 = [&](std::size_t at) { return s32(im, at) == 0 || s32(im, at) == 1; };
  const auto finite = [&](std::size_t at) { return std::isfinite(f64(im, at)); };
  const double dt = f64(im, 136 + 16), T = f64(im, 136 + 24), pre = f64(im, 136 + 32);
  return in(2, 0, rows) && in(4, 0, 3) && in(6, 0, 1) && in(8, 0, 1) && in(12, 0, rows) && in(16, 0, 3) &&
         in(18, 0, 5) && in(24, 0, 2) && finite(32) && finite(40) && finite(48) && finite(56) && finite(64) &&
         finite(72) && finite(88) && in32(124) && in32(128) && onTable(dt) && std::isfinite(T) && T > 0 &&
         T >= 1024.0 * dtRowNearest(dt) && std::isfinite(pre);
}

void checkTaken(const Image& im, const PanelConfig& pc, int rows) {
  FUZZ_CHECK(pc.triggerMaster >= 0 && pc.triggerMaster <= rows && pc.refMaster >= 0 && pc.refMaster <= rows);
  FUZZ_CHECK(pc.triggerSource >= 0 && pc.triggerSource <= 3 && pc.refSource >= 0 && pc.refSource <= 3);
  FUZZ_CHECK(pc.triggerEvent >= 0 && pc.triggerEvent <= 5 && pc.durationMode >= 0 && pc.durationMode <= 2);
  FUZZ_CHECK((pc.triggerSlope == 0 || pc.triggerSlope == 1) && (pc.testMode == 0 || pc.testMode == 1));
  FUZZ_CHECK((pc.autoTrigger == 0 || pc.autoTrigger == 1) && (pc.cycleMode == 0 || pc.cycleMode == 1));
  for (double v : {pc.level1, pc.level2, pc.level1Applied, pc.level2Applied, pc.duration1, pc.duration2,
                   pc.fftReference, pc.axes[0].pretrigger})
    FUZZ_CHECK(std::isfinite(v));
  const GraphAxis& t = pc.axes[0];
  FUZZ_CHECK(t.dt > 0 && dtRowNearest(t.dt) == t.dt, "the time step is no table entry");
  FUZZ_CHECK(std::isfinite(t.T) && t.T >= 1024.0 * t.dt, "a span shorter than a block at the step taken");
  FUZZ_CHECK(pc.sampleFormat == 0);

  // Apart from the sample format and the step, the block is the file's.
  Image back{};
  pcEncode(pc, back);
  for (std::size_t i = 0; i < kPanelConfigSize; ++i) {
    const bool format = i >= 104 && i < 108, step = i >= 136 + 16 && i < 136 + 24;
    if (!format && !step) FUZZ_CHECK(back[i] == im[i], "byte " + std::to_string(i) + " changed");
  }
  // Saved ("Сохранить конфигурацию панели") and opened again: the same block.
  std::string why;
  FUZZ_CHECK(pcCheckImage(back, rows, &why), "the saved block is refused: " + why);
  const PanelConfig again = pcFromImage(back);
  Image twice{};
  pcEncode(again, twice);
  FUZZ_CHECK(twice == back, "a saved block reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);

  // The image as it stands: only 296 bytes make one.
  std::string why;
  const bool whole = pcCheckImage(file, 1, &why);
  if (size != kPanelConfigSize) {
    FUZZ_CHECK(!whole && !why.empty(), "an image of " + std::to_string(size) + " bytes");
  }
  if (size < kPanelConfigSize) return 0;  // the load refuses a file it cannot read whole

  Image im{};
  std::copy(data, data + kPanelConfigSize, im.begin());
  // Identical decode and encode of the raw image.
  Image raw{};
  pcEncode(pcDecode(im), raw);
  FUZZ_CHECK(raw == im, "decode and encode changed the image");

  bool takenBefore = false;
  for (int rows = 0; rows <= 5; ++rows) {
    why.clear();
    const bool taken = pcCheckImage(im, rows, &why);
    FUZZ_CHECK(taken == acceptable(im, rows), std::string(taken ? "taken" : "refused: ") + why);
    FUZZ_CHECK(taken || !why.empty(), "a refusal without a reason");
    if (takenBefore) FUZZ_CHECK(taken, "more device rows refused a block fewer took");
    takenBefore = taken;
    if (size == kPanelConfigSize && rows == 1) FUZZ_CHECK(whole == taken);
    if (taken) checkTaken(im, pcFromImage(im), rows);
  }
  return 0;
}
