// An English panel shows English only: every window of it shown (the
// function windows, the generator in each mode, the floating windows),
// then the texts of every shown panel and control, of every menu and of
// every popup an English session meets are looked through for Cyrillic
// letters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "bp.h"
#include "data/toolbars.h"
#include "gp/fft.h"
#include "gp_uir.h"
#include "kivo_util.h"
#include "panel_fixture.h"
#include "ui/graph.h"
#include "ui/model.h"

namespace {

// A letter of the Cyrillic block (U+0400 to U+04FF) in UTF-8.
bool hasCyrillic(const std::string& s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto lead = static_cast<unsigned char>(s[i]), next = static_cast<unsigned char>(s[i + 1]);
    if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80) return true;
  }
  return false;
}

class EnglishTexts : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    tbSetLanguageFile(KIVO_LWL);
  }
  void TearDown() override {
    tbSetLanguageFile({});
    ::unsetenv("KIVO_VIEWER");
    PanelTest::TearDown();
  }

  void look(const std::string& where, const std::string& text) {
    if (hasCyrillic(text)) found.insert(where + ": " + text);
  }
  void lookValue(const std::string& where, const ui::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) look(where, *s);
  }

  // The texts of every shown panel and of every menu.
  void walk() {
    for (int h : ui::panelHandles()) {
      const ui::Panel* p = ui::findPanel(h);
      if (!p || !ui::panelShown(h)) continue;
      // A title shows on a title bar only.
      if (auto bar = p->attrs.find(ui::ATTR_TITLEBAR_VISIBLE);
          bar == p->attrs.end() || !std::holds_alternative<int>(bar->second) || std::get<int>(bar->second) != 0)
        look(p->constant + " title", p->title());
      for (const ui::Control& c : p->controls) {
        if (c.discarded || !c.intAttr(ui::ATTR_VISIBLE, 1)) continue;
        const std::string where = p->constant + "." + (c.constant.empty() ? std::to_string(c.id) : c.constant);
        for (const auto& [attr, v] : c.attrs) lookValue(where + " attribute " + std::to_string(attr), v);
        lookValue(where, c.value);
        for (const ui::ListItem& item : c.items) look(where + " item", item.label);
        // A tree item's result image names its meaning in a tool tip.
        for (const std::string& image : c.images) look(where + " image", image);
        for (const std::string& line : c.lines) look(where + " line", line);
        for (const ui::TableColumn& column : c.table.columns) look(where + " column", column.label);
        for (const auto& row : c.table.rows)
          for (const ui::Value& cell : row) lookValue(where + " cell", cell);
        for (const std::string& label : c.table.rowLabels) look(where + " row", label);
        for (const ui::GraphAxis* axis : {&c.graph.xAxis, &c.graph.yAxis}) {
          look(where + " axis", axis->name);
          for (const ui::GraphAxisItem& item : axis->items) look(where + " axis item", item.label);
        }
        for (const ui::GraphPlot& plot : c.graph.plots) look(where + " plot", plot.text);
        for (const ui::GraphAnnotation& a : c.graph.annotations) look(where + " annotation", a.caption);
      }
    }
    for (int b : ui::menuBarHandles()) {
      const ui::MenuBar* bar = ui::findMenuBar(b);
      if (!bar) continue;
      for (const ui::MenuNode& n : bar->nodes)
        if (n.visible) look("menu " + bar->constant + " " + n.constant, n.label);
    }
  }

  std::set<std::string> found;
};

TEST_F(EnglishTexts, EveryPanelMenuAndPopupTextIsEnglish) {
  writeLanguageFile("[DEFINES]\nLanguage = 1\n");
  sim::Stand stand = carrierWith({2});
  stand.resources[0].name = "Crate 1";
  Globals* g = init(installWithCarrier(std::move(stand)));
  ASSERT_NE(g, nullptr);
  op.onAnswer([&](const ui::PopupRequest& r, const ui::PopupReply&) {
    look("popup title", r.title);
    look("popup", r.text);
    for (const std::string& b : r.buttons) look("popup button", b);
    look("file dialog", r.file.title);
  });
  ASSERT_EQ(kivoStartPanel(g), 0);
  ASSERT_EQ(g->language, 1);

  // Every function window, and the floating windows.
  for (int item = gp_uir::MFUNC_1_FFT; item <= gp_uir::MFUNC_1_LOG; ++item)
    MFUNCallback(g->mfuncMenuBar, item, g, 0);
  for (int panel : {g->msrParamPanel, g->impSearchPanel, g->impExtraPanel, g->graphs[0].hstPanel,
                    g->graphs[0].pcrsPanel, g->graphs[1].pcrsPanel, g->graphs[2].pcrsPanel})
    if (panel > 0) ui::displayPanel(panel);
  walk();
  // The generator in each of its modes, each with its sub-panel.
  const ToolItem& mode = g->tbGnr[3];
  for (int m = 1; m <= 3; ++m) {
    ui::setCtrlVal(mode.valuePanel, mode.valueCtrl, m);
    MGnrCallback(mode.valuePanel, mode.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
    walk();
  }

  // The popups of the menus: the checks without a module session, the
  // help with a viewer that cannot start, files that cannot be written or
  // read, the language and the exit.
  const ViSession session = g->devices[0].session;
  g->devices[0].session = 0;
  op.expectMessage("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_SUBMENU_2_SELF));
  op.expectNo("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_SUBMENU_2_OK1));
  g->devices[0].session = session;
  ::setenv("KIVO_VIEWER", (dir / "no viewer").c_str(), 1);
  op.expectMessage("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_HLP_HLP));
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_HLP_VRS));
  op.expectFile("", dir / "missing.cfg");
  op.expectMessage("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_FILE_OPEN));
  op.expectFile("", dir / "plain.txt");
  op.expectMessage("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_FILE_SAVE));
  std::ofstream(dir / "empty.wfm").flush();
  const int add = g->graphs[0].toolbar[3].menuHandle;
  op.expectFile("", dir / "empty.wfm");
  op.expectMessage("");
  EXPECT_TRUE(op.pickMenu(add, ui::menuItemId(add, "MADD_CH_FL")));
  // A signal file of another time base: the question before it is read;
  // then its signal on the spectrum graph, whose spectrum notes its
  // maximum.
  {
    constexpr std::int32_t kN = 8192;
    constexpr double kStep = 12.8e-9;  // a period of the module's table
    std::string bytes;
    const auto put = [&bytes](const auto& v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(std::int32_t(1)), put(kN), put(kStep), put(std::int32_t(8));
    put(1.0), put(1.0), put(0.0), put(std::int32_t(0x00FF00));
    for (std::int32_t i = 0; i < kN; ++i) put(0.5 * std::sin(2 * M_PI * 200e3 * i * kStep));
    std::ofstream(dir / "other.wfm", std::ios::binary) << bytes;
  }
  op.expectFile("", dir / "other.wfm");
  op.expectYes("");
  EXPECT_TRUE(op.pickMenu(add, ui::menuItemId(add, "MADD_CH_FL")));
  ASSERT_EQ(g->graphs[0].slotCount, 1) << "the file's signal is on the time graph";
  const int addToSpectrum = g->graphs[1].toolbar[3].menuHandle;
  EXPECT_TRUE(op.pickMenu(addToSpectrum, gp_uir::MADD1_CH_ALL));
  ASSERT_GT(g->graphs[1].slotCount, 0);
  BuildFFT(g, nullptr);
  const ui::Graph* spectrum = ui::graphOf(g->graphs[1].gpPanel, gp_uir::GP_GRAPH);
  ASSERT_NE(spectrum, nullptr);
  EXPECT_FALSE(spectrum->annotations.empty()) << "the maximum's note";
  walk();

  op.expectMessage("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_SUBMENU_4_RUS));
  op.expectNo("");
  EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_FILE_CLOSE));
  EXPECT_EQ(op.pendingPopups(), 0u);
  walk();

  std::string all;
  for (const std::string& f : found) all += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " Russian texts:\n" << all;
}

}  // namespace
