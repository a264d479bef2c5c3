// The session handling that the simulated drivers share: opening a driver
// session as an instrument driver's init does, and closing one.
//
// Order of checks in every driver function: the caller's arguments (null
// outputs, sessions of the wrong kind) first, then an injected fault, then
// what depends on the stand (is the resource there, does the position hold
// a module).
#pragma once

#include "sim/call.h"
#include "sim/export.h"

namespace sim {

enum class InitCheck {
  None,      // any resource that can be opened
  Carrier,   // only a carrier (DRV_ERROR_NOT_CARRIER otherwise)
  Identity,  // one that answers the identity query (VI_ERROR_FAIL_ID_QUERY)
};

// *out (VI_ERROR_PARAMETER4 when null) gets a new session of `kind` on the
// resource, or VI_NULL when the init fails; a failed init opens nothing.
SIM_API ViStatus initSession(CallScope& call, SessionKind kind,
                             ViConstRsrc resource, InitCheck check,
                             ViPSession out);
// Closes a session of `kind`; VI_ERROR_INV_OBJECT for any other value.
SIM_API ViStatus closeSession(CallScope& call, SessionKind kind, ViSession s);

}  // namespace sim
