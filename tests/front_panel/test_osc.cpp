// The acquisition on the simulated module, in process and on a fake clock:
// the configuration the module is sent, arming, the wait and its outcomes,
// the transfer into the sample files, the record filter, and the module
// session closed and reopened as channel signals leave and come back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/progress.h"
#include "drivers/drv_status.h"
#include "drivers/kivodrv.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_drv.h"
#include "kivo_osc.h"
#include "panel_fixture.h"
#include "slot_fixture.h"
#include "sim/physics.h"
#include "sim/status_text.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

// Fixture that runs every test on one fake clock and builds panels on simulated stands. C holds
// the two channel signals of the latest panel made with channels, so each later panel() call
// replaces them.
class Osc : public PanelTest {
 protected:
  // The panel's clock and the stand's own run on one fake clock.
  Osc() {
    // util's clock is set before the stand's, and the destructor detaches them in the reverse
    // order. Both read one clock, so durations taken with util::timer() measure the stand's own
    // waits and time-outs.
    util::setClock(&clock);
    sim::useClock(&clock);
  }
  // It also resets the store chunk with setStoreChunkForTests(0), so a test that set 4096 does not
  // pass that size on to the next test.
  ~Osc() override {
    sim::useClock(nullptr);
    util::setClock(nullptr);
    setStoreChunkForTests(0);
  }

  // A stand whose carrier holds КИВО modules at the positions given; the
  // panel's own module is the first.
  static sim::Stand stand(std::initializer_list<int> positions = {2}) { return carrierWith(positions); }
  // Returns a reference into the first resource of st. Edits such as depth, sources or acquisition
  // must therefore be made before st is moved into panel().
  static sim::Module& module(sim::Stand& st, int position = 2) { return st.resources[0].position(position).module; }

  // A panel on the stand, its temporary files in a folder of its own, with
  // a channel signal per input (none when `channels` is false), neither on
  // a graph yet.
  Globals* panel(sim::Stand st, bool channels = true) {
    // On a failed init the null is passed on, and tests check it with IsInstance before using the
    // panel.
    Globals* g = init(installWithCarrier(std::move(st)));
    if (!g) return nullptr;
    // The folder lies under dir and is created at once, so the sample files can be opened in it on
    // the first record.
    g->tempDir = (dir / ("panel" + std::to_string(made.size()))).string();
    std::filesystem::create_directories(g->tempDir);
    // Marks the settings as not yet sent; oscConfig clears the flag, as the configuration test
    // checks.
    g->settingsDirty = 1;
    if (channels)
      for (int i = 0; i < 2; ++i) {
        // Both channels use device row 0, and channel i reads input i. This is why C[0]'s reads
        // begin with 0 and C[1]'s with 1.
        g->channels[i].device = &g->devices[0];
        g->channels[i].input = int16_t(i);
        C[i] = scCreate(g, SIGNAL_CHANNEL, GRAPH_TIME, "", &g->channels[i]);
      }
    // The set-up calls are dropped, so calls() and count() see only what the test itself causes.
    sim::stand().clearLog();
    return g;
  }

  // Gives s the next slot of the time graph as the slot code will (until it
  // is built): slot, slot number, onGraph, and its device row in use.
  static void show(Globals* g, SignalRec* s) {
    // s must have a channel whose device is set; the row it names is marked in use alongside the
    // new slot.
    addSlotForTest(g, GRAPH_TIME, s);
    s->channel->device->inUse = 1;
  }
  // Takes s's slot off the time graph; the later slots move up.
  static void hide(Globals* g, SignalRec* s) {
    // s must hold a slot, with slotNo counted from 1. Example: with slots A, B, C and A removed, k
    // is 0. B moves to index 0 with slotNo 1, C moves to index 1 with slotNo 2, slotCount drops
    // from 3 to 2, and index 2 is emptied.
    GraphRec& time = g->graphs[GRAPH_TIME];
    const int k = s->slotNo[GRAPH_TIME] - 1;
    for (int i = k; i + 1 < time.slotCount; ++i) {
      time.slots[i].signal = time.slots[i + 1].signal;
      time.slots[i].signal->slotNo[GRAPH_TIME] = i + 1;
    }
    time.slots[--time.slotCount].signal = nullptr;
    s->slotNo[GRAPH_TIME] = 0;
    s->onGraph = 0;
  }

  // A second module (position 3 of the carrier) as device row 1.
  static void addRow(Globals* g, int position = 3) {
    // The new row starts as a copy of row 0, including its resource name and carrier session. It
    // then gets its own position and a session of its own, connected through row 0's carrier
    // session.
    DeviceEntry& d = g->devices[g->devCount++];
    d = g->devices[0];
    d.position = uint16_t(position);
    ViSession s = VI_NULL;
    ASSERT_EQ(kivodrv_init(d.rsrcName.c_str(), 1, 1, &s), VI_SUCCESS);
    ASSERT_EQ(kivodrv_connect(s, d.carrierSession, ViInt16(position), 1, 1), VI_SUCCESS);
    d.session = s;
    d.inUse = 1;
  }

  // The time base in samples at a period.
  static void timeBase(Globals* g, int32_t n, double dt = 4e-10, double pretrigger = 0) {
    // N, dt and T are set together so that T = N·dt; for example, 2048 samples at 4e-10 s give
    // 8.192e-7 s. The pretrigger goes to the graph's setPretrigger, and the acquisition then shows
    // it on the axis.
    GraphAxis& a = g->config.axes[GRAPH_TIME];
    a.N = n;
    a.dt = dt;
    a.T = n * dt;
    g->graphs[GRAPH_TIME].setPretrigger = pretrigger;
    g->settingsDirty = 1;
  }

  // One record as the acquisition loop takes it: a run in progress, armed,
  // awaited and read.
  static int32_t acquire(Globals* g) {
    // runBusy must be 1, because the wait takes runBusy 0 as a stop request and then returns -1.
    // If oscStart fails, its code is returned without waiting.
    g->runBusy = 1;
    if (const int32_t r = oscStart(g); r != 0) return r;
    return oscWait(g, -1);
  }

  // The calls of the log in order, "operation(session: args)", of the
  // operations named.
  static std::vector<std::string> calls(const std::vector<std::string>& operations) {
    // The output follows the order of the log, not the order of operations. An entry with no
    // arguments reads like "kivodrv_stop(7: )".
    std::vector<std::string> out;
    for (const sim::Call& c : sim::stand().log())
      for (const std::string& op : operations)
        if (c.operation == op) out.push_back(op + "(" + std::to_string(c.session) + ": " + c.args + ")");
    return out;
  }
  // Counts every logged call of one operation since the last clearLog.
  static unsigned count(const char* operation) { return sim::stand().calls(operation); }

  // Input 1 sees the pulse generator's volts output through the module's
  // calibration path: every sample of its records has one value.
  static void constantOnInput1(Globals* g, double volts) {
    // Works on row 0's session, the panel's own module: the generator values are given first, then
    // kivodrv_configGen is called.
    const ViSession s = g->devices[0].session;
    const ViReal64 v[1] = {volts};
    ASSERT_EQ(kivodrv_setGenerator(s, 0, 2, 0, 1, v, 0), VI_SUCCESS);
    ASSERT_EQ(kivodrv_configGen(s), VI_SUCCESS);
  }

  // The samples of a file.
  static std::vector<double> samples(const char* path) {
    std::vector<double> out;
    // Reads raw doubles until no whole one is left. A file that cannot be opened gives an empty
    // vector, so the size checks fail instead of the test stopping.
    if (std::FILE* f = std::fopen(path, "rb")) {
      double v;
      while (std::fread(&v, sizeof v, 1, f) == 1) out.push_back(v);
      std::fclose(f);
    }
    return out;
  }

  // Both the panel and the stand read this clock. Its slept() reports the total of the pauses
  // taken on it, which the last test uses.
  util::FakeClock clock{2026, 12, 16, 9};
  SignalRec* C[2] = {};
};

// With no channel signal, oscStart arms nothing, and oscWait returns 0 at once with no ready polls
// and no time passed.
TEST_F(Osc, WithoutAChannelSignalNothingIsArmedAndTheWaitEndsAtOnce) {
  Globals* g = panel(stand(), false);
  ASSERT_TRUE(IsInstance(g));
  g->runBusy = 1;
  EXPECT_EQ(oscStart(g), 0);
  EXPECT_EQ(count("kivodrv_stop") + count("kivodrv_trigger"), 0u) << "nothing armed";
  const double t0 = util::timer();
  EXPECT_EQ(oscWait(g, -1), 0);
  EXPECT_EQ(count("kivodrv_ready_Q"), 0u);
  // The fake clock must not have moved at all.
  EXPECT_EQ(util::timer(), t0) << "no time waited";

  // Channel signals that have no slot on the time graph: nothing to read.
  Globals* h = panel(stand());
  ASSERT_TRUE(IsInstance(h));
  h->runBusy = 1;
  EXPECT_EQ(oscWait(h, -1), 0);
  EXPECT_EQ(count("kivodrv_ready_Q"), 0u);
}

// A record that never comes ends in -1. With the program trigger this happens at the first
// time-out; otherwise it happens when runBusy is cleared. The automatic trigger forces one trigger
// right after the first time-out. In every case the module is stopped once and drvStatus stays 0.
TEST_F(Osc, TheWaitTimesOutForcesATriggerOrWaitsOnAsTheTriggerSays) {
  const struct {
    const char* what;
    int16_t source;
    int32_t autoTrigger;
    // stopAt is counted in time-outs: with stopAt 5, the stop comes after 5·timeout.
    double stopAt;  // a stop request after this many time-outs; 0: none
    unsigned forced;
  } cases[] = {
      {"program trigger: stopped at the time-out", 0, 1, 0, 0},
      {"external trigger, automatic trigger on: one forced trigger", 3, 1, 5, 1},
      {"input 1 trigger, automatic trigger on: one forced trigger", 1, 1, 5, 1},
      {"external trigger, automatic trigger off: no time-out", 3, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Stand st = stand();
    // The simulated module never completes a record, even when a trigger is forced, so only the
    // time-out or the stop ends the wait.
    module(st).unit.acquisition = sim::Acquisition::Never;
    Globals* g = panel(std::move(st));
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    g->config.triggerSource = c.source;
    g->config.autoTrigger = c.autoTrigger;
    g->runBusy = 1;
    ASSERT_EQ(oscStart(g), 0);
    // The time-out the wait uses is twice the record's time plus 0.1 s; with T = 1e-6 s it is
    // 0.100002 s.
    const double timeout = 2 * g->config.axes[0].T + 0.1;
    const double t0 = util::timer();
    double forcedAt = 0;
    // The condition notes when the first forced trigger appears in the log and turns true once
    // stopAt time-outs have passed. The action then clears runBusy, which is the stop request the
    // wait ends on.
    if (c.stopAt > 0)
      op.when(
          [&] {
            if (forcedAt == 0 && count("kivodrv_trigger_auto") > 0) forcedAt = util::timer() - t0;
            return util::timer() - t0 > c.stopAt * timeout;
          },
          [g] { g->runBusy = 0; });
    // The log is cleared after oscStart, so the stop and forced-trigger counts cover the wait
    // alone.
    sim::stand().clearLog();
    EXPECT_EQ(oscWait(g, -1), -1);
    const double waited = util::timer() - t0;
    EXPECT_EQ(count("kivodrv_trigger_auto"), c.forced);
    EXPECT_EQ(count("kivodrv_stop"), 1u) << "the module is stopped";
    EXPECT_EQ(g->drvStatus, 0);
    // Each end must fall within 5 ms after its due time.
    if (c.stopAt == 0) {
      EXPECT_GT(waited, timeout);
      EXPECT_LT(waited, timeout + 0.005);
    } else {
      EXPECT_GT(waited, c.stopAt * timeout) << "waited on until the stop";
      EXPECT_LT(waited, c.stopAt * timeout + 0.005);
    }
    if (c.forced) {
      EXPECT_GT(forcedAt, timeout);
      EXPECT_LT(forcedAt, timeout + 0.005) << "right after the first time-out";
    }
    // No registered action is left waiting.
    EXPECT_EQ(op.pendingActions(), 0u);
  }
}

// Each case lists the configuration calls in order: row 0's, then row 1's when that row is added,
// then the two configInput calls, which are sent on row 0 alone.
TEST_F(Osc, TheConfigurationSendsTheCallsOfMasterAndFollowerRows) {
  const std::vector<std::string> ops = {"kivodrv_configModeMeas", "kivodrv_configIRAiF", "kivodrv_configMode",
                                        "kivodrv_configTime",     "kivodrv_configBaseFreq", "kivodrv_configTrigger",
                                        "kivodrv_configEvents",   "kivodrv_configInput"};
  const struct {
    const char* what;
    int32_t workMode;
    int16_t source, master;
    std::vector<std::string> expected;
  } cases[] = {
      {"digitizer, program trigger", 0, 0, 0,
       {"kivodrv_configModeMeas(@0: 0)", "kivodrv_configMode(@0: 1)",
        "kivodrv_configTime(@0: 8e-10, 1.6384e-06, 4e-07)", "kivodrv_configBaseFreq(@0: 2)",
        "kivodrv_configTrigger(@0: 0)", "kivodrv_configInput(@0: 0, 1, 1, 1, 1, &)",
        "kivodrv_configInput(@0: 1, 1, 0, 0, 0, &)"}},
      {"amplitude and phase with the control panel's switches, external trigger", 1, 3, 0,
       {"kivodrv_configModeMeas(@0: 1)", "kivodrv_configIRAiF(@0: 1, 2)", "kivodrv_configMode(@0: 1)",
        "kivodrv_configTime(@0: 8e-10, 1.6384e-06, 4e-07)", "kivodrv_configBaseFreq(@0: 2)",
        "kivodrv_configTrigger(@0: 1)", "kivodrv_configEvents(@0: 2, 2, 1, 0, NULL, &, &)",
        "kivodrv_configInput(@0: 0, 1, 1, 1, 1, &)", "kivodrv_configInput(@0: 1, 1, 0, 0, 0, &)"}},
      {"input 2 trigger, row 2 the master: row 1 follows", 0, 2, 2,
       {"kivodrv_configModeMeas(@0: 0)", "kivodrv_configMode(@0: 1)",
        "kivodrv_configTime(@0: 8e-10, 1.6384e-06, 4e-07)", "kivodrv_configBaseFreq(@0: 2)",
        "kivodrv_configTrigger(@0: 1)", "kivodrv_configEvents(@0: 1, 0, 0, 0, NULL, NULL, &)",
        "kivodrv_configModeMeas(@1: 0)", "kivodrv_configMode(@1: 1)",
        "kivodrv_configTime(@1: 8e-10, 1.6384e-06, 4e-07)", "kivodrv_configBaseFreq(@1: 2)",
        "kivodrv_configTrigger(@1: 1)", "kivodrv_configEvents(@1: 1, 2, 1, 0, NULL, &, &)",
        "kivodrv_configInput(@0: 0, 1, 1, 1, 1, &)", "kivodrv_configInput(@0: 1, 1, 0, 0, 0, &)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Globals* g = panel(stand({2, 3}));
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    show(g, C[1]);
    // Only the third case adds the second module as a device row. triggerMaster counts rows from
    // 1, so 2 names that added row.
    if (c.master) addRow(g);
    g->armPanel = ui::loadPanel(0, gp_uir::resource(), gp_uir::ARM);
    // The switches B1 and B2 show up, as configIRAiF(1, 2), only in the case with work mode 1.
    ui::setCtrlVal(g->armPanel, gp_uir::ARM_B1, 1);
    ui::setCtrlVal(g->armPanel, gp_uir::ARM_B2, 2);
    g->workMode = c.workMode;
    PanelConfig& pc = g->config;
    pc.testMode = 1;
    pc.refSource = 2;
    pc.triggerSource = c.source;
    pc.triggerMaster = c.master;
    pc.triggerEvent = 2;
    pc.triggerSlope = 1;
    pc.durationMode = 1;
    pc.duration1 = 1e-6;
    pc.duration2 = 0;
    // 2048 samples at 8e-10 s give T = 1.6384e-6 s. The period, T and the pretrigger are the three
    // numbers sent by configTime.
    timeBase(g, 2048, 8e-10, 4e-7);
    // C1: open input, range index 0 (level 1), 470 MHz.
    g->channels[0].coupling = 1;
    C[0]->rangeIndex = 0;
    g->channels[0].bandwidth = 1;
    sim::stand().clearLog();
    EXPECT_EQ(oscConfig(g), 0);
    std::vector<std::string> expected = c.expected;
    // Each expected string holds at most one "@0" or "@1". The two characters are replaced by that
    // row's session number before comparing.
    for (std::string& e : expected)
      for (int row : {0, 1})
        if (const auto at = e.find("@" + std::to_string(row)); at != std::string::npos)
          e.replace(at, 2, std::to_string(g->devices[row].session));
    EXPECT_EQ(calls(ops), expected);
    // Once the settings are sent, they no longer count as dirty.
    EXPECT_EQ(g->settingsDirty, 0);
    EXPECT_EQ(pc.duration2, 2.0) << "the \">\" mode's second threshold";
    EXPECT_EQ(g->channels[0].inputAux, 0.316) << "the driver's answer is kept";
    ui::discardPanel(g->armPanel);
    g->armPanel = 0;
  }
}

// For both syncOn values, each shown channel is read once, with mode -1 without sync and -2 with
// it, into a first file of 2048 samples. Afterwards the arm panel shows WAIT off and TRG on,
// progress reads a record of 2048, and the pretrigger and levels used are recorded.
TEST_F(Osc, AReadyRecordIsReadIntoTheFileOfEveryChannelOnTheTimeGraph) {
  for (int32_t syncOn : {0, 1}) {
    SCOPED_TRACE(syncOn);
    Globals* g = panel(stand());
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    show(g, C[1]);
    g->armPanel = ui::loadPanel(0, gp_uir::resource(), gp_uir::ARM);
    // WAIT starts on and TRG starts off, so the checks below show that the acquisition switched
    // both.
    ui::setCtrlVal(g->armPanel, gp_uir::ARM_WAIT, 1);
    ui::setCtrlVal(g->armPanel, gp_uir::ARM_TRG, 0);
    g->config.syncOn = syncOn;
    g->config.level1 = 0.25;
    g->config.level2 = -0.25;
    timeBase(g, 2048, 4e-10, 1e-7);
    ASSERT_EQ(acquire(g), 0);
    const std::string mode = syncOn ? "-2" : "-1";
    const auto reads = sim::stand().log("kivodrv_readWaveform");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].args, "0, " + mode + ", 0, 2048, 2, 0, &, &, NULL, &, &");
    EXPECT_EQ(reads[1].args, "1, " + mode + ", 0, 2048, 2, 0, &, &, NULL, &, &");
    for (SignalRec* s : C) {
      EXPECT_EQ(s->files[0].valid, 1);
      EXPECT_EQ(s->files[0].count, 2048);
      EXPECT_EQ(samples(s->files[0].dataPath).size(), 2048u);
    }
    int wait = -1, trg = -1;
    ui::getCtrlVal(g->armPanel, gp_uir::ARM_WAIT, wait);
    ui::getCtrlVal(g->armPanel, gp_uir::ARM_TRG, trg);
    EXPECT_EQ(wait, 0);
    EXPECT_EQ(trg, 1);
    EXPECT_EQ(g->procKind, PROC_READ_RECORD);
    EXPECT_EQ(g->procCount, 2048);
    EXPECT_DOUBLE_EQ(g->config.axes[GRAPH_TIME].pretrigger, 1e-7);
    EXPECT_EQ(g->config.level1Applied, 0.25);
    EXPECT_EQ(g->config.level2Applied, -0.25);
    ui::discardPanel(g->armPanel);
    g->armPanel = 0;
  }
}

TEST_F(Osc, AnAdjustedTimeBaseBecomesTheTimeGraphsAxis) {
  // With the default depth, 1000 samples at 5e-10 s ask for 5e-7 s. At 8e-10 s that is 625
  // samples, rounded up to 40 blocks of 16, giving 640. With a depth of 4096, 8192 samples are cut
  // to 4096 and the period is kept.
  const struct {
    const char* what;
    int depth;
    int32_t n;
    double dt;
    int32_t gotN;
    double gotDt;
  } cases[] = {
      // 5e-10 s is no period of the module: the next longer one, and a
      // whole number of 16-sample blocks of the asked time at it.
      {"a period of the table", sim::kDefaultDepth, 1000, 5e-10, 640, 8e-10},
      {"a record cut to the module's depth", 4096, 8192, 4e-10, 4096, 4e-10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Stand st = stand();
    module(st).depth = c.depth;
    Globals* g = panel(std::move(st));
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    timeBase(g, c.n, c.dt);
    ASSERT_EQ(acquire(g), 0);
    const GraphAxis& a = g->config.axes[GRAPH_TIME];
    EXPECT_DOUBLE_EQ(a.dt, c.gotDt);
    EXPECT_EQ(a.N, c.gotN);
    EXPECT_DOUBLE_EQ(a.T, c.gotN * c.gotDt);
    // The sample file takes the same count, step and span as the adjusted axis.
    const SampleFileRec& f = C[0]->files[0];
    EXPECT_EQ(f.valid, 1);
    EXPECT_EQ(f.count, c.gotN) << "record and time base agree";
    EXPECT_DOUBLE_EQ(f.step, c.gotDt);
    EXPECT_DOUBLE_EQ(f.span, c.gotN * c.gotDt);
    EXPECT_EQ(samples(f.dataPath).size(), std::size_t(c.gotN));
  }
}

// A sine on input 1 triggers an edge at level 0.1. The sample at the pretrigger index meets the
// level, and its neighbours lie on either side of it in the order the slope sets.
TEST_F(Osc, TheTriggeredSampleStandsAtThePretrigger) {
  for (int16_t slope : {1, 0}) {
    SCOPED_TRACE(slope ? "rising" : "falling");
    sim::Stand st = stand();
    // The source's fields are given in sim::Source's order; what matters here is that the sine
    // crosses 0.1.
    module(st).sources[0] = sim::Source{sim::SourceForm::Sine, 0.3, 1e8, 0, 37, 0.5};
    Globals* g = panel(std::move(st));
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    g->config.triggerSource = 1;  // input 1
    g->config.triggerEvent = 0;   // an edge
    g->config.triggerSlope = slope;
    g->config.level1 = 0.1;
    timeBase(g, 4096, 4e-10, 4e-7);
    ASSERT_EQ(acquire(g), 0);
    // The trigger came from the signal itself, not from a forced trigger.
    EXPECT_EQ(count("kivodrv_trigger_auto"), 0u);
    EXPECT_DOUBLE_EQ(g->config.axes[GRAPH_TIME].pretrigger, 4e-7);
    const std::vector<double> v = samples(C[0]->files[0].dataPath);
    ASSERT_EQ(v.size(), 4096u);
    // 4e-7 / 4e-10 = 1000.
    const std::size_t k = 1000;  // round(pretrigger / dt)
    // Half the change across the two neighbours estimates one sample's step. v[k] must lie within
    // a quarter of that step of the level, and the step must exceed 0.01 for the check to mean
    // anything.
    const double step = std::fabs(v[k + 1] - v[k - 1]) / 2;
    ASSERT_GT(step, 0.01);
    EXPECT_NEAR(v[k], 0.1, step / 4) << "the trace meets the level at the trigger sample";
    if (slope) {
      EXPECT_LT(v[k - 1], 0.1);
      EXPECT_GT(v[k + 1], 0.1);
    } else {
      EXPECT_GT(v[k - 1], 0.1);
      EXPECT_LT(v[k + 1], 0.1);
    }
  }
}

TEST_F(Osc, TheWaitNoticesARecordWhenItIsDueAndPollsALongOneEveryMillisecond) {
  // The first pause ends when the record is due (its time after the arming),
  // unless a whole pause comes first; the later ones are whole pauses.
  const struct {
    const char* what;
    int32_t n;
    double dt;
  } cases[] = {
      {"a record shorter than a pause", 1 << 16, 1.6e-9},  // T = 0.105 ms
      {"a record of 1,048,576 samples", 1 << 20, 4e-10},   // T = 0.42 ms
      {"a record of several pauses", 1 << 16, 6.4e-8},     // T = 4.2 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Globals* g = panel(stand());
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    timeBase(g, c.n, c.dt);
    g->runBusy = 1;
    ASSERT_EQ(oscStart(g), 0);
    const double T = g->config.axes[GRAPH_TIME].T;
    // The log is cleared after arming, so the polls counted are those of the wait.
    sim::stand().clearLog();
    const double t0 = util::timer();
    ASSERT_EQ(oscWait(g, -1), 0);
    const double waited = util::timer() - t0;
    EXPECT_EQ(C[0]->files[0].valid, 1);
    EXPECT_GE(waited, T);
    // A record under 1 ms is due before the first pause ends, which allows 0.2 ms of slack. Longer
    // records may be noticed up to one 1 ms pause late, which allows 1.2 ms.
    EXPECT_LT(waited, T < 0.001 ? T + 0.0002 : T + 0.0012) << "noticed within a pause of its end";
    // For T ≈ 4.2 ms the bound is ceil(4.19) + 1 = 6 polls; for the two shorter records it is 2.
    EXPECT_LE(count("kivodrv_ready_Q"), unsigned(std::ceil(T / 0.001)) + 1) << "no polls between the pauses";
  }
}

TEST_F(Osc, AForcedTriggerTakesTheRecordAfterTheFirstTimeOut) {
  // Nothing on the trigger input: the event never comes by itself.
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  show(g, C[0]);
  g->config.triggerSource = 3;
  g->config.autoTrigger = 1;
  timeBase(g, 1 << 16, 1.6e-9);  // T = 0.1 ms
  // With T ≈ 1.0486e-4 s, the time-out is about 0.10021 s, and the record ends about 0.10031 s
  // after the start.
  const double T = g->config.axes[GRAPH_TIME].T, timeout = 2 * T + 0.1;
  const double t0 = util::timer();
  ASSERT_EQ(acquire(g), 0);
  const double waited = util::timer() - t0;
  EXPECT_EQ(count("kivodrv_trigger_auto"), 1u);
  EXPECT_GT(waited, timeout + T) << "forced at the time-out, then the record's time";
  EXPECT_LT(waited, timeout + T + 0.005);
  EXPECT_EQ(C[0]->files[0].valid, 1);
  EXPECT_EQ(C[0]->files[0].count, 1 << 16);
}

TEST_F(Osc, TheCountIsWhatTheDriverDelivered) {
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  show(g, C[0]);
  timeBase(g, 1024);
  ASSERT_EQ(oscConfig(g), 0);
  // The time base grows after the module was configured: the module keeps
  // its 1,024-sample record and delivers no more.
  g->config.axes[GRAPH_TIME].N = 2048;
  ASSERT_EQ(acquire(g), 0);
  // The file's count comes from what the read returned, not from N.
  EXPECT_EQ(C[0]->files[0].count, 1024);
  EXPECT_EQ(samples(C[0]->files[0].dataPath).size(), 1024u);
}

TEST_F(Osc, TheTriggerMasterIsArmedAfterEveryOtherRow) {
  for (int16_t master : {0, 1, 2}) {
    SCOPED_TRACE(master);
    Globals* g = panel(stand({2, 3}));
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    addRow(g);
    // With master 1, row 0 is armed last; with 2, row 1 is armed last. With 0, row 0 is armed
    // first, as with 2.
    g->config.triggerMaster = master;
    // The settings count as sent, so only the arming is under test.
    g->settingsDirty = 0;
    sim::stand().clearLog();
    EXPECT_EQ(oscStart(g), 0);
    const std::string s0 = std::to_string(g->devices[0].session), s1 = std::to_string(g->devices[1].session);
    const std::string first = master == 1 ? s1 : s0, last = master == 1 ? s0 : s1;
    EXPECT_EQ(calls({"kivodrv_stop", "kivodrv_trigger"}),
              (std::vector<std::string>{"kivodrv_stop(" + first + ": )", "kivodrv_trigger(" + first + ": )",
                                        "kivodrv_stop(" + last + ": )", "kivodrv_trigger(" + last + ": )"}));
    EXPECT_EQ(g->devices[0].ready, 3);
    EXPECT_EQ(g->devices[1].ready, 3);
    sim::stand().clearLog();
    // oscStop stops each row in use, whether or not it is the master.
    EXPECT_EQ(oscStop(g), 0);
    EXPECT_EQ(count("kivodrv_stop"), 2u) << "every row in use";
  }
}

TEST_F(Osc, TheLastChannelLeavingClosesTheSessionAndAChannelComingBackReopensIt) {
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  show(g, C[0]);
  show(g, C[1]);
  DeviceEntry& d = g->devices[0];
  const ViSession first = d.session;
  const std::string kS = std::to_string(first);

  // oscDelCh runs while C[0] still holds its slot, and hide then takes the slot away. Input 0 is
  // sent all zeros with NULL, and no close follows.
  oscDelCh(g, C[0]);
  hide(g, C[0]);
  EXPECT_EQ(calls({"kivodrv_configInput", "kivodrv_close"}),
            std::vector<std::string>{"kivodrv_configInput(" + kS + ": 0, 0, 0, 0, 0, NULL)"});
  EXPECT_EQ(d.session, first) << "C2 still uses the module";

  sim::stand().clearLog();
  // With the last channel gone, its input is switched off and then the session is closed. No
  // module session stays open, and the row's session is 0.
  oscDelCh(g, C[1]);
  hide(g, C[1]);
  EXPECT_EQ(calls({"kivodrv_configInput", "kivodrv_close"}),
            (std::vector<std::string>{"kivodrv_configInput(" + kS + ": 1, 0, 0, 0, 0, NULL)",
                                      "kivodrv_close(" + kS + ": )"}));
  EXPECT_EQ(d.session, 0u);
  EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 0u);

  sim::stand().clearLog();
  // oscAddCh runs before show. It opens a new session, connects it at position 2 through the
  // carrier session, switches input 1 on and then calls kivodrv_config.
  EXPECT_EQ(oscAddCh(g, C[1]), 0);
  show(g, C[1]);
  EXPECT_GT(d.session, 1u);
  EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 1u);
  const std::string s = std::to_string(d.session);
  EXPECT_EQ(calls({"kivodrv_init", "kivodrv_connect", "kivodrv_configInput", "kivodrv_config"}),
            (std::vector<std::string>{"kivodrv_init(" + s + ": \"VXI0::1::INSTR\", 1, 1, &)",
                                      "kivodrv_connect(" + s + ": " + std::to_string(d.carrierSession) + ", 2, 1, 1)",
                                      "kivodrv_configInput(" + s + ": 1, 1, 0, 0, 0, NULL)",
                                      "kivodrv_config(" + s + ": )"}));
  // The reopened session takes the channel's own settings and records.
  ASSERT_EQ(acquire(g), 0);
  EXPECT_EQ(C[1]->files[0].valid, 1);
  // At the acquisition, configInput is sent again with a pointer as its last argument, where the
  // reopening passed NULL.
  EXPECT_EQ(sim::stand().log("kivodrv_configInput").back().args, "1, 1, 0, 0, 0, &");
}

TEST_F(Osc, AFailedReopeningIsShownAndGivesUpTheChannel) {
  const struct {
    const char* what;
    const char* failing;
    ViStatus status;
    const char* shown = nullptr;  // the popup's text when the driver gives none
  } cases[] = {
      {"the carrier cannot be opened", "kivodrv_init", VI_ERROR_RSRC_NFOUND},
      {"no module at the position", "kivodrv_connect", DRV_ERROR_NO_MODULE},
      {"and the driver has no text for it", "kivodrv_init", VI_ERROR_RSRC_NFOUND, "kivodrv_init: 0xBFFF0011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Globals* g = panel(stand());
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    oscDelCh(g, C[0]);
    hide(g, C[0]);
    ASSERT_EQ(g->devices[0].session, 0u);
    sim::stand().clearLog();
    // The named call fails with the case's status. In the last case the driver's message lookup
    // fails too, so the expected popup text is given as it stands.
    sim::stand().failOn(c.failing, 1, c.status);
    if (c.shown) sim::stand().failOn("kivodrv_error_message", 1, VI_ERROR_TMO);
    // Otherwise the text is the failing call's name, then ": ", then the status text the stand
    // knows for it.
    const std::string shown = c.shown ? c.shown : std::string(c.failing) + ": " + sim::statusText(c.status).value_or("");
    op.expectMessage(shown);
    // oscAddCh returns the driver's status, leaves the row without a session, keeps no module
    // session open and does not switch the input on.
    EXPECT_EQ(oscAddCh(g, C[0]), c.status);
    EXPECT_EQ(g->devices[0].session, 0u);
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 0u) << "nothing stays open";
    EXPECT_EQ(count("kivodrv_configInput"), 0u);
    // The faults are removed so the next case starts without them.
    sim::stand().faults.clear();
  }
}

TEST_F(Osc, TheTransferCallbackAsksForAStopOncePer1024Samples) {
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  g->runBusy = 1;
  ASSERT_EQ(asynrCallback(0, g, 0, 0), 0);  // a known start: quotient 0
  const struct {
    int32_t runBusy;  // 0: a stop is requested
    ViInt32 moved;
    ViStatus result;
  } steps[] = {
      {0, 1023, 0},                        // the same 1,024 samples: not asked
      {1, 1024, 0},                        // asked, goes on
      {0, 2047, 0},                        // not asked again within the block
      {0, 2048, DRV_WARN_TRANSFER_ABORT},  // asked: stop
      {0, 2047, 0},                        // an abort keeps the last quotient
      {0, 2048, DRV_WARN_TRANSFER_ABORT},
      {1, 65536, 0},
  };
  // The quotient is moved/1024. At 1023 it is still 0, as at the start, so runBusy is not looked
  // at. At 1024 it is 1, so runBusy is asked and the transfer goes on. At 2047 it is still 1. At
  // 2048 it is 2 with runBusy 0, so the abort is returned and the quotient stays 1. That is why
  // 2047 is again not asked and 2048 aborts again. At 65536 it is 64 and the transfer runs on.
  for (const auto& s : steps) {
    g->runBusy = s.runBusy;
    EXPECT_EQ(asynrCallback(0, g, 65536, s.moved), s.result) << s.moved;
  }
}

TEST_F(Osc, AStoppedTransferIsShownAndLeavesTheGroupNotValid) {
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  show(g, C[0]);
  g->runBusy = 1;
  // The callback's quotient starts known at 0, so the stop is looked at from the first
  // 1,024-sample boundary on.
  ASSERT_EQ(asynrCallback(0, g, 0, 0), 0);
  ASSERT_EQ(oscStart(g), 0);
  // The stop comes during the transfer: at the first poll after the read's
  // start.
  op.when([g] { return g->procKind == PROC_READ_RECORD; }, [] {});
  op.afterCalls(0, [g] { g->runBusy = 0; });
  op.expectMessage("kivodrv_readWaveform: " + sim::statusText(DRV_WARN_TRANSFER_ABORT).value_or(""));
  EXPECT_EQ(oscWait(g, -1), DRV_WARN_TRANSFER_ABORT);
  // Neither of the signal's first two files keeps a valid record.
  EXPECT_EQ(C[0]->files[0].valid, 0);
  EXPECT_EQ(C[0]->files[1].valid, 0);
}

TEST_F(Osc, EachRecordGoesOverTheOldFilesInPlaceAndLeavesNoTail) {
  // The files are written over where they are, kept open by the store: no
  // further file opens from record to record.
  const auto inode = [](const char* path) {
    // Returns 0 when stat fails, so a missing file compares unequal to an existing one's inode.
    struct stat st {};
    return ::stat(path, &st) == 0 ? st.st_ino : ino_t(0);
  };
  // Counts this process's open descriptors through /proc. The iterator's own descriptor is counted
  // the same way in each call.
  const auto openFiles = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  // With a chunk of 4096, both the 8192-sample and the 4096-sample records get an envelope file.
  setStoreChunkForTests(4096);
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  show(g, C[0]);
  show(g, C[1]);
  timeBase(g, 8192);
  ASSERT_EQ(acquire(g), 0);
  const SampleFileRec& f = C[0]->files[0];
  ASSERT_EQ(samples(f.dataPath).size(), 8192u);
  const std::size_t before = openFiles();
  const ino_t data = inode(f.dataPath), env = inode(f.envPath);
  // A shorter record is then written three times over the same files.
  timeBase(g, 4096);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(acquire(g), 0);
  EXPECT_EQ(openFiles(), before) << "no further file stays open";
  EXPECT_EQ(inode(f.dataPath), data) << "the same file, written over";
  EXPECT_EQ(inode(f.envPath), env);
  EXPECT_EQ(samples(f.dataPath).size(), 4096u) << "no tail of the longer record";
  // 4096 samples at one value per 1,024 give 4 values.
  EXPECT_EQ(samples(f.envPath).size(), 4u);
  EXPECT_EQ(C[1]->files[0].valid, 1);
}

TEST_F(Osc, ASampleFileThatCannotBeMadeStartsNoTransfer) {
  Globals* g = panel(stand());
  ASSERT_TRUE(IsInstance(g));
  show(g, C[0]);
  show(g, C[1]);
  C[0]->files[0].valid = 1;  // an older record
  // The path points into a folder that does not exist, so the file cannot be made; the channel's
  // older valid flag must not survive.
  std::snprintf(C[0]->files[0].dataPath, 256, "%s/missing/C1.wfm", g->tempDir.c_str());
  ASSERT_EQ(acquire(g), 0);
  EXPECT_EQ(C[0]->files[0].valid, 0);
  EXPECT_EQ(C[1]->files[0].valid, 1);
  EXPECT_EQ(calls({"kivodrv_readWaveform"}).size(), 1u);
  // Only input 1, which is C[1]'s, is read.
  EXPECT_EQ(sim::stand().log("kivodrv_readWaveform")[0].args.substr(0, 3), "1, ") << "C2's input only";
}

TEST_F(Osc, ARecordFromTheStoresChunkOnGetsAnEnvelopeFile) {
  setStoreChunkForTests(4096);
  // With a chunk of 4096, a record of 4096 samples reaches it and one of 4095 falls one short, so
  // only the first gets an envelope, of 4096/1024 = 4 values.
  for (int32_t n : {4096, 4095}) {
    SCOPED_TRACE(n);
    Globals* g = panel(stand());
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    timeBase(g, 4096);
    ASSERT_EQ(oscConfig(g), 0);
    g->config.axes[GRAPH_TIME].N = n;  // read fewer than the module holds
    ASSERT_EQ(acquire(g), 0);
    const SampleFileRec& f = C[0]->files[0];
    EXPECT_EQ(f.valid, 1);
    EXPECT_EQ(f.count, n);
    EXPECT_EQ(samples(f.dataPath).size(), std::size_t(n));
    EXPECT_EQ(f.envValid, n >= 4096 ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(f.envPath), n >= 4096);
    if (n >= 4096) {
      EXPECT_EQ(samples(f.envPath).size(), 4u) << "one value per 1,024 samples";
    }
  }
}

TEST_F(Osc, TheFilterTakesRecordsWhoseLeadInAndSamplesStayBelow1048576) {
  // 10^(-0.1/20) ≈ 0.98855, and times 1.012 that gives ≈ 1.00042. A filtered sample therefore lies
  // about 0.04% above the raw value, inside the 1e-3 of the last check.
  const double gain = std::pow(10.0, -0.1 / 20) * 1.012;  // the filter's loss at DC and its correction
  const struct {
    int32_t n;
    int32_t filterOn;
    bool filtered;
  } cases[] = {
      {1024, 1, true},
      {1048475, 1, true},
      {1048476, 1, false},
      {1024, 0, false},
  };
  // The boundary cases put the limit at a lead-in of 100 samples: 1048475 + 100 = 1048575 is below
  // 1048576 and is filtered, while 1048476 + 100 is not. With filterOn 0, 1024 samples stay
  // unfiltered.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Globals* g = panel(stand());
    ASSERT_TRUE(IsInstance(g));
    show(g, C[0]);
    constantOnInput1(g, 0.3);
    // Records between 1024 and 1048480 samples (65530 blocks of 16) are configured at 1048480, so
    // the module holds at least the n read once N is lowered. 1024 is configured as it is.
    timeBase(g, c.n < 1048480 && c.n > 1024 ? 1048480 : c.n);
    ASSERT_EQ(oscConfig(g), 0);
    g->config.axes[GRAPH_TIME].N = c.n;
    g->config.filterOn = c.filterOn;
    ASSERT_EQ(acquire(g), 0);
    const SampleFileRec& f = C[0]->files[0];
    EXPECT_EQ(f.valid, 1);
    EXPECT_EQ(f.count, c.n);
    EXPECT_EQ(C[0]->files[1].valid, 0);
    if (c.filtered) {
      EXPECT_EQ(g->graphs[GRAPH_TIME].readStep, 1.0) << "the read-back's spacing is undone";
    }
    const std::vector<double> v = samples(f.dataPath);
    ASSERT_EQ(v.size(), std::size_t(c.n));
    // The module's own record, read again straight from the driver, is one
    // value; filtered, every sample is that value times the filter's DC
    // gain and its correction: itself within 1e-3.
    double raw[16] = {};
    ViInt32 got = 16;
    ViReal64 value = 0;
    // Sixteen samples of input 0, read with mode -1, are enough because the record is a single
    // value.
    ASSERT_EQ(kivodrv_readWaveform(g->devices[0].session, 0, -1, 0, &got, 1, 0, &value, raw, nullptr, nullptr,
                                   nullptr),
              VI_SUCCESS);
    ASSERT_NE(raw[0], 0.0);
    const double expected = raw[0] * (c.filtered ? gain : 1.0);
    double worst = 0;
    for (double x : v) worst = std::max(worst, std::fabs(x / expected - 1));
    // The ratio is checked on every sample, so the first samples must already be at the expected
    // value.
    EXPECT_LT(worst, 1e-7) << "every sample, from the first on";
    EXPECT_NEAR(v[0] / raw[0], 1.0, 1e-3);
  }
}

}  // namespace

TEST_F(Osc, TransfersArePausedBetweenChannelsAndNotAfterTheLast) {
  // The record is ready before the wait asks, so the only pauses of the
  // wait are those between transfers.
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    Globals* g = panel(stand());
    ASSERT_TRUE(IsInstance(g));
    // Only the first `channels` signals get a slot, so one or two transfers follow.
    for (int k = 0; k < channels; ++k) show(g, C[k]);
    timeBase(g, 2048);
    g->runBusy = 1;
    ASSERT_EQ(oscStart(g), 0);
    ViInt16 ready = 0;
    // Polls the module directly, up to 1000 times, until bit 0 of ready is set, so the record is
    // ready before oscWait starts.
    for (int i = 0; i < 1000 && !(ready & 1); ++i) kivodrv_ready_Q(g->devices[0].session, &ready);
    ASSERT_TRUE(ready & 1);
    const double before = clock.slept();
    ASSERT_EQ(oscWait(g, -1), 0);
    ASSERT_EQ(sim::stand().log("kivodrv_readWaveform").size(), std::size_t(channels));
    // One channel gives no pause; two give a single 1 ms pause between the transfers.
    EXPECT_DOUBLE_EQ(clock.slept() - before, 0.001 * (channels - 1));
  }
}
