#include "sim/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "util/clock.h"

namespace sim {

namespace {

// splitmix64: small, fast and fully specified, so a seed gives the same
// unit on every platform and library version.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return double(next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

 private:
  std::uint64_t state_;
};

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  Draw d(a ^ (b * 0xD1B54A32D192ED03ull));
  return d.next();
}

// Noise streams are apart from the truth's, so switching noise on or off
// keeps the unit.
constexpr std::uint64_t kTruthStream = 0x4B49564F54525554ull;
constexpr std::uint64_t kNoiseStream = 0x4E4F495345000000ull;
constexpr int kNoiseBlock = 4096;

template <class T>
T word(const RpzuImage* image, std::size_t offset) {
  T v{};
  if (image && offset + sizeof v <= image->bytes.size())
    std::memcpy(&v, image->bytes.data() + offset, sizeof v);
  return v;
}

// Offsets in the calibration block.
constexpr std::size_t kGipfDacS = 0x048, kGipfDacGn = 0x04E;
constexpr std::size_t kAdcReg = 0x240, kDesCode = 0x360, kDesValue = 0x370;

double signed12(std::uint16_t code) {
  const int v = code & 0xFFF;
  return v >= 0x800 ? v - 0x1000 : v;
}

// A DES value outside what the page allows (or not a number) counts as 1.
double desFactor(double v) {
  return std::isfinite(v) && v >= 0.5 && v <= 1.5 ? v : 1.0;
}

// The two core readings of channel c with the registers in effect.
std::array<double, 2> coreReadings(const UnitTruth& t, const ModuleState& m,
                                   int c) {
  const InputSetup& in = m.inputs[std::size_t(c)];
  const int path = m.path, lvl = in.level;
  double a, pivot, rangeStart, offsetStep;
  if (path == 0) {
    const double vin = in.on ? m.outputVolts(c) : 0.0;
    a = vin + t.inputOffset[c][lvl][in.filter] -
        t.zeroStep[c][lvl] * (m.live.zero[std::size_t(c)] - double(kZeroMid));
    pivot = 0;
    rangeStart = kRangeStartDigitizer[std::size_t(lvl)];
    offsetStep = kOffsetStepDigitizer[std::size_t(lvl)];
  } else {
    double q = std::numeric_limits<double>::quiet_NaN();
    const Bench& b = m.bench;
    if (b.device != RfDevice::None)
      q = c == 0 ? (b.attenuator ? kAttenuation : 0.0)
                 : (b.device == RfDevice::Quadrature ? b.quadraturePhase : 0.0);
    pivot = kIfPivot[std::size_t(c)];
    a = (q - pivot) + t.ifOffset[std::size_t(c)] -
        t.ifZeroStep[std::size_t(c)] *
            (m.live.zero[std::size_t(c) + 2] - double(kZeroMid));
    rangeStart = kRangeStartIf[std::size_t(c)];
    offsetStep = kOffsetStepIf[std::size_t(c)];
  }
  const auto& words = m.live.adc[std::size_t(c)];
  std::array<double, 2> out{};
  for (int k = 0; k < 2; ++k) {
    const CoreTruth& ct = t.core[path][c][lvl][k];
    const double s = fromSignMagnitude(words[k == 0 ? 0 : 3]);
    const double r = words[k == 0 ? 1 : 4];
    out[std::size_t(k)] = ct.gain * (1 - kRangeStep * (r - rangeStart)) * a +
                          pivot + ct.offset + offsetStep * s;
  }
  return out;
}

bool routes(const Generator& g, int sink) {
  return g.on && (g.output == sink || g.output == 3);
}

}  // namespace

int fromSignMagnitude(std::uint16_t w) {
  const int magnitude = w & 0xFFF;
  return (w & 0x1000) ? -magnitude : magnitude;
}

std::uint16_t toSignMagnitude(int v) {
  const int magnitude = std::min(v < 0 ? -v : v, 0xFFF);
  return std::uint16_t((v < 0 ? 0x1000 : 0) | magnitude);
}

// ---- Truth ------------------------------------------------------------------

UnitTruth unitTruth(std::uint32_t seed) {
  UnitTruth t;
  t.seed = seed;
  Draw d(mix(kTruthStream, seed));
  for (int c = 0; c < 2; ++c) {
    t.zeroStep[c][0] = d.uniform(0.45e-3, 0.55e-3);
    t.zeroStep[c][1] = t.zeroStep[c][0] * d.uniform(0.30, 0.33);
    for (int l = 0; l < 2; ++l) {
      const double span = l == 0 ? 40e-3 : 12e-3;
      t.inputOffset[c][l][0] = d.uniform(-span, span);
      t.inputOffset[c][l][1] = t.inputOffset[c][l][0] + d.uniform(-5e-3, 5e-3);
    }
  }
  t.ifOffset = {d.uniform(-1, 1), d.uniform(-3, 3)};
  t.ifZeroStep = {d.uniform(0.018, 0.022), d.uniform(0.055, 0.065)};
  for (int p = 0; p < 2; ++p)
    for (int c = 0; c < 2; ++c)
      for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 2; ++k) {
          const double span =
              p == 0 ? (l == 0 ? 5e-3 : 1.6e-3) : (c == 0 ? 0.3 : 1.0);
          t.core[p][c][l][k] = {d.uniform(0.985, 1.015),
                                d.uniform(-span, span)};
        }
  for (auto& ch : t.desZero)
    for (double& z : ch) z = d.uniform(-40, 40);
  for (auto& g : t.gnpt)
    g = {d.uniform(-3e-3, 3e-3), d.uniform(0.97, 1.03), d.uniform(0.97, 1.03)};
  for (auto& g : t.gipf)
    g = {0x8000 + d.uniform(-1500, 1500), d.uniform(0.97, 1.03)};
  t.kd = d.uniform(0.98, 1.02);
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 3; ++s)
      for (int g = 0; g < 2; ++g) {
        t.trigZero[c][s][g] = 0x800 + d.uniform(-300, 300);
        t.trigSlope[c][s][g] = d.uniform(0.9, 1.1);
      }
  return t;
}

double UnitTruth::zeroCode(int path, int channel, int level, int filter) const {
  const CoreTruth& a = core.at(std::size_t(path))
                           .at(std::size_t(channel))
                           .at(std::size_t(level))[0];
  const CoreTruth& b = core[path][channel][level][1];
  const double gain = (a.gain + b.gain) / 2, offset = (a.offset + b.offset) / 2;
  if (path == 0) {
    const double input = inputOffset[channel][level].at(std::size_t(filter));
    return kZeroMid +
           (input - (0.0 - offset) / gain) / zeroStep[channel][level];
  }
  const double target = channel == 0 ? 0.0 : kQuadraturePhase;
  const double pivot = kIfPivot[std::size_t(channel)];
  const double input = (target - pivot) + ifOffset[std::size_t(channel)];
  return kZeroMid + (input - (target - pivot - offset) / gain) /
                        ifZeroStep[std::size_t(channel)];
}

AdcIdeal UnitTruth::adcCodes(int path, int channel, int level,
                             double zero) const {
  double a, target, pivot, rangeStart, offsetStep;
  if (path == 0) {
    a = inputOffset.at(std::size_t(channel)).at(std::size_t(level))[0] -
        zeroStep[channel][level] * (zero - kZeroMid);
    target = 0;
    pivot = 0;
    rangeStart = kRangeStartDigitizer[std::size_t(level)];
    offsetStep = kOffsetStepDigitizer[std::size_t(level)];
  } else {
    target = channel == 0 ? 0.0 : kQuadraturePhase;
    pivot = kIfPivot.at(std::size_t(channel));
    a = (target - pivot) + ifOffset[std::size_t(channel)] -
        ifZeroStep[std::size_t(channel)] * (zero - kZeroMid);
    rangeStart = kRangeStartIf[std::size_t(channel)];
    offsetStep = kOffsetStepIf[std::size_t(channel)];
  }
  // Both inputs of a set-up differ by what their targets differ, so true
  // readings need gain * G(R) = 1 exactly; the offset then follows.
  AdcIdeal out;
  for (int k = 0; k < 2; ++k) {
    const CoreTruth& c = core.at(std::size_t(path))[channel][level][k];
    out.range[std::size_t(k)] = rangeStart + (1 - 1 / c.gain) / kRangeStep;
    out.offset[std::size_t(k)] = (target - pivot - c.offset - a) / offsetStep;
  }
  return out;
}

double UnitTruth::gnptZero(int slot) const {
  return gnpt.at(std::size_t(slot)).offset / kGnptVoltsPerCode;
}

double UnitTruth::gipfGainCode(int slot, double offsetCode, int wave,
                               double volts) const {
  const Gipf& g = gipf.at(std::size_t(slot));
  if (wave < 0) wave = slot == 2 ? 332 : 62;
  const double rest =
      volts - kGipfOffsetStep[std::size_t(slot)] * (offsetCode - g.zeroCode);
  return rest * kGipfGainRef * kGipfBaseline /
         ((kGipfBaseline - wave) * kGipfScale[std::size_t(slot)] * g.gain);
}

double UnitTruth::trigCode(int d, int src, int g, double volts) const {
  return trigZero.at(std::size_t(d)).at(std::size_t(src)).at(std::size_t(g)) +
         trigSlope[d][src][g] * 4096.0 * kTrigK[std::size_t(src)] /
             kTrigRef[std::size_t(src)][std::size_t(g)] * volts;
}

// ---- Stand access
// -------------------------------------------------------------

ModuleState& Stand::measuring(int resource, int position) {
  if (resource < 0 || std::size_t(resource) >= resources.size())
    throw std::out_of_range("no such resource");
  resources[std::size_t(resource)].position(position);  // checks the number
  std::shared_ptr<ModuleState>& s = measuring_[{resource, position}];
  if (!s) s = std::make_shared<ModuleState>();
  return *s;
}

ModuleState& measuring(int resource, int position) {
  std::lock_guard lock(standMutex());
  return stand().measuring(resource, position);
}

UnitTruth moduleTruth(int resource, int position) {
  std::lock_guard lock(standMutex());
  Stand& st = stand();
  if (resource < 0 || std::size_t(resource) >= st.resources.size())
    throw std::out_of_range("no such resource");
  const Position& p = st.resources[std::size_t(resource)].position(position);
  if (!p.present || p.type != kKivoType)
    throw std::out_of_range("no КИВО module at that position");
  return unitTruth(p.module.unit.seed);
}

void setBench(const Bench& bench) {
  std::lock_guard lock(standMutex());
  Stand& st = stand();
  for (std::size_t r = 0; r < st.resources.size(); ++r)
    for (int n = 1; n <= kPositionCount; ++n) {
      const Position& p = st.resources[r].position(n);
      if (p.present && p.type == kKivoType)
        st.measuring(int(r), n).bench = bench;
    }
}

double kalibrVolts(int resource, int position) {
  return measuring(resource, position).outputVolts(2);
}

// The library's own clock() (its copy of the clock layer), so a test's
// fake clock reaches the stand only through here.
void useClock(util::Clock* clock) { util::setClock(clock); }

double standTime() { return util::timer(); }
void standWait(double seconds) { util::delay(seconds); }

// ---- Engine
// ---------------------------------------------------------------------

double ModuleState::outputVolts(int sink) const {
  return routes(generator, sink) ? generator.level : 0.0;
}

void latchRegisters(ModuleState& m) { m.live = m.sent; }

void latchGenerator(ModuleState& m, const Module& module,
                    const RpzuImage* image) {
  if (m.gipfPending) {
    m.generator = m.pendingGipf;
    m.generator.on = true;
    m.gipfPending = false;
  }
  Generator& g = m.generator;
  if (!g.on || g.mode != 2) return;
  if (g.index == 0) {
    g.offsetCode = word<std::uint16_t>(image, kGipfDacS);
    g.gainCode = word<std::uint16_t>(image, kGipfDacGn);
  } else {
    g.offsetCode = m.cal[0];
    g.gainCode = m.cal[1];
  }
  g.level = gipfVolts(unitTruth(module.unit.seed), g);
}

bool gnptVolts(const UnitTruth& t, int index, double value, double& volts) {
  if (!std::isfinite(value)) return false;
  if (index == 0) {
    if (std::fabs(value) > kGnptScale[1]) return false;
    volts = value;
    return true;
  }
  if (index != 1 && index != 2) return false;
  const double code = std::round(value);
  if (code < 0 || code > 65535) return false;
  const UnitTruth::Gnpt& g = t.gnpt[std::size_t(index - 1)];
  const double x = (code - kGnptMid) * kGnptVoltsPerCode;
  const double v =
      (code >= kGnptMid ? g.gainPlus : g.gainMinus) * (x + g.offset);
  const double limit = kGnptScale[std::size_t(index - 1)];
  volts = std::clamp(v, -limit, limit);
  return true;
}

double gipfVolts(const UnitTruth& t, const Generator& g) {
  double v;
  std::size_t slot;
  if (g.index == 0) {
    slot = 1;  // the volts output runs on the "1 В" range through a divider
    const UnitTruth::Gipf& r = t.gipf[slot];
    v = t.kd * (kGipfOffsetStep[slot] * (g.offsetCode - r.zeroCode) +
                g.values[0] * r.gain * g.gainCode / kGipfGainVolts);
  } else {
    slot = std::size_t(std::clamp(g.index - 1, 0, 2));
    const UnitTruth::Gipf& r = t.gipf[slot];
    const double wave = std::round(g.values[0]);
    v = kGipfOffsetStep[slot] * (g.offsetCode - r.zeroCode) +
        (kGipfBaseline - wave) / kGipfBaseline * kGipfScale[slot] * r.gain *
            g.gainCode / kGipfGainRef;
  }
  const double limit = 1.2 * kGipfScale[slot];
  return std::clamp(v, -limit, limit);
}

void arm(ModuleState& m, const Module& module, const RpzuImage* image) {
  const UnitTruth t = unitTruth(module.unit.seed);
  Record& r = m.record;
  r.armed = true;
  r.start = standTime();
  ++r.number;
  r.samples = m.samples;
  r.duration = m.recordTime();
  r.noiseSeed = mix(mix(kNoiseStream, module.unit.seed), r.number);
  for (int c = 0; c < 2; ++c) {
    const InputSetup& in = m.inputs[std::size_t(c)];
    auto& level = r.level[std::size_t(c)];
    const double noise = std::max(0.0, module.unit.noise);
    if (m.path == 0) {
      r.clip[std::size_t(c)] = kInputScale[std::size_t(in.level)];
      r.sigma[std::size_t(c)] =
          noise * kInputScale[std::size_t(in.level)] / 2048;
    } else {
      r.clip[std::size_t(c)] = 0;
      r.sigma[std::size_t(c)] = noise * (c == 0 ? 0.01 : 0.05);
    }
    // The pulse generator reaches the digitizer through the module's own
    // calibration path, past the input offsets and the ADC registers.
    if (m.path == 0 && m.generator.mode == 2 && routes(m.generator, c)) {
      level.fill(m.generator.level);
      continue;
    }
    const std::array<double, 2> core = coreReadings(t, m, c);
    // Sub-core i takes samples j with 3 - j mod 4 == i: 0 and 2 are odd
    // samples (core A), 1 and 3 even ones (core B).
    for (int i = 0; i < 4; ++i)
      level[std::size_t(i)] = core[std::size_t(i % 2)];
    if (m.path == 0 && m.live.des[std::size_t(c)]) {
      for (int i = 0; i < 4; ++i) {
        const double value = desFactor(word<double>(
            image, kDesValue + std::size_t(c) * 32 + std::size_t(i) * 8));
        const double code = signed12(word<std::uint16_t>(
            image, kDesCode + std::size_t(c) * 8 + std::size_t(i) * 2));
        level[std::size_t(i)] =
            value * core[std::size_t(i % 2)] +
            kDesStep[std::size_t(in.level)] * (code - t.desZero[c][i]);
      }
    }
  }
}

namespace {

bool recordDone(const Record& r) {
  return standTime() - r.start >= r.duration * (1 - 1e-9);
}

}  // namespace

int pollReady(ModuleState& m, Acquisition acquisition) {
  int state = 0;
  if (m.record.armed && recordDone(m.record)) {
    if (acquisition == Acquisition::Normal) state = 1;
    if (acquisition == Acquisition::NoRecord) state = 2;
  }
  if (state == 0) standWait(kPollTime);
  return state;
}

bool recordReady(const ModuleState& m, Acquisition acquisition) {
  return m.record.armed && acquisition == Acquisition::Normal &&
         recordDone(m.record);
}

void recordSamples(const Record& r, int channel, int from, int n, double* out) {
  const auto& level = r.level.at(std::size_t(channel));
  const double sigma = r.sigma[std::size_t(channel)];
  const double clip = r.clip[std::size_t(channel)];
  std::vector<double> noise;
  int block = -1;
  for (int j = from; j < from + n; ++j) {
    double v = level[std::size_t(3 - (j & 3))];
    if (sigma > 0) {
      if (j / kNoiseBlock != block) {
        // Each block of samples has its own stream, so any piece of a
        // record reads the same as the whole.
        block = j / kNoiseBlock;
        noise.resize(kNoiseBlock);
        Draw d(
            mix(r.noiseSeed, (std::uint64_t(channel) << 32) | unsigned(block)));
        for (int i = 0; i < kNoiseBlock; i += 2) {
          const double u1 = 1.0 - d.unit(), u2 = d.unit();
          const double rho = std::sqrt(-2.0 * std::log(u1));
          noise[std::size_t(i)] = rho * std::cos(2 * std::numbers::pi * u2);
          noise[std::size_t(i) + 1] = rho * std::sin(2 * std::numbers::pi * u2);
        }
      }
      v += sigma * noise[std::size_t(j % kNoiseBlock)];
    }
    if (clip > 0) v = std::clamp(v, -clip, clip);
    out[j - from] = v;
  }
}

double recordMean(const Record& r, int channel) {
  if (r.samples <= 0) return 0;
  std::vector<double> piece(kNoiseBlock);
  double sum = 0;
  for (int from = 0; from < r.samples; from += kNoiseBlock) {
    const int n = std::min(kNoiseBlock, r.samples - from);
    recordSamples(r, channel, from, n, piece.data());
    for (int i = 0; i < n; ++i) sum += piece[std::size_t(i)];
  }
  return sum / r.samples;
}

std::uint16_t comparatorBits(const ModuleState& m, const Module& module) {
  const UnitTruth t = unitTruth(module.unit.seed);
  const int src = m.eventSource, g = m.inputs[2].level;
  const double volts = src == 2 ? (m.bench.kalibrToSv ? m.outputVolts(2) : 0.0)
                                : m.outputVolts(src);
  std::uint16_t bits = 0;
  for (int d = 0; d < 2; ++d)
    if (m.live.levels[std::size_t(src)][std::size_t(d)] <
        t.trigCode(d, src, g, volts))
      bits |= kComparatorBit[d];
  return bits;
}

}  // namespace sim
