// The assembled panel of one module on the simulated stand, in offscreen Qt
// widgets, for tests that look at what the windows draw. Each test works in
// a temporary project folder of its own, where the panel makes its
// temporary files, and leaves nothing behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/globals.h"
#include "data/progress.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "drivers/nestdrv.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "sim/stand.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

// Where a test keeps its pictures: the build tree's test output folder.
inline std::filesystem::path picturePath(const char* name) {
  return std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / name;
}

// Pixels of the picture within `near` of the colour in each component.
inline int pixelsNear(const QImage& img, QColor colour, int near) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c(img.pixel(x, y));
      n += std::abs(c.red() - colour.red()) <= near && std::abs(c.green() - colour.green()) <= near &&
           std::abs(c.blue() - colour.blue()) <= near;
    }
  return n;
}

class QtPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
    std::string name = (std::filesystem::temp_directory_path() / "kivo_qt_panel_XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
    home = std::filesystem::current_path();
    // The panel's project folder, where it makes its temporary folder.
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    if (IsInstance(g)) oscFree(g);
    if (carrier != VI_NULL) nestdrv_close(carrier);
    sim::resetStand();
    ui::resetAll();
    ui::setBackend(nullptr);
    std::filesystem::current_path(home);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Installs the stand (its module at position 2 of VXI0::1::INSTR) and
  // starts the panel of that module as its first display does, without its
  // event loop, with the main window shown. The sources' phase counts from
  // each arming, so that a record, and the picture of it, is the same in
  // every run.
  void startPanel(sim::Stand stand) {
    for (sim::Resource& r : stand.resources)
      for (sim::Position& p : r.positions) p.module.unit.sourceClock = sim::SourceClock::Arming;
    sim::installStand(std::move(stand));
    ASSERT_EQ(nestdrv_init("VXI0::1::INSTR", VI_FALSE, VI_FALSE, &carrier), VI_SUCCESS);
    intptr_t h = 0;
    ASSERT_EQ(kivo_init(carrier, 2, 0, 0, &h), 0);
    g = reinterpret_cast<Globals*>(h);
    ASSERT_TRUE(IsInstance(g));
    ASSERT_EQ(kivoStartPanel(g), 0);
    ui::displayPanel(g->mainPanel);
  }

  // The panel on a stand with a sine on input 1 and a square wave on input
  // 2, both channel signals put onto the time graph by their buttons (C1 in
  // slot 1, C2 in slot 2) at the 1 V range, and one record drawn.
  void startWithBothChannelsRecorded(double sineHz, double squareHz) {
    sim::Stand s;
    sim::Module& m = s.addCarrier("VXI0::1::INSTR").putModule(2).position(2).module;
    m.sources[0] = {sim::SourceForm::Sine, 0.6, sineHz};
    m.sources[1] = {sim::SourceForm::Square, 0.3, squareHz};
    startPanel(std::move(s));
    if (::testing::Test::HasFatalFailure()) return;
    SignalRec* channels[2] = {&g->signalPool[SIGNAL_CHANNEL][0], &g->signalPool[SIGNAL_CHANNEL][1]};
    for (SignalRec* c : channels) {
      // The operator presses the grey button.
      ui::setCtrlVal(g->armPanel, c->chButton, 1);
      CHCallback(g->armPanel, c->chButton, ui::EVENT_COMMIT, nullptr, 0, 0);
      ASSERT_EQ(c->slotNo[GRAPH_TIME], c == channels[0] ? 1 : 2);
      c->range = 1.0;  // the 1 V range of its range index, as the range settings give it
    }
    g->runBusy = 1;
    ASSERT_EQ(oscStart(g), 0);
    ASSERT_EQ(oscWait(g, -1), 0);
    g->runBusy = 0;
    procSTOP(g);
    grRefresh(g, GRAPH_TIME, nullptr);
    ui::processDrawEvents();
  }

  std::filesystem::path dir, home;
  ViSession carrier = VI_NULL;
  Globals* g = nullptr;
};
