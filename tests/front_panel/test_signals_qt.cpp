// The main window in offscreen Qt widgets with both channel signals brought
// onto the time graph by their control-panel buttons: their name tags are
// drawn in the signals' colours. The picture is kept in the build tree as
// kivo_signals_main.png.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/globals.h"
#include "data/progress.h"
#include "drivers/nestdrv.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "qt_panel_fixture.h"
#include "sim/stand.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

using SignalsQt = QtPanelTest;

TEST_F(SignalsQt, BothChannelsShownByTheirButtonsHaveTheirNameTagsInTheirColours) {
  startWithBothChannelsRecorded(10e6, 5e6);
  if (HasFatalFailure()) return;
  SignalRec* channels[2] = {&g->signalPool[SIGNAL_CHANNEL][0], &g->signalPool[SIGNAL_CHANNEL][1]};
  ASSERT_TRUE(ui::qt::grabPanel(g->mainPanel, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "kivo_signals_main.png"));

  const GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    QWidget* tag = ui::qt::widgetForControl(time.gpPanel, time.slots[k].nameTag);
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->isVisible());
    const QImage shot = tag->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The name's letters in its own colour, none in the other signal's.
    EXPECT_GT(pixelsNear(shot, QColor(channels[k]->colour), 40), 5);
    EXPECT_EQ(pixelsNear(shot, QColor(channels[1 - k]->colour), 40), 0);
  }
}

TEST_F(SignalsQt, TheOperatorTypesANewNameIntoTheSignalsNameBox) {
  sim::Stand s;
  s.addCarrier("VXI0::1::INSTR").putModule(2).position(2);
  startPanel(std::move(s));
  if (HasFatalFailure()) return;
  SignalRec* c1 = &g->signalPool[SIGNAL_CHANNEL][0];
  ui::setCtrlVal(g->armPanel, c1->chButton, 1);
  CHCallback(g->armPanel, c1->chButton, ui::EVENT_COMMIT, nullptr, 0, 0);
  ASSERT_EQ(c1->slotNo[GRAPH_TIME], 1);
  // A click on its name tag opens its parameter window.
  const GraphSlot& slot = g->graphs[GRAPH_TIME].slots[0];
  QTest::mouseClick(ui::qt::widgetForControl(g->graphs[GRAPH_TIME].gpPanel, slot.nameTag), Qt::LeftButton);
  ui::processSystemEvents();
  ASSERT_TRUE(ui::panelShown(slot.paramPanel));

  const ToolItem& nameBox = slot.slotToolbar[0];
  auto* edit = qobject_cast<QLineEdit*>(ui::qt::widgetForControl(nameBox.valuePanel, nameBox.valueCtrl));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->text(), QString("C1"));
  QWidget* window = edit->window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // A click puts the keyboard into the box; Enter commits what was typed.
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_TRUE(edit->hasFocus());
  edit->selectAll();
  QTest::keyClicks(edit, "U1");
  QTest::keyClick(edit, Qt::Key_Return);
  ui::processSystemEvents();
  EXPECT_STREQ(c1->name, "U1");
  // Leaving the box commits too.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "Uvx");
  ui::qt::widgetForControl(g->armPanel, gp_uir::ARM_GO)->setFocus();
  ui::processSystemEvents();
  EXPECT_STREQ(c1->name, "Uvx");
}

}  // namespace
