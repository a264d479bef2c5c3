// The trigger toolbar of the assembled window in offscreen Qt widgets, for
// the program trigger and for a pulse event on channel 1: one strip against
// two, and the pulse's items drawn only in the second; both pictures are
// kept in the build tree (trigger_program.png, trigger_pulse.png).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bp.h"
#include "data/globals.h"
#include "drivers/nestdrv.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "sim/stand.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

std::filesystem::path out(const char* name) { return std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / name; }

class TimeBaseQt : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
    std::string name = (std::filesystem::temp_directory_path() / "kivo_timebase_XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
    home = std::filesystem::current_path();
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
  // The trigger toolbar window's height inside its frame.
  int clientHeight() const {
    int h = 0;
    ui::getPanelAttribute(g->bpTrg->panel, ui::ATTR_HEIGHT, h);
    return h;
  }
  // Whether the item's control is drawn in the trigger toolbar's window:
  // shown, and in a strip the window's height reaches (the strips stack
  // from the top of their host, which fills the window).
  bool drawn(int row) const {
    const ToolItem& it = g->tbTrigger[row];
    QWidget* w = ui::qt::widgetForControl(it.valuePanel, it.valueCtrl);
    QWidget* host = ui::qt::widgetForPanel(g->bpTrg->toolbarPanel);
    QWidget* window = ui::qt::widgetForPanel(g->bpTrg->panel);
    if (!w || !host || !window || !w->isVisibleTo(window)) return false;
    return w->mapTo(host, QPoint(0, 0)).y() < clientHeight();
  }
  std::filesystem::path dir, home;
  ViSession carrier = VI_NULL;
  Globals* g = nullptr;
};

TEST_F(TimeBaseQt, TheTriggerToolbarOfTheProgramTriggerAndOfAPulseEvent) {
  sim::Stand s;
  s.addCarrier("VXI0::1::INSTR").putModule(2);
  sim::installStand(std::move(s));
  ASSERT_EQ(nestdrv_init("VXI0::1::INSTR", VI_FALSE, VI_FALSE, &carrier), VI_SUCCESS);
  intptr_t h = 0;
  ASSERT_EQ(kivo_init(carrier, 2, 0, 0, &h), 0);
  g = reinterpret_cast<Globals*>(h);
  ASSERT_TRUE(IsInstance(g));
  ASSERT_EQ(kivoStartPanel(g), 0);
  ui::displayPanel(g->mainPanel);
  ui::processDrawEvents();

  QWidget* window = ui::qt::widgetForPanel(g->bpTrg->panel);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui::qt::grabPanel(g->bpTrg->panel, out("trigger_program.png")));
  const QImage program = window->grab().toImage();
  EXPECT_EQ(clientHeight(), 24);
  // Rows: 9 the source, 18 the event, 24 to 27 the duration label, boxes
  // and mode, 29 and 30 the level label and box.
  EXPECT_TRUE(drawn(9));
  for (int row : {18, 24, 25, 26, 27, 29, 30}) EXPECT_FALSE(drawn(row)) << row;

  // Channel 1, a pulse longer than the second threshold, as chosen in the
  // menus.
  const ToolItem* tb = g->tbTrigger;
  MSRCCallback(tb[9].menuHandle, 3 + 1, g, 0);
  MSRCMCallback(tb[18].menuHandle, 3 + 4, g, 0);
  MTRGCallback(tb[27].menuHandle, 3 + 1, g, 0);
  ui::processDrawEvents();
  ASSERT_TRUE(ui::qt::grabPanel(g->bpTrg->panel, out("trigger_pulse.png")));
  const QImage pulse = window->grab().toImage();
  EXPECT_EQ(clientHeight(), 48);
  EXPECT_GT(pulse.height(), program.height());
  for (int row : {9, 18, 24, 26, 27, 29, 30}) EXPECT_TRUE(drawn(row)) << row;
  EXPECT_FALSE(drawn(25)) << "the first threshold is not used by \">\"";
  EXPECT_FALSE(drawn(31)) << "a pulse has one level";
}

}  // namespace
