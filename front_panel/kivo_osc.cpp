// The module's acquisition: the channels of the channel signals, the whole
// configuration, arming, the wait for a record and its transfer into the
// channel signals' time sample files, with the optional record filter.
#include "kivo_osc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/language.h"
#include "data/progress.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo_drv.h"
#include "kivo_util.h"
#include "ui/ui.h"
#include "util/clock.h"

using namespace analysis;

namespace {

// The record filter: a Chebyshev low-pass of this order, ripple and cut-off
// run over the record with a lead-in of copies of its first sample, and the
// gain that undoes the filter's pass-band loss at DC (an even order sits
// at -ripple dB there).
constexpr int kFilterOrder = 4;
constexpr double kFilterRipple = 0.1;  // dB
constexpr double kFilterCutoff = 900e6;  // Hz
constexpr double kFilterGain = 1.012;
constexpr std::uint32_t kFilterLeadIn = 100;
// The filter holds the record and its lead-in in memory: only records whose
// lead-in and samples stay below this many values are filtered.
constexpr std::uint32_t kFilterLimit = 1048576;

// The transfer callback asks for a stop once per this many samples moved.
constexpr ViInt32 kStopPollSamples = 1024;
// Pause between two ready queries (the first one may be shorter) and after
// each channel's read, s.
constexpr double kPollPause = 0.001;
// The wait's limit beyond twice the record time, s.
constexpr double kWaitMargin = 0.1;

// Samples moved / kStopPollSamples when the transfer callback last went on;
// one value for the whole module, as the driver's callbacks do not tell
// transfers apart.
ViInt32 lastQuotient = 0;

bool isChannel(const SignalRec* s) { return s && s->kind == SIGNAL_CHANNEL && s->channel && s->channel->device; }

DeviceEntry* rowOf(Globals* g, int row) {
  if (row < 0 || row >= g->devCount || row >= 5) return nullptr;
  return &g->devices[row];
}

// The row armed last and awaited by default: triggerMaster counted from 1.
bool isMaster(const Globals* g, int row) { return g->config.triggerMaster != 0 && row == g->config.triggerMaster - 1; }

bool timeGraphHasChannel(const Globals* g) {
  const GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k)
    if (isChannel(time.slots[k].signal)) return true;
  return false;
}

// A driver call whose status the step ignores; skipped on a closed session
// as every call on the module session is.
template <typename Call>
void ignoring(ViSession session, Call&& call) {
  if (session > 1) call();
}

// Reopening the module session: the status is kept and every non-zero one,
// -1 included, is shown with the driver's text.
void showOpening(Globals* g, const char* name, ViStatus status) {
  g->drvStatus = status;
  if (status == VI_SUCCESS) return;
  MessageforOperatorOK(g, "%s: %s", name, DriverText(VI_NULL, status).c_str());
}

void setIndicator(Globals* g, int control, int on) {
  if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, control, on);
}

int switchValue(Globals* g, int control) {
  int v = 0;
  if (g->armPanel > 0) ui::getCtrlVal(g->armPanel, control, v);
  return v;
}

// While it lives, the pauses of this thread end within a microsecond of
// their time instead of the system's default of up to 50 us late: a short
// record's wait is then not made longer by its pauses than by the record.
class PunctualPauses {
 public:
  PunctualPauses() {
#if defined(__linux__)
    old_ = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (old_ > kSlack) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(kSlack), 0, 0, 0);
#endif
  }
  ~PunctualPauses() {
#if defined(__linux__)
    if (old_ > kSlack) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(old_), 0, 0, 0);
#endif
  }
  PunctualPauses(const PunctualPauses&) = delete;
  PunctualPauses& operator=(const PunctualPauses&) = delete;

 private:
  static constexpr int kSlack = 1000;  // ns
  int old_ = 0;
};

void pollTemperatures(Globals* g) {
  if (g->fnShown[FN_TEMPERATURE] != 0)
    CollbakTemper(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY, ui::EVENT_COMMIT, g, 0, 0);
}

// Runs the record filter over the n samples of s's time group and writes the
// result back over them. The record stays as it is when it cannot be read
// back whole and directly, or the memory or the filter refuses.
void filterRecord(Globals* g, SignalRec* s, std::uint32_t n, double dt) {
  GraphRec& time = g->graphs[GRAPH_TIME];
  std::uint32_t got = n;
  double* values = nullptr;
  const int read = dtRead(g, s, 0, 0, 0, &got, &time.readStep, &values);
  // Only a direct read gives the samples themselves (an interpolated one
  // gives other values at another spacing).
  if (read == 1 && got == n && time.readStep == 1.0 && values) {
    values = gpRealloc(g, values, std::size_t(n) + kFilterLeadIn);
    if (values) {
      std::memmove(values + kFilterLeadIn, values, std::size_t(n) * sizeof(double));
      for (std::uint32_t i = 0; i < kFilterLeadIn; ++i) values[i] = values[kFilterLeadIn];
      if (Ch_LPF(values, std::size_t(n) + kFilterLeadIn, 1.0 / dt, kFilterCutoff, kFilterRipple, kFilterOrder,
                 values) == ANALYSIS_OK) {
        double* record = values + kFilterLeadIn;
        for (std::uint32_t i = 0; i < n; ++i) record[i] *= kFilterGain;
        dtWrite(g, s->files[0].dataPath, s->files[0].envPath, 0, n, record);
      }
    }
  }
  std::free(values);
  time.readStep = 1.0;
}

}  // namespace

int32_t oscAddCh(Globals* g, SignalRec* s) {
  if (!IsInstance(g) || !isChannel(s)) return 0;
  DeviceEntry& d = *s->channel->device;
  if (d.session == 0) {
    // The session was closed when the device's last channel left: reopen
    // it on the carrier's resource and bind it to the module's position.
    ViSession session = VI_NULL;
    ViStatus status = kivodrv_init(d.rsrcName.c_str(), VI_TRUE, VI_TRUE, &session);
    showOpening(g, "kivodrv_init", status);
    if (status < 0) {
      if (session != VI_NULL) kivodrv_close(session);
      d.session = 0;
      return status;
    }
    d.session = session;
    status = kivodrv_connect(session, d.carrierSession, ViInt16(d.position), VI_TRUE, VI_TRUE);
    showOpening(g, "kivodrv_connect", status);
    if (status < 0) {
      kivodrv_close(session);
      d.session = 0;
      return status;
    }
  }
  // The input on with neutral settings; a failure has been shown already
  // and does not refuse the channel.
  const ViSession session = d.session;
  if (KIVO_DRV(g, session, kivodrv_configInput, s->channel->input, 1, 0, 0, 0, nullptr) != VI_SUCCESS) return 0;
  KIVO_DRV(g, session, kivodrv_config);
  return 0;
}

void oscDelCh(Globals* g, SignalRec* s) {
  if (!IsInstance(g) || !isChannel(s)) return;
  DeviceEntry* d = s->channel->device;
  const ViSession session = d->session;
  if (KIVO_DRV(g, session, kivodrv_configInput, s->channel->input, 0, 0, 0, 0, nullptr) != VI_SUCCESS) return;
  const GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k) {
    const SignalRec* other = time.slots[k].signal;
    if (other != s && isChannel(other) && other->channel->device == d) return;
  }
  if (d->session != 0) kivodrv_close(d->session);
  d->session = 0;
}

int32_t oscConfig(Globals* g) {
  if (!IsInstance(g)) return 0;
  g->drvStatus = 0;
  PanelConfig& pc = g->config;
  GraphAxis& axis = pc.axes[GRAPH_TIME];
  for (int row = 0; row < g->devCount && row < 5; ++row) {
    DeviceEntry& d = g->devices[row];
    if (!d.inUse) continue;
    const ViSession s = d.session;
    if (pc.durationMode == 1) pc.duration2 = 2.0;
    if (KIVO_DRV(g, s, kivodrv_configModeMeas, ViInt16(g->workMode))) return g->drvStatus;
    if (g->workMode != 0) {
      const ViInt16 b1 = ViInt16(switchValue(g, gp_uir::ARM_B1));
      const ViInt16 b2 = ViInt16(switchValue(g, gp_uir::ARM_B2));
      if (KIVO_DRV(g, s, kivodrv_configIRAiF, b1, b2)) return g->drvStatus;
    }
    if (KIVO_DRV(g, s, kivodrv_configMode, pc.testMode)) return g->drvStatus;
    // The driver may take another period or record time than asked; the
    // time base then follows the record it will deliver.
    const double askedDt = axis.dt, askedT = axis.T;
    if (KIVO_DRV(g, s, kivodrv_configTime, &axis.dt, &axis.T, &g->graphs[GRAPH_TIME].setPretrigger))
      return g->drvStatus;
    if ((axis.dt != askedDt || axis.T != askedT) && axis.dt > 0) {
      tbSetPoints(axis, std::uint32_t(std::clamp(std::round(axis.T / axis.dt), 0.0, double(TB_MAX_POINTS))));
      // The time boxes show what the module took; the pretrigger stays the
      // one it took, which the record will have.
      const double pretrigger = g->graphs[GRAPH_TIME].setPretrigger;
      setTime(g);
      g->graphs[GRAPH_TIME].setPretrigger = pretrigger;
    }
    if (KIVO_DRV(g, s, kivodrv_configBaseFreq, pc.refSource)) return g->drvStatus;
    if (KIVO_DRV(g, s, kivodrv_configTrigger, ViInt16(pc.triggerSource != 0 ? 1 : 0))) return g->drvStatus;
    if (pc.triggerSource != 0) {
      const ViInt16 source = ViInt16(pc.triggerSource - 1);
      if (pc.triggerMaster == 0 || isMaster(g, row)) {
        // Durations and levels: each the first of two consecutive doubles.
        if (KIVO_DRV(g, s, kivodrv_configEvents, source, pc.triggerEvent, pc.triggerSlope, 0, nullptr,
                     &pc.duration1, &pc.level1))
          return g->drvStatus;
      } else {
        // Rows that follow the master: a level of 1.0 (the second value is
        // given so that nothing undefined is read).
        double one[2] = {1.0, 0.0};
        if (KIVO_DRV(g, s, kivodrv_configEvents, source, 0, 0, 0, nullptr, nullptr, one)) return g->drvStatus;
      }
    }
  }
  GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k) {
    SignalRec* sig = time.slots[k].signal;
    if (!isChannel(sig) || sig->channel->device->session <= 1) continue;
    ChannelRec& ch = *sig->channel;
    if (KIVO_DRV(g, ch.device->session, kivodrv_configInput, ch.input, 1, ch.coupling, ViInt16(1 - sig->rangeIndex),
                 ch.bandwidth, &ch.inputAux))
      return g->drvStatus;
  }
  g->settingsDirty = 0;
  return g->drvStatus;
}

int32_t oscStart(Globals* g) {
  if (!IsInstance(g)) return 0;
  g->drvStatus = 0;
  if (g->settingsDirty)
    if (const int32_t r = oscConfig(g); r != 0) return r;
  if (g->kindCount[SIGNAL_CHANNEL] == 0) return 0;
  const auto arm = [g](DeviceEntry& d) {
    d.ready = 3;
    const ViSession s = d.session;
    if (KIVO_DRV(g, s, kivodrv_stop)) return false;
    return KIVO_DRV(g, s, kivodrv_trigger) == VI_SUCCESS;
  };
  for (int row = 0; row < g->devCount && row < 5; ++row) {
    DeviceEntry& d = g->devices[row];
    if (d.inUse && !isMaster(g, row) && !arm(d)) return g->drvStatus;
  }
  // The trigger master last, so that every other row waits for it.
  if (DeviceEntry* master = rowOf(g, g->config.triggerMaster - 1)) arm(*master);
  return g->drvStatus;
}

int32_t oscStop(Globals* g) {
  if (!IsInstance(g)) return 0;
  g->drvStatus = 0;
  for (int row = 0; row < g->devCount && row < 5; ++row) {
    DeviceEntry& d = g->devices[row];
    if (d.inUse && d.session > 1 && KIVO_DRV(g, d.session, kivodrv_stop)) break;
  }
  return g->drvStatus;
}

int32_t oscWait(Globals* g, int device) {
  if (!IsInstance(g)) return 0;
  PanelConfig& pc = g->config;
  GraphAxis& axis = pc.axes[GRAPH_TIME];
  GraphRec& time = g->graphs[GRAPH_TIME];
  double t0 = util::timer();
  const double timeout = 2 * axis.T + kWaitMargin;
  const int32_t N = axis.N;
  const int row = device >= 0 ? device : pc.triggerMaster != 0 ? pc.triggerMaster - 1 : 0;
  if (g->kindCount[SIGNAL_CHANNEL] == 0 || !timeGraphHasChannel(g)) return 0;
  DeviceEntry* d = rowOf(g, row);
  if (!d) return 0;

  g->drvStatus = 0;
  d->ready = 0;
  bool forced = false;
  // The module was armed just before the wait, so that its record is due
  // by the record time T from now: the first pause ends then, when that
  // comes before kPollPause, so that a short record is not left waiting for
  // a whole pause; the others take kPollPause.
  const double due = t0 + axis.T;
  bool firstPause = true;
  std::optional<PunctualPauses> punctual;
  if (axis.T < kPollPause) punctual.emplace();
  for (;;) {
    const ViSession s = d->session;
    if (s > 1) {
      ViInt16 ready = 0;
      if (KIVO_DRV(g, s, kivodrv_ready_Q, &ready)) return g->drvStatus;
      d->ready = ready;
    }
    if (d->ready != 0) {
      punctual.reset();
      pollTemperatures(g);
      break;
    }
    if (util::timer() - t0 > timeout) {
      if (pc.triggerSource == 0) {
        // The program trigger gives a record within its time: none came.
        ignoring(s, [s] { kivodrv_stop(s); });
        return -1;
      }
      if (pc.autoTrigger && !forced) {
        // One forced trigger, then the wait starts over.
        ignoring(s, [s] { kivodrv_trigger_auto(s); });
        forced = true;
        t0 = util::timer();
      }
    }
    if (procSTATUS(g)) {
      ignoring(s, [s] { kivodrv_stop(s); });
      return -1;
    }
    const double untilDue = due - util::timer();
    util::delay(firstPause && untilDue < kPollPause ? std::max(untilDue, 0.0) : kPollPause);
    firstPause = false;
    pollTemperatures(g);
  }

  setIndicator(g, gp_uir::ARM_WAIT, 0);
  setIndicator(g, gp_uir::ARM_TRG, 1);

  // The pause between transfers goes after each channel that another follows.
  int lastChannel = -1;
  for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k)
    if (isChannel(time.slots[k].signal)) lastChannel = k;
  for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k) {
    SignalRec* sig = time.slots[k].signal;
    if (!isChannel(sig)) continue;
    SampleFileRec& group = sig->files[0];
    const int32_t wasValid = group.valid, spectrumWasValid = sig->files[1].valid;
    group.valid = 0;
    sig->files[1].valid = 0;
    char text[64];
    std::snprintf(text, sizeof text, inLanguage(g, "Чтение данных %s", "%s data reading"), sig->name);
    procSTART(g, PROC_READ_RECORD, N, text, sig->colour);
    // procSTART processed events: a stop that came there has stopped the
    // module, and a transfer from it could only time out. The operator's
    // stop ends the wait as in the poll; the signal's files are untouched.
    if (g->quitRequest != 0 || g->runBusy == 0) {
      g->stopFlag = 1;
      group.valid = wasValid;
      sig->files[1].valid = spectrumWasValid;
      ignoring(d->session, [s = d->session] { kivodrv_stop(s); });
      return -1;
    }

    // Both files written over in place; without them no transfer starts
    // and the group stays not valid.
    const bool envelope = N > 0 && std::uint32_t(N) >= storeChunk();
    const std::uint64_t samples = N > 0 ? std::uint64_t(N) : 0;
    std::FILE* data = dtStream(g, group.dataPath, samples * sizeof(double));
    std::FILE* env =
        envelope ? dtStream(g, group.envPath, (samples + ENVELOPE_BLOCK - 1) / ENVELOPE_BLOCK * sizeof(double))
                 : nullptr;
    if (data && (env || !envelope)) {
      ViInt32 n = N;
      const ViInt16 mode = pc.syncOn ? -2 : -1;
      ChannelRec& ch = *sig->channel;
      const ViStatus status = KIVO_DRV(g, d->session, kivodrv_readWaveform, ch.input, mode, 0, &n, 2, 0,
                                       &ch.measValue, data, env, asynrCallback, g);
      std::fclose(data);
      if (env) std::fclose(env);
      if (status != VI_SUCCESS) return status;

      // The record as delivered: a driver that gave fewer samples than asked
      // leaves no tail of an older record counted in.
      const std::uint32_t got = n > 0 ? std::uint32_t(n) : 0;
      if (pc.filterOn && std::uint64_t(got) + kFilterLeadIn < kFilterLimit && got > 0)
        filterRecord(g, sig, got, axis.dt);
      group.valid = 1;
      if (envelope) group.envValid = 1;
      group.count = int32_t(got);
      group.step = axis.dt;
      group.span = axis.T;
      axis.pretrigger = time.setPretrigger;
      pc.level1Applied = pc.level1;
      pc.level2Applied = pc.level2;
    } else {
      if (data) std::fclose(data);
      if (env) std::fclose(env);
    }
    if (procSTATUS(g)) return -1;
    if (k != lastChannel) util::delay(kPollPause);
  }
  setIndicator(g, gp_uir::ARM_WAIT, 0);
  return g->drvStatus;
}

ViStatus asynrCallback(ViSession, void* callbackData, ViInt32, ViInt32 moved) {
  const ViInt32 quotient = moved / kStopPollSamples;
  if (quotient == lastQuotient) return VI_SUCCESS;
  Globals* g = static_cast<Globals*>(callbackData);
  // procSTATUS also keeps the windows alive during a long transfer.
  if (IsInstance(g) && procSTATUS(g)) return DRV_WARN_TRANSFER_ABORT;
  lastQuotient = quotient;
  return VI_SUCCESS;
}
