// The utilities menu, the generator window and the temperature window.
#include <gtest/gtest.h>

#include <string>

#include "gp/timebase.h"
#include "gp_uir.h"
#include "graph_work_fixture.h"
#include "kivo_util.h"
#include "sim/stand.h"
#include "ui/ui.h"

namespace {

// Drives the generator and temperature windows by calling their callbacks with EVENT_COMMIT on the
// panels and controls kept in g's toolbar items, as the controls themselves would on commit.
class Utilities : public GraphWorkTest {
 protected:
  // v starts at -1, so a read that leaves it unset shows up as -1 in the assertions.
  double ctrl(int panel, int c) {
    double v = -1;
    ui::getCtrlVal(panel, c, v);
    return v;
  }
  // The mode ring's value is set first, then committed through MGnrCallback, so the callback sees
  // the new mode.
  void chooseMode(int mode) {
    ToolItem& it = g->tbGnr[3];
    ui::setCtrlVal(it.valuePanel, it.valueCtrl, mode);
    MGnrCallback(it.valuePanel, it.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  }
  // Commits the generator's set item; each such commit in a mode other than 0 adds one
  // kivodrv_setGenerator call to the stand's log.
  void set() { CGnrCallback(g->tbGnr[2].toolbar, g->tbGnr[2].position, ui::EVENT_COMMIT, g, 0, 0); }
  // Same order as module.temperatures, so kTemps[i] is compared with temperatures[i].
  static constexpr int kTemps[6] = {gp_uir::TMP_RING1_1, gp_uir::TMP_RING1_2, gp_uir::TMP_RING2_1,
                                    gp_uir::TMP_RING2_2, gp_uir::TMP_RING3_1, gp_uir::TMP_RING3_2};
};

TEST_F(Utilities, TemperaturesShowTheModulesSixValuesAndAFailedPollKeepsThem) {
  const sim::Module module;
  CollbakTemper(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY, ui::EVENT_COMMIT, g, 0, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ctrl(g->tmpPanel, kTemps[i]), module.temperatures[i]) << i;
  // From here every kivodrv_tmp_Q call fails with a timeout; the expected message is registered
  // before the second poll raises it.
  sim::stand().failAlways("kivodrv_tmp_Q", VI_ERROR_TMO);
  op.expectMessage("kivodrv_tmp_Q: ");
  CollbakTemper(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY, ui::EVENT_COMMIT, g, 0, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ctrl(g->tmpPanel, kTemps[i]), module.temperatures[i]) << i;
  // Two calls show that the failed poll reached the driver and left the six controls as they were.
  EXPECT_EQ(sim::stand().calls("kivodrv_tmp_Q"), 2u);
}

TEST_F(Utilities, GeneratorSendsEachModesValuesCountAndPeriod) {
  struct Case {
    int mode;
    std::string args;  // what the call log shows after the session
  };
  // The rings of the modes and the connections, each with its four entries.
  for (int row : {3, 4}) {
    ASSERT_GT(g->tbGnr[row].valuePanel, 0);
    int n = 0;
    ui::getNumListItems(g->tbGnr[row].valuePanel, g->tbGnr[row].valueCtrl, n);
    EXPECT_EQ(n, 4) << row;
  }
  chooseMode(1);
  ASSERT_GT(gnrSubPanel(1), 0);
  ui::setCtrlVal(gnrSubPanel(1), gp_uir::GNR_GNPT_U0, 0.5);
  set();
  chooseMode(2);
  EXPECT_EQ(gnrSubPanel(1), 0) << "the other mode's sub-panel is discarded";
  const int gipf = gnrSubPanel(2);
  ASSERT_GT(gipf, 0);
  ui::setCtrlVal(gipf, gp_uir::GNR_GIPF_U0, 0.25);
  ui::setCtrlVal(gipf, gp_uir::GNR_GIPF_UP, 1.0);
  ui::setCtrlVal(gipf, gp_uir::GNR_GIPF_UN, -1.0);
  ui::setCtrlVal(gipf, gp_uir::GNR_GIPF_F, 1e-6);
  // Committing the mode already shown keeps the sub-panel and the values typed into it.
  chooseMode(2);
  EXPECT_EQ(gnrSubPanel(2), gipf) << "choosing the shown mode again keeps its sub-panel";
  EXPECT_EQ(ctrl(gipf, gp_uir::GNR_GIPF_UP), 1.0);
  set();
  chooseMode(3);
  ui::setCtrlVal(gnrSubPanel(3), gp_uir::GNR_GLN_S, 0.1);
  set();
  const auto calls = sim::stand().log("kivodrv_setGenerator");
  ASSERT_EQ(calls.size(), 3u);
  // The checks look for pieces of each logged argument text, so the order of the three sessions
  // matters but the other arguments may change.
  EXPECT_NE(calls[0].args.find("0, 1, 0, 1"), std::string::npos) << calls[0].args;
  EXPECT_NE(calls[0].args.find("8e-08"), std::string::npos) << calls[0].args;
  EXPECT_NE(calls[1].args.find("0, 2, 0, 3"), std::string::npos) << calls[1].args;
  EXPECT_NE(calls[2].args.find("0, 3, 0, 1"), std::string::npos) << calls[2].args;

  // Cleared so that the reset below is the only thing that can set it back to 1.
  g->settingsDirty = 0;
  chooseMode(0);
  EXPECT_EQ(sim::stand().calls("kivodrv_offGenerator"), 1u);
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(gnrSubPanel(m), 0);
  set();
  EXPECT_EQ(sim::stand().calls("kivodrv_setGenerator"), 3u) << "mode 0 sends nothing";
  RstGnrCallback(g->tbGnr[5].toolbar, g->tbGnr[5].position, ui::EVENT_COMMIT, g, 0, 0);
  EXPECT_EQ(g->settingsDirty, 1) << "reset marks the settings changed even when off";
}

TEST_F(Utilities, FilterAndInterpolationOnlyAtTheFastestPeriodWithoutTestMode) {
  struct Case {
    double dt;
    int testMode;
    int dimmed;
  };
  for (const Case& c : {Case{4e-10, 0, 0}, Case{4e-10, 1, 1}, Case{8e-10, 0, 1}, Case{6.4e-9, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.dt << " test " << c.testMode);
    g->config.axes[GRAPH_TIME].dt = c.dt;
    // Stored inverted because the MENU_INSTR_TEST callback flips it; for example, Case{4e-10, 0,
    // 0} starts with 1 and ends with 0.
    g->config.testMode = c.testMode ? 0 : 1;
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_TEST, ui::ATTR_CHECKED, g->config.testMode);
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_FLTR, ui::ATTR_CHECKED, 1);
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_ITP, ui::ATTR_CHECKED, 1);
    // Both flags are raised before each case so that a cleared flag can only come from the
    // callback.
    g->config.filterOn = g->config.interpOn = 1;
    MInstrCallback(g->mainMenuBar, gp_uir::MENU_INSTR_TEST, nullptr, 0);
    EXPECT_EQ(g->config.testMode, c.testMode);
    for (int item : {gp_uir::MENU_INSTR_FLTR, gp_uir::MENU_INSTR_ITP}) {
      int dimmed = -1;
      ui::getMenuBarAttribute(g->mainMenuBar, item, ui::ATTR_DIMMED, dimmed);
      EXPECT_EQ(dimmed, c.dimmed) << item;
    }
    // At 4e-10 without test mode the items stay enabled and the flags stay 1; a slower period or
    // test mode dims both items and clears both flags.
    EXPECT_EQ(g->config.filterOn, c.dimmed ? 0 : 1);
    EXPECT_EQ(g->config.interpOn, c.dimmed ? 0 : 1);
  }
  // Returns to the fastest period with test mode on, so the callback turns test mode off and the
  // filter item is usable.
  g->config.axes[GRAPH_TIME].dt = 4e-10;
  g->config.testMode = 1;
  MInstrCallback(g->mainMenuBar, gp_uir::MENU_INSTR_TEST, nullptr, 0);
  ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_FLTR, ui::ATTR_CHECKED, 0);
  // With the filter item unchecked, its callback still leaves filterOn at 1.
  MInstrCallback(g->mainMenuBar, gp_uir::MENU_INSTR_FLTR, nullptr, 0);
  EXPECT_EQ(g->config.filterOn, 1);
}

}  // namespace
