// What the exports' module offers the rest of the front panel and its
// tests.
#pragma once

#include "data/globals.h"

// The wait panel of the checks started from the utilities menu, shared by
// the instances of the process.
extern int waitPanel;

// The final teardown of an instance: its temporary directory, the host's
// panel shown again, the windows and the record freed. -1 when g is not an
// instance.
int oscFree(Globals* g);
// The first display's start of the panel, before its event loop: language,
// folders, windows, axes, calibration image.  0 when the panel stands; -1
// when its windows could not be built (the instance is then freed).
int kivoStartPanel(Globals* g);
