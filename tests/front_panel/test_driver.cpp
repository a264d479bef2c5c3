// The front panel's road to the module driver: the status of every call is
// kept, shown unless it is 0 or -1, and a negative one ends the run; a
// closed session is not called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/drv_status.h"
#include "kivo_drv.h"
#include "panel_fixture.h"
#include "sim/status_text.h"

namespace {

// Drives calls through KIVO_DRV against the simulated stand. The tests check the status it returns
// and stores in g->drvStatus, the popup it raises, and whether it clears the run flags cycleMode
// and runBusy. The stand's log shows whether the call reached the driver and with what argument.
class Driver : public PanelTest {};

TEST_F(Driver, AStatusIsKeptShownAndEndsTheRunAsItsSignSays) {
  Globals* g = instance();
  ASSERT_TRUE(IsInstance(g));
  const ViSession s = g->devices[0].session;
  std::vector<ui::PopupRequest> asked;
  op.onAnswer([&](const ui::PopupRequest& r, const ui::PopupReply&) { asked.push_back(r); });
  const struct {
    const char* what;
    ViInt16 mode;
    ViStatus injected;  // 0: none
    ViStatus status;
    bool shown, runEnds;
  } cases[] = {
      {"success", 2, 0, VI_SUCCESS, false, false},
      {"a warning", 2, DRV_WARN_TRANSFER_ABORT, DRV_WARN_TRANSFER_ABORT, true, false},
      {"an error", 7, 0, VI_ERROR_PARAMETER2, true, true},  // a mode the driver refuses
      {"-1", 2, -1, -1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Stand& st = sim::stand();
    st.faults.clear();
    st.clearLog();
    // An injected fault overrides the driver's answer. Without one, mode 7 is refused by the
    // driver itself with VI_ERROR_PARAMETER2.
    if (c.injected) st.failOn("kivodrv_configMode", 1, c.injected);
    g->config.cycleMode = 1;
    // Both flags are set to 1 before each call, so a 0 afterwards can only come from the call.
    g->runBusy = 1;
    asked.clear();
    // value_or("") keeps this valid for statuses that have no text, such as success and -1.
    const std::string shown = "kivodrv_configMode: " + sim::statusText(c.status).value_or("");
    if (c.shown) op.expectMessage(shown, "КИВО");
    EXPECT_EQ(KIVO_DRV(g, s, kivodrv_configMode, c.mode), c.status);
    EXPECT_EQ(g->drvStatus, c.status);
    ASSERT_EQ(st.log("kivodrv_configMode").size(), 1u);
    // The call is logged with its mode even when the driver refuses it.
    EXPECT_EQ(st.log("kivodrv_configMode")[0].args, std::to_string(c.mode));
    if (c.shown) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].text, shown);
    } else {
      EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(g->config.cycleMode, c.runEnds ? 0 : 1);
    EXPECT_EQ(g->runBusy, c.runEnds ? 0 : 1);
  }
}

TEST_F(Driver, ASessionOfOneOrLessIsNotCalled) {
  Globals* g = instance();
  ASSERT_TRUE(IsInstance(g));
  // A preset status and busy flag show whether a skipped call touches them.
  g->drvStatus = VI_ERROR_TMO;
  g->runBusy = 1;
  sim::stand().clearLog();
  for (ViSession s : {ViSession(0), ViSession(1)}) {
    EXPECT_EQ(KIVO_DRV(g, s, kivodrv_configMode, 7), VI_SUCCESS) << s;
    EXPECT_EQ(KIVO_DRV(g, s, kivodrv_reset), VI_SUCCESS) << s;
  }
  // Neither session 0 nor session 1 reaches the stand, yet each call still returns VI_SUCCESS.
  EXPECT_TRUE(sim::stand().log().empty());
  EXPECT_EQ(g->drvStatus, VI_ERROR_TMO) << "the last real status stays";
  EXPECT_EQ(g->runBusy, 1);
}

}  // namespace
