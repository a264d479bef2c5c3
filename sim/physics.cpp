#include "sim/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

#include "sim/source_math.h"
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

// ---- Sources through an input ----------------------------------------------

PassedSource passSource(const Source& src, int coupling, int filter) {
  PassedSource p;
  p.form = src.form;
  p.frequency = src.frequency;
  p.phase = src.phase;
  const double a = src.amplitude, o = src.offset, d = src.duty;
  double mean = 0;
  const double fc = kBandwidth[std::size_t(std::clamp(filter, 0, 1))];
  const double f = src.frequency;
  p.k = f > 0 ? 2 * std::numbers::pi * fc / f
              : std::numeric_limits<double>::infinity();
  if (src.form != SourceForm::None && src.form != SourceForm::Dc &&
      !(f > 0 && std::isfinite(f))) {
    // A periodic form that does not run stands still at its phase.
    p.form = SourceForm::Dc;
    p.offset = sourceVolts(src, 0);
    if (coupling == 0) p.shift = -p.offset;
    return p;
  }
  switch (src.form) {
    case SourceForm::None:
      return p;
    case SourceForm::Dc:
      p.offset = o + a;
      mean = p.offset;
      break;
    case SourceForm::Sine:
      p.offset = o;
      p.amplitude = a / std::hypot(1.0, f / fc);
      p.lag = std::atan(f / fc) / (2 * std::numbers::pi);
      mean = o;
      break;
    case SourceForm::Square:
    case SourceForm::Pulse: {
      p.duty = d;
      p.high = o + a;
      p.low = src.form == SourceForm::Square ? o - a : o;
      mean = p.low + (p.high - p.low) * d;
      // Periodic steady state: y0 at the cycle's start (end of the low
      // part), y1 at the end of the high part.
      const double oma = -std::expm1(-d * p.k),
                   omb = -std::expm1(-(1 - d) * p.k),
                   omab = -std::expm1(-p.k);
      p.y0 = (p.low * omb + std::exp(-(1 - d) * p.k) * p.high * oma) / omab;
      p.y1 = p.high * oma + std::exp(-d * p.k) * p.y0;
      break;
    }
    case SourceForm::Triangle:
      p.offset = o;
      p.amplitude = a;
      p.c = 8 * a / p.k / (1 + std::exp(-p.k / 2));
      mean = o;
      break;
  }
  if (coupling == 0) p.shift = -mean;
  return p;
}

namespace {

// Triangle: the stretch a cycle position lies on (rising from the trough at
// 3/4, falling from the peak at 1/4) and the position within it, [0, 1/2).
bool triangleRising(double x, double& within) {
  if (x >= 0.75 || x < 0.25) {
    within = frac(x - 0.75);
    if (within >= 0.5) within = 0;  // rounding at the wrap
    return true;
  }
  within = x - 0.25;
  return false;
}

}  // namespace

double PassedSource::at(double x) const {
  x = frac(x);
  switch (form) {
    case SourceForm::None:
      return 0;
    case SourceForm::Dc:
      return shift + offset;
    case SourceForm::Sine:
      return shift + offset +
             amplitude * std::sin(2 * std::numbers::pi * (x - lag));
    case SourceForm::Square:
    case SourceForm::Pulse:
      return shift + (x < duty ? high + (y0 - high) * std::exp(-x * k)
                               : low + (y1 - low) * std::exp(-(x - duty) * k));
    case SourceForm::Triangle: {
      double w = 0;
      const double ramp = 4 * amplitude / k;
      if (triangleRising(x, w))
        return shift + offset - amplitude + 4 * amplitude * w - ramp +
               c * std::exp(-w * k);
      return shift + offset + amplitude - 4 * amplitude * w + ramp -
             c * std::exp(-w * k);
    }
  }
  return 0;
}

namespace {

// Samples that write() makes from one starting position; its tables cover
// this many steps.
constexpr int kSpan = 1024;

// cos and sin of j steps of the phase, and the decay over j steps, for
// j = 0 to kSpan - 1, kept for the step last asked for on this thread (a
// transfer asks for one step all along).
struct StepTables {
  double step = -1, k = -1;
  std::vector<double> cos, sin, decay;
};

const StepTables& rotations(double step) {
  thread_local StepTables t;
  if (t.step != step || t.cos.empty()) {
    t.step = step;
    t.cos.resize(kSpan);
    t.sin.resize(kSpan);
    for (int j = 0; j < kSpan; ++j) {
      const double w = 2 * std::numbers::pi * (j * step);
      t.cos[std::size_t(j)] = std::cos(w);
      t.sin[std::size_t(j)] = std::sin(w);
    }
  }
  return t;
}

const std::vector<double>& decays(double step, double k) {
  thread_local StepTables t;
  if (t.step != step || t.k != k || t.decay.empty()) {
    t.step = step;
    t.k = k;
    t.decay.resize(kSpan);
    for (int j = 0; j < kSpan; ++j)
      t.decay[std::size_t(j)] = std::exp(-(j * step) * k);
  }
  return t.decay;
}

}  // namespace

void PassedSource::write(double* out, int n, double x0, double step,
                         int skip) const {
  if (form == SourceForm::None || n <= skip) return;
  if (form == SourceForm::Dc) {
    for (int j = skip; j < n; ++j) out[j - skip] = shift + offset;
    return;
  }
  // In spans that the tables cover, each started from its exact position.
  for (int j0 = 0; j0 < n; j0 += kSpan) {
    const int m = std::min(kSpan, n - j0);
    const int from = std::max(skip - j0, 0);
    if (from >= m) continue;
    const double x = frac(x0 + fracProduct(double(j0), step));
    double* o = out + (j0 + from - skip);
    switch (form) {
      case SourceForm::Sine: {
        // sin(θ + jω) by the angle sum, from exact tables of jω.
        const StepTables& t = rotations(step);
        const double theta = 2 * std::numbers::pi * (x - lag);
        const double as = amplitude * std::sin(theta),
                     ac = amplitude * std::cos(theta);
        const double base = shift + offset;
        const double* c = t.cos.data();
        const double* sn = t.sin.data();
        for (int j = from; j < m; ++j)
          o[j - from] = base + as * c[j] + ac * sn[j];
        break;
      }
      case SourceForm::Square:
      case SourceForm::Pulse:
      case SourceForm::Triangle:
        writeRuns(o, from, m, x, step);
        break;
      default:
        break;
    }
  }
}

// Square, pulse and triangle: runs of samples within one part of the cycle,
// where the value is a level (and a ramp) plus a decay from the part's start.
void PassedSource::writeRuns(double* o, int from, int m, double x,
                           double step) const {
  const std::vector<double>& decay = decays(step, k);
  const bool triangle = form == SourceForm::Triangle;
  const double ramp = triangle ? 4 * amplitude / k : 0;
  for (int i = 0; i < m;) {
    // The part x lies in, how far into it, and how long it is.
    bool first = false;
    double within = 0, length = 0;
    if (triangle) {
      first = triangleRising(x, within);
      length = 0.5;
    } else {
      first = x < duty;
      within = first ? x : x - duty;
      length = first ? duty : 1 - duty;
    }
    // Samples i, i+1, ... while still in the part (at least this one).
    int run = 1;
    if (step > 0) {
      const double room = (length - within) / step;
      run = room >= m - i ? m - i : std::max(1, int(std::ceil(room)));
      while (run > 1 && within + (run - 1) * step >= length) --run;
      while (i + run < m && within + run * step < length) ++run;
    } else {
      run = m - i;
    }
    const double e0 = std::exp(-within * k);
    const int lo = std::max(i, from), hi = i + run;
    if (lo < hi) {
      double* w = o + (lo - from);
      const double* d = decay.data() + (lo - i);
      const int count = hi - lo;
      if (triangle) {
        const double sign = first ? 1 : -1;
        const double level = shift + offset - sign * (amplitude + ramp) +
                             sign * 4 * amplitude * within;
        const double slope = sign * 4 * amplitude * step;
        const double decayed = sign * c * e0;
        const double at = double(lo - i);
        for (int j = 0; j < count; ++j)
          w[j] = level + slope * (at + j) + decayed * d[j];
      } else {
        const double level = shift + (first ? high : low);
        const double decayed = ((first ? y0 : y1) - (first ? high : low)) * e0;
        for (int j = 0; j < count; ++j) w[j] = level + decayed * d[j];
      }
    }
    i += run;
    x = frac(x + run * step);
  }
}

std::array<double, 2> PassedSource::turns() const {
  std::array<double, 2> t{0, 0.5};
  switch (form) {
    case SourceForm::Sine:
      t = {frac(lag + 0.25), frac(lag + 0.75)};
      break;
    case SourceForm::Square:
    case SourceForm::Pulse:
      t = {0, duty};
      break;
    case SourceForm::Triangle: {
      // The filtered wave turns a little after the input's corners.
      const double late = (std::log(2.0) - std::log1p(std::exp(-k / 2))) / k;
      t = {frac(0.25 + late), frac(0.75 + late)};
      break;
    }
    default:
      break;
  }
  if (t[1] < t[0]) std::swap(t[0], t[1]);
  return t;
}

// ---- Time base ----------------------------------------------------------------

double tablePeriod(double asked) {
  // A hair of tolerance, so an entry computed another way still counts.
  const double a = asked * (1 - 1e-9);
  for (double dt : kFastPeriods)
    if (dt >= a) return dt;
  const double m = std::clamp(std::ceil(a / kPeriodUnit), 1.0,
                              double(kPeriodUnits));
  // As the panel's table computes its entries.
  return int(m) * kPeriodUnit;
}

int recordLength(double time, double dt, int depth) {
  const double blocks = std::ceil(time / dt / 16 * (1 - 1e-12));
  const int longest = std::max(depth / 16 * 16, kMinSamples);
  return int(std::clamp(blocks * 16, double(kMinSamples), double(longest)));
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

namespace {

// The first cycle position x >= from (within two cycles) at which
// base + p.at(x) crosses `level` rising (up) or falling; nullopt when it
// never does.
std::optional<double> firstCrossing(const PassedSource& p, double base,
                                    double level, bool up, double from) {
  if (p.form == SourceForm::None || p.form == SourceForm::Dc) return {};
  const std::array<double, 2> turn = p.turns();
  const double whole = std::floor(from);
  for (int n = -1; n <= 2; ++n)
    for (int part = 0; part < 2; ++part) {
      double a = whole + n + turn[std::size_t(part)];
      double b = part == 0 ? whole + n + turn[1] : whole + n + 1 + turn[0];
      a = std::max(a, from);
      if (b <= a) continue;
      const double ga = base + p.at(a), gb = base + p.at(b);
      const bool crosses = up ? ga < level && gb >= level
                              : ga > level && gb <= level;
      if (!crosses) continue;
      // The stretch is monotonic: halve it down to the last bit.
      double lo = a, hi = b;
      for (int i = 0; i < 200; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        const double g = base + p.at(mid);
        if (up ? g >= level : g <= level) hi = mid;
        else lo = mid;
      }
      return hi;
    }
  return {};
}

// Seconds after the arming at which the trigger event first comes, not
// before `earliest`; infinite when it never comes.
double eventTime(const ModuleState& m, const Module& module, double earliest) {
  const Record& r = m.record;
  const int src = std::clamp(m.eventSource, 0, 2);
  const InputSetup& in = m.inputs[std::size_t(src)];
  PassedSource p;
  double base = 0;
  if (src < 2) {
    p = in.on ? passSource(module.sources[std::size_t(src)], in.coupling,
                           in.filter)
              : PassedSource{};
    if (m.path == 0) {
      const auto& level = r.level[std::size_t(src)];
      base = (level[0] + level[1] + level[2] + level[3]) / 4;
    } else {
      base = m.outputVolts(src);
    }
  } else {
    p = in.on ? passSource(module.sources[2], in.coupling, in.filter)
              : PassedSource{};
    base = m.bench.kalibrToSv ? m.outputVolts(2) : 0.0;
  }
  const double inf = std::numeric_limits<double>::infinity();
  if (p.form == SourceForm::None || p.form == SourceForm::Dc) return inf;
  const double f = p.frequency;
  const double from =
      frac(fracProduct(f, r.sourceStart) + fracProduct(f, earliest) + p.phase / 360);
  std::optional<double> x;
  if (m.event == kEventWindow) {
    const double lo = std::min(m.eventLevels[0], m.eventLevels[1]);
    const double hi = std::max(m.eventLevels[0], m.eventLevels[1]);
    const auto above = firstCrossing(p, base, hi, true, from);
    const auto below = firstCrossing(p, base, lo, false, from);
    x = above && below ? std::min(*above, *below) : above ? above : below;
  } else {
    x = firstCrossing(p, base, m.eventLevels[0], m.slope != 0, from);
  }
  return x ? earliest + (*x - from) / f : inf;
}

}  // namespace

void arm(ModuleState& m, const Module& module, const RpzuImage* image) {
  const UnitTruth t = unitTruth(module.unit.seed);
  Record& r = m.record;
  r.armed = true;
  r.start = standTime();
  r.sourceStart =
      module.unit.sourceClock == SourceClock::Arming ? 0.0 : r.start;
  ++r.number;
  r.samples = std::min(m.samples, std::max(module.depth / 16 * 16, kMinSamples));
  r.period = m.samplePeriod;
  r.duration = r.period * r.samples;
  r.pretrigger = int(std::clamp(std::round(m.pretrigger / r.period), 0.0,
                                double(r.samples)));
  r.noiseSeed = mix(mix(kNoiseStream, module.unit.seed), r.number);
  for (int c = 0; c < 2; ++c) {
    const InputSetup& in = m.inputs[std::size_t(c)];
    r.passed[std::size_t(c)] =
        m.path == 0 && in.on
            ? passSource(module.sources[std::size_t(c)], in.coupling, in.filter)
            : PassedSource{};
  }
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
  // The trigger lies after the pretrigger samples, at once without the
  // trigger, at the event with it.
  const double earliest = r.pretrigger * r.period;
  r.trigger = m.trigger ? eventTime(m, module, earliest) : earliest;
  r.origin = m.trigger ? Record::Origin::Event : Record::Origin::Program;
}

void forceTrigger(ModuleState& m, const Module& module,
                  const RpzuImage* image) {
  if (!m.record.armed) arm(m, module, image);
  Record& r = m.record;
  if (std::isfinite(r.trigger)) return;
  r.trigger = std::max(standTime() - r.start, r.pretrigger * r.period);
  r.origin = Record::Origin::Forced;
}

namespace {

bool recordDone(const Record& r) {
  const double after = r.trigger + (r.samples - r.pretrigger) * r.period;
  return standTime() - r.start >= after * (1 - 1e-9);
}

// Unit-variance Gaussian noise from a table of the normal distribution's
// quantiles at the midpoints of 4096 equal slices of probability (so it
// reaches ±3.5 sigma), scaled to an rms of exactly 1; each sample draws its
// entry from a hash of the record's stream and its index, so any piece of a
// record reads as the same piece of the whole.
constexpr int kNoiseBits = 12;
constexpr int kNoiseTable = 1 << kNoiseBits;

// The standard normal quantile (a rational approximation good to about
// 1e-9, plenty for a noise table).
double normalQuantile(double p) {
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                             -2.759285104469687e+02, 1.383577518672690e+02,
                             -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                             -1.556989798598866e+02, 6.680131188771972e+01,
                             -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                             -2.400758277161838e+00, -2.549732539343734e+00,
                             4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                             2.445134137142996e+00, 3.754408661907416e+00};
  const double low = 0.02425;
  if (p < low) {
    const double q = std::sqrt(-2 * std::log(p));
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q +
            c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  if (p > 1 - low) return -normalQuantile(1 - p);
  const double q = p - 0.5, t = q * q;
  return (((((a[0] * t + a[1]) * t + a[2]) * t + a[3]) * t + a[4]) * t +
          a[5]) *
         q /
         (((((b[0] * t + b[1]) * t + b[2]) * t + b[3]) * t + b[4]) * t + 1);
}

const std::array<double, kNoiseTable>& noiseTable() {
  static const std::array<double, kNoiseTable> table = [] {
    std::array<double, kNoiseTable> v{};
    double sum2 = 0;
    for (int i = 0; i < kNoiseTable; ++i) {
      v[std::size_t(i)] = normalQuantile((i + 0.5) / kNoiseTable);
      sum2 += v[std::size_t(i)] * v[std::size_t(i)];
    }
    const double scale = 1 / std::sqrt(sum2 / kNoiseTable);
    for (double& x : v) x *= scale;
    return v;
  }();
  return table;
}

// splitmix64's finaliser: four table entries per value.
std::uint64_t hash64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Samples are made in blocks that start at whole multiples of this, each
// with its recurrences started afresh, so a piece of a record reads
// exactly as the same samples of the whole.
constexpr int kBlock = 1024;

// The reading of each sample's sub-core, plus the source's values (when
// any), plus noise (sigma > 0), clipped (clip > 0): out[j] for record
// samples first..first+n-1.
template <bool kSource, bool kNoise, bool kClip>
void finishAs(double* out, const double* src, std::int64_t first, int n,
              const double* pattern, std::uint64_t stream, double sigma,
              double clip) {
  const double* table = noiseTable().data();
  constexpr std::uint64_t mask = kNoiseTable - 1;
  const auto one = [&](int j) {
    const std::int64_t i = first + j;
    const int lane = int(i & 3);
    double v = pattern[lane];
    if constexpr (kSource) v += src[j];
    if constexpr (kNoise) {
      const std::uint64_t h =
          hash64(stream + std::uint64_t(i >> 2) * 0x9E3779B97F4A7C15ull);
      v += sigma * table[(h >> (16 * lane)) & mask];
    }
    if constexpr (kClip) v = std::min(std::max(v, -clip), clip);
    out[j] = v;
  };
  int j = 0;
  // Up to the next index that is a multiple of 4, then four at a time (one
  // hash gives the noise of four samples), then the rest.
  for (; j < n && ((first + j) & 3) != 0; ++j) one(j);
  const double p0 = pattern[0], p1 = pattern[1], p2 = pattern[2],
               p3 = pattern[3];
  for (; j + 4 <= n; j += 4) {
    double v0 = p0, v1 = p1, v2 = p2, v3 = p3;
    if constexpr (kSource) {
      v0 += src[j];
      v1 += src[j + 1];
      v2 += src[j + 2];
      v3 += src[j + 3];
    }
    if constexpr (kNoise) {
      const std::uint64_t h = hash64(
          stream + std::uint64_t((first + j) >> 2) * 0x9E3779B97F4A7C15ull);
      v0 += sigma * table[h & mask];
      v1 += sigma * table[(h >> 16) & mask];
      v2 += sigma * table[(h >> 32) & mask];
      v3 += sigma * table[(h >> 48) & mask];
    }
    if constexpr (kClip) {
      v0 = std::min(std::max(v0, -clip), clip);
      v1 = std::min(std::max(v1, -clip), clip);
      v2 = std::min(std::max(v2, -clip), clip);
      v3 = std::min(std::max(v3, -clip), clip);
    }
    out[j] = v0;
    out[j + 1] = v1;
    out[j + 2] = v2;
    out[j + 3] = v3;
  }
  for (; j < n; ++j) one(j);
}

void finishSamples(double* out, const double* src, std::int64_t first, int n,
                   const std::array<double, 4>& level, std::uint64_t stream,
                   double sigma, double clip) {
  // Sample j belongs to sub-core 3 - j mod 4.
  const double pattern[4] = {level[3], level[2], level[1], level[0]};
  const int which = (src ? 4 : 0) | (sigma > 0 ? 2 : 0) | (clip > 0 ? 1 : 0);
  switch (which) {
#define KIVO_FINISH(k)                                                      \
  case k:                                                                   \
    finishAs<bool(k & 4), bool(k & 2), bool(k & 1)>(out, src, first, n,     \
                                                    pattern, stream, sigma, \
                                                    clip);                  \
    break;
    KIVO_FINISH(0)
    KIVO_FINISH(1)
    KIVO_FINISH(2)
    KIVO_FINISH(3)
    KIVO_FINISH(4)
    KIVO_FINISH(5)
    KIVO_FINISH(6)
    KIVO_FINISH(7)
#undef KIVO_FINISH
  }
}

std::vector<double>& sourceBuffer() {
  thread_local std::vector<double> buffer(kBlock);
  return buffer;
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
  const PassedSource& p = r.passed[std::size_t(channel)];
  const std::uint64_t stream = mix(r.noiseSeed, std::uint64_t(channel) + 1);
  // Cycle position of the trigger, and the advance of one sample, with
  // their rounding errors kept.
  const double f = p.frequency;
  const double atTrigger =
      frac(fracProduct(f, r.sourceStart) + fracProduct(f, r.trigger) +
           frac(p.phase / 360));
  const double stepHi = f * r.period, stepLo = std::fma(f, r.period, -stepHi);
  const double step = frac(frac(stepHi) + stepLo);

  // Block by block, all of a block's steps while it is in the cache.
  std::vector<double>& source = sourceBuffer();
  for (std::int64_t b = from / kBlock * std::int64_t(kBlock); b < from + n;
       b += kBlock) {
    const std::int64_t first = std::max<std::int64_t>(b, from);
    const std::int64_t end = std::min<std::int64_t>(b + kBlock, from + n);
    double* o = out + (first - from);
    const int count = int(end - first);
    const double* src = nullptr;
    if (p.form != SourceForm::None) {
      const double m = double(b - r.pretrigger);
      const double x0 = frac(atTrigger + fracProduct(m, stepHi) + m * stepLo);
      // From the block's start; only its samples from `first` on are this
      // piece's.
      p.write(source.data(), int(end - b), x0, step, int(first - b));
      src = source.data();
    }
    finishSamples(o, src, first, count, level, stream, sigma, clip);
  }
}

void SampleSum::add(const double* v, int n, std::int64_t first) {
  int j = 0;
  for (; j < n && ((first + j) & 3) != 0; ++j) lane[(first + j) & 3] += v[j];
  for (; j + 4 <= n; j += 4) {
    lane[0] += v[j];
    lane[1] += v[j + 1];
    lane[2] += v[j + 2];
    lane[3] += v[j + 3];
  }
  for (; j < n; ++j) lane[(first + j) & 3] += v[j];
}

double SampleSum::mean(std::int64_t count) const {
  return count > 0 ? ((lane[0] + lane[1]) + (lane[2] + lane[3])) / double(count)
                   : 0.0;
}

double recordMean(const Record& r, int channel) {
  if (r.samples <= 0) return 0;
  std::vector<double> piece(kBlock);
  SampleSum sum;
  for (int from = 0; from < r.samples; from += kBlock) {
    const int n = std::min(kBlock, r.samples - from);
    recordSamples(r, channel, from, n, piece.data());
    sum.add(piece.data(), n, from);
  }
  return sum.mean(r.samples);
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
