// The front panel's road to the module driver: every call on a module
// session goes through drvCall, which keeps the status in the instance,
// shows any status other than 0 and -1 as "<function>: <driver text>", and
// on a negative one ends continuous mode and the running acquisition.
// Calls on a session of 1 or less (a closed session) are skipped and
// answer 0.
#pragma once

#include <utility>

#include "data/globals.h"
#include "drivers/kivodrv.h"

// Keeps and reports the status of the driver function name called on
// session; returns the status.
ViStatus drvReport(Globals* g, const char* name, ViSession session, ViStatus status);

template <typename Call>
ViStatus drvCall(Globals* g, const char* name, ViSession session, Call&& call) {
  if (session <= 1) return VI_SUCCESS;
  return drvReport(g, name, session, std::forward<Call>(call)());
}

// drvCall of a driver function whose first argument is the session:
// KIVO_DRV(g, session, kivodrv_reset) or KIVO_DRV(g, session, kivodrv_configMode, 1).
#define KIVO_DRV(g, session, fn, ...) \
  drvCall((g), #fn, (session), [&] { return fn((session) __VA_OPT__(, ) __VA_ARGS__); })

// Closes every open module session of the device table (status ignored).
void oscClose(Globals* g);
