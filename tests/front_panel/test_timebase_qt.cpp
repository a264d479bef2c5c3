// The trigger toolbar of the assembled window in offscreen Qt widgets, for
// the program trigger and for a pulse event on channel 1: one strip against
// two, and the pulse's items drawn only in the second; both pictures are
// kept in the build tree (kivo_trigger_program.png, kivo_trigger_pulse.png).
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
#include "qt_panel_fixture.h"
#include "sim/stand.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

class TimeBaseQt : public QtPanelTest {
 protected:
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
};

TEST_F(TimeBaseQt, TheTriggerToolbarOfTheProgramTriggerAndOfAPulseEvent) {
  sim::Stand s;
  s.addCarrier("VXI0::1::INSTR").putModule(2);
  startPanel(std::move(s));
  if (HasFatalFailure()) return;
  ui::processDrawEvents();

  QWidget* window = ui::qt::widgetForPanel(g->bpTrg->panel);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui::qt::grabPanel(g->bpTrg->panel, picturePath("kivo_trigger_program.png")));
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
  ASSERT_TRUE(ui::qt::grabPanel(g->bpTrg->panel, picturePath("kivo_trigger_pulse.png")));
  const QImage pulse = window->grab().toImage();
  EXPECT_EQ(clientHeight(), 48);
  EXPECT_GT(pulse.height(), program.height());
  for (int row : {9, 18, 24, 26, 27, 29, 30}) EXPECT_TRUE(drawn(row)) << row;
  EXPECT_FALSE(drawn(25)) << "the first threshold is not used by \">\"";
  EXPECT_FALSE(drawn(31)) << "a pulse has one level";
}

}  // namespace
