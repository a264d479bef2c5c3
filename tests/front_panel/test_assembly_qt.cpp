// The assembled main window in the Qt view, offscreen, with every function
// window shown, in Russian and in English: no control that shows overlaps
// another, except the number boxes and picture copies laid over their
// toolbar items by design.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QLabel>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/assembly.h"
#include "data/globals.h"
#include "data/toolbars.h"
#include "gp_uir.h"
#include "shown_controls.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

class AssemblyQt : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
    tbSetLanguageFile(KIVO_LWL);
  }
  void TearDown() override {
    if (IsInstance(g)) {
      bp_delBP(g->bpRoot);
      FreeGlobals(g);
    }
    tbSetLanguageFile({});
    ui::resetAll();
    ui::setBackend(nullptr);
  }
  Globals* g = nullptr;
};


// The controls laid over toolbar items by design: each item's own control
// and the number box or picture copy that holds its value.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> overlays(Globals* g) {
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> out;
  auto add = [&](const ToolItem* items, int count) {
    for (int i = 0; i < count; ++i) {
      const ToolItem& it = items[i];
      if (it.toolbar == 0) continue;
      int panel = 0, ctrl = 0;
      toolbar::getCtrlFromIndex(it.toolbar, it.position, panel, ctrl);
      if (panel == it.valuePanel && ctrl == it.valueCtrl) continue;
      out.insert({{panel, ctrl}, {it.valuePanel, it.valueCtrl}});
      out.insert({{it.valuePanel, it.valueCtrl}, {panel, ctrl}});
    }
  };
  for (int i = 0; i < 3; ++i) {
    add(g->graphs[i].toolbar, 20);
    add(g->graphs[i].tools, 14);
  }
  add(g->tbTrigger, 35);
  add(g->tbMsr, 7);
  add(g->tbPulse, 10);
  add(g->tbGnr, 8);
  add(g->tbTst, 8);
  add(g->tbTmp, 6);
  add(g->tbLog, 5);
  return out;
}

TEST_P(AssemblyQt, EveryFunctionWindowShownNoControlOverlapsAnother) {
  g = NewGlobals();
  ASSERT_NE(g, nullptr);
  g->language = GetParam();
  g->panelTitle = "мез.№ 2 на Крейт 1";
  g->devCount = 1;
  g->devices[0].name = "КИВО " + g->panelTitle;
  ASSERT_EQ(gpLoad(g), 0);
  for (int item = gp_uir::MFUNC_1_FFT; item <= gp_uir::MFUNC_1_LOG; ++item)
    MFUNCallback(g->mfuncMenuBar, item, g, 0);
  ui::processDrawEvents();
  QWidget* main = ui::qt::widgetForPanel(g->mainPanel);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ui::qt::grabPanel(g->mainPanel, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) /
                                                  (GetParam() ? "assembly_main_en.png" : "assembly_main.png")));

  // The spectrum graph's range box goes without increment arrows; the
  // histogram's segment box keeps them.
  const ToolItem& range = g->graphs[1].toolbar[7];
  const ToolItem& segments = g->graphs[2].toolbar[12];
  auto* rangeBox = qobject_cast<QAbstractSpinBox*>(ui::qt::widgetForControl(range.valuePanel, range.valueCtrl));
  auto* segmentBox =
      qobject_cast<QAbstractSpinBox*>(ui::qt::widgetForControl(segments.valuePanel, segments.valueCtrl));
  ASSERT_NE(rangeBox, nullptr);
  ASSERT_NE(segmentBox, nullptr);
  EXPECT_EQ(rangeBox->buttonSymbols(), QAbstractSpinBox::NoButtons);
  EXPECT_EQ(segmentBox->buttonSymbols(), QAbstractSpinBox::UpDownArrows);

  // Controls made at run time (toolbar items, close buttons, channel
  // buttons, scroll bars, picture copies) show no label.
  for (QLabel* label : main->findChildren<QLabel*>(QStringLiteral("_LABEL")))
    EXPECT_TRUE(!label->isVisibleTo(main) || label->text().isEmpty()) << label->text().toStdString();

  std::vector<Shown> shown;
  collect(g->mainPanel, main, shown);
  EXPECT_GT(shown.size(), 100u);
  const auto allowed = overlays(g);
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t k = i + 1; k < shown.size(); ++k) {
      const Shown& a = shown[i];
      const Shown& b = shown[k];
      if (!a.rect.intersects(b.rect)) continue;
      if (allowed.count({{a.panel, a.ctrl}, {b.panel, b.ctrl}})) continue;
      // A graph window's vertical scroll bar stands one pixel over the
      // graph's right edge, which is the graph's plain margin.
      const bool graphAndBar = a.panel == b.panel && GetGraphs(g, a.panel) >= 0 &&
                               ((a.ctrl == gp_uir::GP_GRAPH && b.ctrl == g->graphs[GetGraphs(g, a.panel)].vScrollBar) ||
                                (b.ctrl == gp_uir::GP_GRAPH && a.ctrl == g->graphs[GetGraphs(g, a.panel)].vScrollBar));
      if (graphAndBar && (a.rect & b.rect).width() <= 1) continue;
      ADD_FAILURE() << a.name << " and " << b.name << " overlap: (" << a.rect.x() << "," << a.rect.y() << " "
                    << a.rect.width() << "x" << a.rect.height() << ") (" << b.rect.x() << "," << b.rect.y() << " "
                    << b.rect.width() << "x" << b.rect.height() << ")";
    }
  // Nor do the tick labels and axis names of its graphs.
  for (const std::string& fault : axisTextFaultsIn(g->mainPanel)) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Languages, AssemblyQt, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "English" : "Russian"; });

}  // namespace
