// Module driver: the measurement set-up, the register operations, the
// generator and the acquisition, acting on the simulated module's physics
// (sim/physics.h).
//
// Order of checks in each operation: the session, the caller's arguments,
// an injected fault, then the stand (connected session, module present).
// A failing call changes nothing and writes no output but those it clears.
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/call.h"
#include "drivers/kivodrv.h"
#include "sim/physics.h"

using sim::CallScope;

namespace {

// Samples moved between two progress callbacks of a transfer (at most).
constexpr int kTransferPiece = 1 << 16;
// Samples per value of a record's envelope.
constexpr int kEnvelopeBlock = 1024;
// Samples made in one go within a piece (a multiple of kEnvelopeBlock).
constexpr int kMakeStep = 1024;

struct Unit {
  sim::Module* module = nullptr;
  sim::ModuleState* state = nullptr;
  sim::RpzuImage* image = nullptr;
};

// `arguments` is the caller's arguments' verdict (0 when they are fine).
ViStatus target(CallScope& call, ViSession session, ViStatus arguments,
                Unit& unit) {
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(session);
  if (!info || info->kind != sim::SessionKind::Module)
    return VI_ERROR_INV_OBJECT;
  if (arguments < 0) return arguments;
  if (call.injected()) return call.injected();
  if (info->position == 0) return DRV_ERROR_NOT_CONNECTED;
  unit.module = st.module(*info);
  if (!unit.module) return DRV_ERROR_NO_MODULE;
  unit.state = &st.measuring(info->resource, info->position);
  unit.image = st.driverImage(session);
  return VI_SUCCESS;
}

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }

ViStatus check(bool ok, ViStatus failure) { return ok ? VI_SUCCESS : failure; }

std::string wordsText(const ViUInt16* w, int n) {
  if (!w) return "NULL";
  std::string out = "{";
  char buf[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s0x%X", i ? ", " : "", unsigned(w[i]));
    out += buf;
  }
  return out + "}";
}

std::string valuesText(const ViReal64* v, int n) {
  if (!v) return "NULL";
  std::string out = "{";
  char buf[40];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s%.17g", i ? ", " : "", v[i]);
    out += buf;
  }
  return out + "}";
}

// A simple set-up call: its arguments' verdict, then what it changes.
template <class Apply>
ViStatus setUp(const char* operation, ViSession s, std::string args,
               ViStatus arguments, Apply apply) {
  CallScope call(operation, s, std::move(args));
  Unit u;
  if (const ViStatus st = target(call, s, arguments, u); st < 0)
    return call.finish(st);
  apply(u);
  return call.finish(VI_SUCCESS);
}

// The comparator code of a level given in volts (nominal scale).
double levelCode(double volts, int source, int inputLevel) {
  return 0x800 +
         volts * 4096.0 * sim::kTrigK[std::size_t(source)] /
             sim::kTrigRef[std::size_t(source)][std::size_t(inputLevel)];
}

// The envelope values of samples first..first+n-1 of a record (first a
// multiple of the block) into values: block k's minimum when k is even, its
// maximum when odd, the last block as long as the samples go. Returns how
// many.
int envelopeValues(const double* samples, int n, int first, double* values) {
  int count = 0;
  for (int at = 0; at < n; at += kEnvelopeBlock) {
    const double* v = samples + at;
    const int size = std::min(n - at, kEnvelopeBlock);
    const bool even = (first + at) / kEnvelopeBlock % 2 == 0;
    // Four lanes, so the comparisons do not wait on each other.
    double lane[4] = {v[0], v[0], v[0], v[0]};
    int j = 0;
    if (even)
      for (; j + 4 <= size; j += 4)
        for (int l = 0; l < 4; ++l) lane[l] = std::min(lane[l], v[j + l]);
    else
      for (; j + 4 <= size; j += 4)
        for (int l = 0; l < 4; ++l) lane[l] = std::max(lane[l], v[j + l]);
    for (; j < size; ++j)
      lane[0] = even ? std::min(lane[0], v[j]) : std::max(lane[0], v[j]);
    values[count++] = even ? std::min(std::min(lane[0], lane[1]),
                                      std::min(lane[2], lane[3]))
                           : std::max(std::max(lane[0], lane[1]),
                                      std::max(lane[2], lane[3]));
  }
  return count;
}

// Makes samples first..first+size-1 of a channel's record into out, a
// cache's worth at a time, each made, summed (when sum is given) and
// outlined (when outline is given) while it is in the cache. Returns the
// envelope values it wrote.
int makePiece(const sim::Record& r, int channel, int first, int size,
              double* out, sim::SampleSum* sum, double* outline) {
  int outlined = 0;
  for (int at = 0; at < size; at += kMakeStep) {
    const int step = std::min(kMakeStep, size - at);
    sim::recordSamples(r, channel, first + at, step, out + at);
    if (sum) sum->add(out + at, step, first + at);
    if (outline)
      outlined += envelopeValues(out + at, step, first + at, outline + outlined);
  }
  return outlined;
}

// One piece of a transfer into files: its samples and envelope values.
struct Piece {
  std::vector<double> samples = std::vector<double>(kTransferPiece);
  std::array<double, kTransferPiece / kEnvelopeBlock> outline{};
  int first = 0, size = 0, outlined = 0;
};

// The two pieces every transfer into files uses in turn: made once, so a
// transfer finds them in memory. One transfer runs at a time (the driver's
// calls hold the stand's lock).
std::array<Piece, 2>& pieceSlots() {
  static auto* slots = new std::array<Piece, 2>();
  return *slots;
}

// Makes the pieces of a transfer into files on a thread of its own, one
// piece ahead of their writing, so that a long record goes at the speed of
// the file instead of at that of the making and the writing one after the
// other. The caller's thread takes each piece, writes it and gives it back.
// A transfer of one piece is made on the caller's thread.
class PieceMaker {
 public:
  PieceMaker(const sim::Record& r, int channel, int n, bool outline)
      : record_(r), channel_(channel), n_(n), outline_(outline) {
    if (n_ > kTransferPiece) worker_ = std::thread([this] { run(); });
  }
  ~PieceMaker() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  // The next piece, once made.
  const Piece& take() {
    if (!worker_.joinable()) {
      make(taken_);
      return slots_[std::size_t(taken_ % 2)];
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return made_ > taken_; });
    return slots_[std::size_t(taken_ % 2)];
  }
  // The piece taken last is written: its slot can take another.
  void give() {
    {
      std::lock_guard lock(mutex_);
      ++taken_;
    }
    changed_.notify_all();
  }
  // The sum of all the samples, once every piece has been taken.
  const sim::SampleSum& sum() const { return sum_; }

 private:
  void run() {
    for (int k = 0; k * kTransferPiece < n_; ++k) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || made_ - taken_ < 2; });
        if (stop_) return;
      }
      make(k);
      {
        std::lock_guard lock(mutex_);
        ++made_;
      }
      changed_.notify_all();
    }
  }

  // Piece k into its slot.
  void make(int k) {
    Piece& p = slots_[std::size_t(k % 2)];
    p.first = k * kTransferPiece;
    p.size = std::min(kTransferPiece, n_ - p.first);
    p.outlined =
        makePiece(record_, channel_, p.first, p.size, p.samples.data(), &sum_,
                  outline_ ? p.outline.data() : nullptr);
  }

  const sim::Record record_;
  const int channel_, n_;
  const bool outline_;
  std::array<Piece, 2>& slots_ = pieceSlots();
  sim::SampleSum sum_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int made_ = 0, taken_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

// The stand's list of records read, for its exit report.
void noteRecord(const sim::Record& r, int channel, int n, bool stopped) {
  static constexpr const char* kOrigin[] = {"program", "event", "forced"};
  char line[160];
  std::snprintf(line, sizeof line, "record %u channel %d samples %d period %.6g trigger %s%s", r.number,
                channel + 1, n, r.period, kOrigin[int(r.origin)], stopped ? " stopped" : "");
  std::lock_guard lock(sim::standMutex());
  sim::stand().noteRecord(line);
}

}  // namespace

extern "C" {

// ---- Configuration
// ------------------------------------------------------------

ViStatus kivodrv_config(ViSession s) {
  return setUp("kivodrv_config", s, "", VI_SUCCESS,
               [](Unit& u) { sim::latchRegisters(*u.state); });
}

ViStatus kivodrv_configMode(ViSession s, ViInt16 mode) {
  return setUp("kivodrv_configMode", s, sim::args(mode),
               check(within(mode, 0, 3), VI_ERROR_PARAMETER2),
               [&](Unit& u) { u.state->mode = mode; });
}

ViStatus kivodrv_configModeMeas(ViSession s, ViInt16 path) {
  return setUp("kivodrv_configModeMeas", s, sim::args(path),
               check(within(path, 0, 1), VI_ERROR_PARAMETER2),
               [&](Unit& u) { u.state->path = path; });
}

ViStatus kivodrv_configTrigger(ViSession s, ViInt16 on) {
  return setUp("kivodrv_configTrigger", s, sim::args(on), VI_SUCCESS,
               [&](Unit& u) { u.state->trigger = on != 0; });
}

ViStatus kivodrv_configBaseFreq(ViSession s, ViInt16 source) {
  return setUp("kivodrv_configBaseFreq", s, sim::args(source),
               check(within(source, 0, 2), VI_ERROR_PARAMETER2),
               [&](Unit& u) { u.state->baseFreq = source; });
}

ViStatus kivodrv_configIRAiF(ViSession s, ViInt16 output, ViInt16 input) {
  const ViStatus arguments = !within(output, 0, 3)  ? VI_ERROR_PARAMETER2
                             : !within(input, 0, 3) ? VI_ERROR_PARAMETER3
                                                    : VI_SUCCESS;
  return setUp("kivodrv_configIRAiF", s, sim::args(output, input), arguments,
               [&](Unit& u) {
                 u.state->ifOutput = output;
                 u.state->ifInput = input;
               });
}

ViStatus kivodrv_configTime(ViSession s, ViPReal64 samplePeriod,
                            ViPReal64 recordTime, ViPReal64 pretrigger) {
  const auto positive = [](ViPReal64 v) {
    return v && std::isfinite(*v) && *v > 0;
  };
  const ViStatus arguments = !positive(samplePeriod) ? VI_ERROR_PARAMETER2
                             : !positive(recordTime) ? VI_ERROR_PARAMETER3
                             : pretrigger && !std::isfinite(*pretrigger)
                                 ? VI_ERROR_PARAMETER4
                                 : VI_SUCCESS;
  const std::string text = arguments < 0
                               ? sim::args(samplePeriod, recordTime, pretrigger)
                               : sim::args(*samplePeriod, *recordTime,
                                           pretrigger ? *pretrigger : 0.0);
  return setUp("kivodrv_configTime", s, text, arguments, [&](Unit& u) {
    const double dt = sim::tablePeriod(*samplePeriod);
    u.state->samplePeriod = dt;
    u.state->samples = sim::recordLength(*recordTime, dt, u.module->depth);
    *samplePeriod = dt;
    *recordTime = u.state->recordTime();
    if (pretrigger) {
      // Within the record, on a whole sample.
      const double held = std::clamp(*pretrigger, 0.0, *recordTime);
      *pretrigger = std::min(std::round(held / dt) * dt, *recordTime);
      u.state->pretrigger = *pretrigger;
    }
  });
}

ViStatus kivodrv_configInput(ViSession s, ViInt16 channel, ViInt16 on,
                             ViInt16 coupling, ViInt16 level, ViInt16 filter,
                             ViPReal64 aux) {
  const ViStatus arguments = !within(channel, 0, 2)    ? VI_ERROR_PARAMETER2
                             : !within(on, 0, 1)       ? VI_ERROR_PARAMETER3
                             : !within(coupling, 0, 1) ? VI_ERROR_PARAMETER4
                             : !within(level, 0, 1)    ? VI_ERROR_PARAMETER5
                             : !within(filter, 0, 1)   ? VI_ERROR_PARAMETER6
                                                       : VI_SUCCESS;
  return setUp("kivodrv_configInput", s,
               sim::args(channel, on, coupling, level, filter, aux), arguments,
               [&](Unit& u) {
                 u.state->inputs[std::size_t(channel)] = {on != 0, coupling,
                                                          level, filter};
                 // The input's full scale, V.
                 if (aux)
                   *aux = channel == 2 ? sim::kTrigRef[2][std::size_t(level)]
                                       : sim::kInputScale[std::size_t(level)];
               });
}

ViStatus kivodrv_configEvents(ViSession s, ViInt16 source, ViInt16 event,
                              ViInt16 slope, ViInt16 reserved, ViPReal64 first,
                              ViPReal64 second, ViPReal64 third) {
  const auto finitePair = [](ViPReal64 v) {
    return !v || (std::isfinite(v[0]) && std::isfinite(v[1]));
  };
  const ViStatus arguments = !within(source, 0, 2)  ? VI_ERROR_PARAMETER2
                             : !finitePair(second) ? VI_ERROR_PARAMETER7
                             : !finitePair(third)  ? VI_ERROR_PARAMETER8
                                                   : VI_SUCCESS;
  return setUp("kivodrv_configEvents", s,
               sim::args(source, event, slope, reserved, first, second, third),
               arguments, [&](Unit& u) {
                 sim::ModuleState& m = *u.state;
                 m.eventSource = source;
                 m.event = event;
                 m.slope = slope;
                 m.eventDurations = second ? std::array<double, 2>{second[0],
                                                                   second[1]}
                                           : std::array<double, 2>{};
                 m.eventLevels = third ? std::array<double, 2>{third[0],
                                                               third[1]}
                                       : std::array<double, 2>{};
               });
}

ViStatus kivodrv_configLevels(ViSession s, ViInt16 source, ViInt16 mode,
                              const ViReal64 levels[]) {
  ViStatus arguments = !within(source, 0, 2) ? VI_ERROR_PARAMETER2
                       : !within(mode, 0, 1) ? VI_ERROR_PARAMETER3
                       : !levels             ? VI_ERROR_PARAMETER4
                                             : VI_SUCCESS;
  std::array<std::uint16_t, 2> codes{};
  // The input level matters only for levels in volts; it needs the state.
  CallScope call(
      "kivodrv_configLevels", s,
      sim::args(source, mode) + ", " + valuesText(levels, levels ? 2 : 0));
  Unit u;
  ViStatus st = target(call, s, arguments, u);
  if (st < 0) return call.finish(st);
  for (int d = 0; d < 2; ++d) {
    const double code = std::round(
        mode == 1 ? levels[d]
                  : levelCode(levels[d], source, u.state->inputs[2].level));
    if (!std::isfinite(code) || code < 0 || code > 0xFFF)
      return call.finish(VI_ERROR_PARAMETER4);
    codes[std::size_t(d)] = std::uint16_t(code);
  }
  u.state->sent.levels[std::size_t(source)] = codes;
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_configGen(ViSession s) {
  return setUp("kivodrv_configGen", s, "", VI_SUCCESS, [](Unit& u) {
    sim::latchGenerator(*u.state, *u.module, u.image);
  });
}

// ---- Registers
// --------------------------------------------------------------------

ViStatus kivodrv_setRG_OFF(ViSession s, ViInt16 channel, ViInt16 code) {
  const ViStatus arguments = !within(channel, 0, 3)    ? VI_ERROR_PARAMETER2
                             : !within(code, 0, 0xFFF) ? VI_ERROR_PARAMETER3
                                                       : VI_SUCCESS;
  return setUp("kivodrv_setRG_OFF", s, sim::args(channel, code), arguments,
               [&](Unit& u) {
                 u.state->sent.zero[std::size_t(channel)] = ViUInt16(code);
               });
}

ViStatus kivodrv_setRG_ADC(ViSession s, ViInt16 channel, ViInt16 level,
                           ViInt16 filter, const ViUInt16 words[]) {
  ViStatus arguments = !within(channel, 0, 1)  ? VI_ERROR_PARAMETER2
                       : !within(level, 0, 1)  ? VI_ERROR_PARAMETER3
                       : !within(filter, 0, 1) ? VI_ERROR_PARAMETER4
                                               : VI_SUCCESS;
  // OFFSET words are 13 bits, RANGE words 15.
  if (arguments == VI_SUCCESS && words &&
      (words[0] > 0x1FFF || words[3] > 0x1FFF || words[1] > 0x7FFF ||
       words[4] > 0x7FFF))
    arguments = VI_ERROR_PARAMETER5;
  return setUp("kivodrv_setRG_ADC", s,
               sim::args(channel, level, filter) + ", " + wordsText(words, 8),
               arguments, [&](Unit& u) {
                 auto& sent = u.state->sent;
                 const std::size_t c = std::size_t(channel);
                 sent.des[c] = !words;
                 for (std::size_t w = 0; w < 8; ++w) {
                   if (words) {
                     sent.adc[c][w] = words[w];
                     continue;
                   }
                   // adcReg[w][ch][lvl][path] of the driver's image.
                   const std::size_t at = 0x240 + w * 16 + c * 8 +
                                          std::size_t(level) * 4 +
                                          std::size_t(u.state->path) * 2;
                   std::uint16_t v = 0;
                   if (u.image) std::memcpy(&v, u.image->bytes.data() + at, 2);
                   sent.adc[c][w] = v;
                 }
               });
}

ViStatus kivodrv_setRG_CAL(ViSession s, ViInt16 reg, ViUInt16 code) {
  return setUp("kivodrv_setRG_CAL", s, sim::args(reg, code),
               check(within(reg, 1, 2), VI_ERROR_PARAMETER2),
               [&](Unit& u) { u.state->cal[std::size_t(reg - 1)] = code; });
}

// ---- Acquisition
// ----------------------------------------------------------------

ViStatus kivodrv_trigger(ViSession s) {
  return setUp("kivodrv_trigger", s, "", VI_SUCCESS,
               [](Unit& u) { sim::arm(*u.state, *u.module, u.image); });
}

ViStatus kivodrv_trigger_auto(ViSession s) {
  return setUp("kivodrv_trigger_auto", s, "", VI_SUCCESS, [](Unit& u) {
    sim::forceTrigger(*u.state, *u.module, u.image);
  });
}

ViStatus kivodrv_stop(ViSession s) {
  return setUp("kivodrv_stop", s, "", VI_SUCCESS,
               [](Unit& u) { u.state->record.armed = false; });
}

ViStatus kivodrv_ready_Q(ViSession s, ViPInt16 ready) {
  CallScope call("kivodrv_ready_Q", s, sim::args(ready));
  if (ready) *ready = 0;
  Unit u;
  const ViStatus st =
      target(call, s, check(ready != nullptr, VI_ERROR_PARAMETER2), u);
  if (st < 0) {
    // A failing poll takes its time too, so a caller polling against the
    // stand's clock always reaches its time limit.
    sim::standWait(sim::kPollTime);
    return call.finish(st);
  }
  *ready = ViInt16(sim::pollReady(*u.state, u.module->unit.acquisition));
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_readWaveform(ViSession s, ViInt16 channel, ViInt16 mode,
                              ViInt16 reserved1, ViPInt32 count,
                              ViInt16 destination, ViInt16 reserved2,
                              ViPReal64 value, void* data, void* envelope,
                              kivodrv_TransferCallback callback,
                              void* callbackData) {
  CallScope call(
      "kivodrv_readWaveform", s,
      sim::args(channel, mode, reserved1, count ? *count : 0, destination,
                reserved2, value, data, envelope, callback, callbackData));
  const ViStatus arguments = !count || *count < 0         ? VI_ERROR_PARAMETER5
                             : !within(channel, 0, 1)     ? VI_ERROR_PARAMETER2
                             : !within(destination, 1, 2) ? VI_ERROR_PARAMETER6
                             : !data                      ? VI_ERROR_USER_BUF
                                                          : VI_SUCCESS;
  const ViInt32 capacity = count ? *count : 0;
  if (count) *count = 0;  // nothing delivered unless the read succeeds
  Unit u;
  if (const ViStatus st = target(call, s, arguments, u); st < 0)
    return call.finish(st);
  const sim::ModuleState& m = *u.state;
  if (!sim::recordReady(m, u.module->unit.acquisition))
    return call.finish(VI_ERROR_TMO);

  // A copy: a callback that re-arms the module does not change what this
  // transfer moves.
  const sim::Record r = m.record;
  int n = std::min(int(capacity), r.samples);
  ViStatus status = VI_SUCCESS;
  std::FILE* file = destination == 2 ? static_cast<std::FILE*>(data) : nullptr;
  std::FILE* outline = file ? static_cast<std::FILE*>(envelope) : nullptr;
  const auto progress = [&](int moved) {
    if (callback &&
        callback(s, callbackData, n, moved) == DRV_WARN_TRANSFER_ABORT) {
      n = moved;
      status = DRV_WARN_TRANSFER_ABORT;
    }
  };
  // The mean of a whole record comes from its samples as they go.
  sim::SampleSum sum;
  if (!file) {
    for (int moved = 0; moved < n;) {
      const int size = std::min(kTransferPiece, n - moved);
      makePiece(r, channel, moved, size, static_cast<double*>(data) + moved,
                &sum, nullptr);
      moved += size;
      progress(moved);
    }
  } else {
    PieceMaker maker(r, channel, n, outline != nullptr);
    for (int moved = 0; moved < n;) {
      const Piece& p = maker.take();
      if (std::fwrite(p.samples.data(), sizeof(double), std::size_t(p.size),
                      file) != std::size_t(p.size) ||
          (outline && std::fwrite(p.outline.data(), sizeof(double),
                                  std::size_t(p.outlined),
                                  outline) != std::size_t(p.outlined)))
        return call.finish(VI_ERROR_IO);
      moved += p.size;
      maker.give();
      progress(moved);
    }
    if (n == r.samples) sum = maker.sum();
  }
  *count = n;
  noteRecord(r, channel, n, status == DRV_WARN_TRANSFER_ABORT);
  // An aborted transfer delivers no value: the whole record's mean would
  // cost the caller the time of the transfer it has just stopped.
  if (value && status != DRV_WARN_TRANSFER_ABORT)
    *value = n == r.samples && n > 0 ? sum.mean(n) : sim::recordMean(r, channel);
  return call.finish(status);
}

// ---- Generator
// ------------------------------------------------------------------------

ViStatus kivodrv_setGenerator(ViSession s, ViInt16 output, ViInt16 mode,
                              ViInt16 index, ViInt16 count,
                              const ViReal64 values[], ViReal64 period) {
  const int given = std::clamp(int(count), 0, 3);
  const int lastIndex = mode == 1 ? 2 : mode == 2 ? 3 : 0;
  ViStatus arguments = !within(output, 0, 3)          ? VI_ERROR_PARAMETER2
                       : !within(mode, 1, 3)          ? VI_ERROR_PARAMETER3
                       : !within(index, 0, lastIndex) ? VI_ERROR_PARAMETER4
                       : count < 1                    ? VI_ERROR_PARAMETER5
                       : !values                      ? VI_ERROR_PARAMETER6
                       : !std::isfinite(period) || period < 0
                           ? VI_ERROR_PARAMETER7
                           : VI_SUCCESS;
  CallScope call("kivodrv_setGenerator", s,
                 sim::args(output, mode, index, count) + ", " +
                     valuesText(values, values ? given : 0) + ", " +
                     sim::argText(period));
  Unit u;
  if (const ViStatus st = target(call, s, arguments, u); st < 0)
    return call.finish(st);

  sim::Generator g;
  g.on = true;
  g.output = output;
  g.mode = mode;
  g.index = index;
  std::copy(values, values + given, g.values.begin());
  g.period = period;
  const double v = values[0];
  if (mode == 1) {
    if (!sim::gnptVolts(sim::unitTruth(u.module->unit.seed), index, v, g.level))
      return call.finish(VI_ERROR_PARAMETER6);
  } else if (mode == 2) {
    // Volts for the volts output, else a 10-bit waveform code.
    const bool fits = index == 0 ? std::isfinite(v) && std::fabs(v) <= 2.5
                                 : std::isfinite(v) && std::round(v) >= 0 &&
                                       std::round(v) <= 1023;
    if (!fits) return call.finish(VI_ERROR_PARAMETER6);
    // The pulse program starts at the next kivodrv_configGen.
    u.state->pendingGipf = g;
    u.state->gipfPending = true;
    return call.finish(VI_SUCCESS);
  } else {
    // A ramp from 0 to the level: what the inputs see on average.
    if (!std::isfinite(v) || std::fabs(v) > 2.5)
      return call.finish(VI_ERROR_PARAMETER6);
    g.level = v / 2;
  }
  u.state->generator = g;
  u.state->gipfPending = false;
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_offGenerator(ViSession s) {
  return setUp("kivodrv_offGenerator", s, "", VI_SUCCESS, [](Unit& u) {
    u.state->generator.on = false;
    u.state->generator.level = 0;
    u.state->gipfPending = false;
  });
}

}  // extern "C"
