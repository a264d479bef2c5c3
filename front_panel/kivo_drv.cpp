#include "kivo_drv.h"

#include "data/dialogs.h"
#include "ui/ui.h"

ViStatus drvReport(Globals* g, const char* name, ViSession session, ViStatus status) {
  if (!IsInstance(g)) return status;
  g->drvStatus = status;
  if (status != VI_SUCCESS && status != -1) {
    ViChar text[KIVODRV_TEXT_SIZE] = {};
    kivodrv_error_message(session, status, text);
    text[KIVODRV_TEXT_SIZE - 1] = '\0';
    MessageforOperatorOK(g, "%s: %s", name, text);
  }
  if (status < 0) {
    // The run ends: continuous mode off, the run state cleared, and the
    // controls that show them follow once the windows exist.
    g->config.cycleMode = 0;
    g->runBusy = 0;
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
