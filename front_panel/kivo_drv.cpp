#include "kivo_drv.h"

#include "data/dialogs.h"
#include "data/progress.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/ui.h"

ViStatus drvReport(Globals* g, const char* name, ViSession session, ViStatus status) {
  if (!IsInstance(g)) return status;
  g->drvStatus = status;
  if (status != VI_SUCCESS && status != -1) {
    MessageforOperatorOK(g, "%s: %s", name, DriverText(session, status).c_str());
  }
  if (status < 0) {
    // The run ends: continuous mode off, shown off by the control panel's
    // switch and the trigger toolbar's toggle (once the windows exist), and
    // the run state cleared.
    g->config.cycleMode = 0;
    g->tbTrigger[TRG_CYCLE].value = 0;
    if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, gp_uir::ARM_AUTO, 0);
    if (const ToolItem& cycle = g->tbTrigger[TRG_CYCLE]; cycle.toolbar != 0)
      toolbar::setItemVal(cycle.toolbar, cycle.position, 0);
    procRequestStop(g, false);
    ui::processSystemEvents();
  }
  return status;
}

void oscClose(Globals* g) {
  if (!IsInstance(g)) return;
  for (int i = 0; i < g->devCount && i < 5; ++i) {
    DeviceEntry& d = g->devices[i];
    if (d.session != 0) {
      kivodrv_close(d.session);
      d.session = 0;
    }
  }
}
