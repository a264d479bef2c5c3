// The spectrum, histogram and measurement windows in offscreen Qt widgets,
// after one record of a sine on input 1: each window's picture is kept in
// the build tree (kivo_fft_window.png, kivo_histogram_window.png,
// kivo_measurement_window.png).
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QVariant>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QImage>
#include <filesystem>
#include <string>

#include "bp.h"
#include "data/globals.h"
#include "gp/graph.h"
#include "gp/measure.h"
#include "gp/msr_window.h"
#include "gp/pulse_window.h"
#include "toolbar/toolbar.h"
#include "gp/signal_files.h"
#include "gp/signals.h"
#include "gp/fft.h"
#include "gp_uir.h"
#include "qt_panel_fixture.h"
#include "shown_controls.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

using AnalysisQt = QtPanelTest;

// The function window's entry of the time graph's pull-down.
void showWindow(Globals* g, int item) { MFUNCallback(g->mfuncMenuBar, item, g, 0); }

// The window's picture, kept under name.
QImage grab(int panel, const char* name) {
  const std::filesystem::path png = picturePath(name);
  EXPECT_TRUE(ui::qt::grabPanel(panel, png));
  return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

// One measurement row added by the window's button, its parameter chosen
// in the ring and C1 in the measured signal's ring.
void addRow(Globals* g, int parameter) {
  const ToolItem& add = g->tbMsr[3];
  MSRCallback(add.toolbar, add.position, ui::EVENT_COMMIT, g, 0, 0);
  const ToolItem& ring = g->tbMsrParam[1];
  ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, parameter);
  MSRPCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_VAL_CHANGED, g, 0, 0);
  const ToolItem& signal = g->tbMsrParam[4];
  const int c1 = sgFindListIndex(g, signal.valuePanel, signal.valueCtrl, &g->signalPool[SIGNAL_CHANNEL][0], nullptr);
  ui::setCtrlIndex(signal.valuePanel, signal.valueCtrl, c1);
  PADDCallback(signal.valuePanel, signal.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
}

TEST_F(AnalysisQt, TheSpectrumTheHistogramAndTheMeasurementTableOfARecord) {
  startWithBothChannelsRecorded(9765625, 2.5e6);
  if (HasFatalFailure()) return;
  SignalRec* c1 = &g->signalPool[SIGNAL_CHANNEL][0];
  for (int graph : {GRAPH_SPECTRUM, GRAPH_HISTOGRAM}) {
    showWindow(g, graph == GRAPH_SPECTRUM ? gp_uir::MFUNC_1_FFT : gp_uir::MFUNC_1_GST);
    MADDCallback(g->graphs[graph].toolbar[3].menuHandle, gp_uir::MADD1_CH_ALL, g, 0);
    ASSERT_GT(c1->slotNo[graph], 0);
  }
  // The measurement window first: opening it resizes the graphs beside it,
  // which leave their traces to the next redraw.
  showWindow(g, gp_uir::MFUNC_1_MSR);
  BuildFFT(g, nullptr);
  BuildGST(g, nullptr);
  addRow(g, 8);   // "Частота, Гц"
  addRow(g, 16);  // "Действ.знач.U, В"
  BuildMSR(g, 0);
  ui::processDrawEvents();

  // Each graph shows C1's trace in its colour; the table its two rows.
  const QColor colour(c1->colour);
  EXPECT_GT(pixelsNear(grab(g->graphs[GRAPH_SPECTRUM].gpPanel, "kivo_fft_window.png"), colour, 24), 200);
  EXPECT_GT(pixelsNear(grab(g->graphs[GRAPH_HISTOGRAM].gpPanel, "kivo_histogram_window.png"), colour, 24), 200);
  grab(g->msrPanel, "kivo_measurement_window.png");
  // The measurement's parameter window, opened by its tool.
  const ToolItem& parameters = g->tbMsr[6];
  MSRCallback(parameters.toolbar, parameters.position, ui::EVENT_COMMIT, g, 0, 0);
  ui::processDrawEvents();
  ASSERT_TRUE(ui::panelShown(g->msrParamPanel));
  grab(g->msrParamPanel, "measurement_parameters.png");
  // Its labels and boxes hold their texts whole, in the font of their
  // strip, and lie whole inside it.
  QWidget* window = ui::qt::widgetForPanel(g->msrParamPanel);
  std::vector<Shown> shown;
  collect(g->msrParamPanel, window, shown);
  ASSERT_GT(shown.size(), 8u);
  for (const Shown& c : shown) {
    EXPECT_EQ(c.rect, QRect(c.widget->mapTo(window, QPoint(0, 0)), c.widget->size())) << c.name << " is cut";
    QString text;
    int room = 0;
    if (auto* b = qobject_cast<QPushButton*>(c.widget); b && b->icon().isNull()) {
      QStyleOptionButton opt;
      opt.initFrom(b);
      text = b->text();
      room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    } else if (auto* box = qobject_cast<QAbstractSpinBox*>(c.widget)) {
      text = box->text();
      room = box->findChild<QLineEdit*>()->width() - 2;
    }
    if (text.trimmed().isEmpty()) continue;
    // In the font the control was given, not one made smaller to fit.
    const QVariant look = c.widget->property("lookFont");
    const QFont font = look.isValid() ? look.value<QFont>() : c.widget->font();
    EXPECT_EQ(c.widget->font(), font) << c.name << " drawn smaller";
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(text.trimmed()), room) << c.name << " \"" << text.toStdString();
    if (auto* edit = c.widget->findChild<QLineEdit*>()) {
      EXPECT_EQ(edit->font().pixelSize(), c.widget->font().pixelSize()) << c.name << " drawn smaller";
    }
  }
  // The graphs' tick labels, the histogram's bin labels among them, neither
  // overlap nor stand out of their graphs.
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM, GRAPH_HISTOGRAM})
    for (const std::string& fault : axisTextFaultsIn(g->graphs[graph].gpPanel)) ADD_FAILURE() << fault;
  std::string name, value;
  ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 1, 2, name);
  ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 3, 2, value);
  EXPECT_EQ(name, "Действ.знач.U, В");
  EXPECT_EQ(value.rfind("424.", 0), 0u) << value;  // 0.6 V / sqrt(2)
}

// The pulse window after a search of the square wave on input 2, its pulse
// markers on the time graph (kivo_pulse_window.png, kivo_pulse_markers.png).
TEST_F(AnalysisQt, ThePulseWindowAndItsMarkersOnTheTimeGraph) {
  startWithBothChannelsRecorded(9765625, 2e7);
  if (HasFatalFailure()) return;
  SignalRec* c2 = &g->signalPool[SIGNAL_CHANNEL][1];
  showWindow(g, gp_uir::MFUNC_1_IMP);
  const ToolItem& ring = g->tbPulse[3];
  ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, 1);  // C2
  PADDCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  ASSERT_EQ(g->impSignal, c2);
  // The markers on, then the search.
  const ToolItem& markers = g->tbPulse[6];
  toolbar::setItemVal(markers.toolbar, markers.position, 1);
  IMPCallback(markers.toolbar, markers.position, ui::EVENT_COMMIT, g, 0, 0);
  const ToolItem& search = g->tbPulse[2];
  IMPCallback(search.toolbar, search.position, ui::EVENT_COMMIT, g, 0, 0);
  ui::processDrawEvents();
  ASSERT_GT(c2->pulseCount, 2);

  grab(g->impPanel, "kivo_pulse_window.png");
  std::string width;
  ui::getTableCellVal(g->impPanel, gp_uir::IMP_TABLE, 2, 3, width);
  EXPECT_NE(width.find("E-9"), std::string::npos) << width;
  // The markers: a plot of C2's slot beside its trace.
  const GraphSlot& slot = g->graphs[GRAPH_TIME].slots[c2->slotNo[GRAPH_TIME] - 1];
  EXPECT_GT(slot.plots[2].plot, 0);
  // The window's opening narrowed the time graph, whose layout leaves the
  // traces to the next redraw; the redraw keeps the markers.
  grRefresh(g, GRAPH_TIME, nullptr);
  EXPECT_GT(slot.plots[2].plot, 0);
  grab(g->graphs[GRAPH_TIME].gpPanel, "kivo_pulse_markers.png");
}

// The keypad and the form panel of a computed signal's parameter window
// (kivo_formula_keypad.png, kivo_formula_form.png).
TEST_F(AnalysisQt, TheFormulaKeypadAndTheFormPanel) {
  startWithBothChannelsRecorded(9765625, 2e7);
  if (HasFatalFailure()) return;
  SignalRec* m1 = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
  ASSERT_NE(m1, nullptr);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, m1), 0);
  const GraphSlot& slot = g->graphs[GRAPH_TIME].slots[m1->slotNo[GRAPH_TIME] - 1];
  ASSERT_GT(slot.paramPanel, 0);
  ui::displayPanel(slot.paramPanel);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const int panel = slot.formulaPanels[k];
    ASSERT_GT(panel, 0);
    ui::displayPanel(panel);
    ui::processDrawEvents();
    const QImage shot = grab(panel, k == 0 ? "kivo_formula_keypad.png" : "kivo_formula_form.png");
    EXPECT_GT(shot.width(), 50);
    EXPECT_GT(shot.height(), 20);
  }
}

}  // namespace
