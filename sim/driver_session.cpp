/*
 * Opens and closes driver sessions for the simulated drivers, and each path ends in call.finish
 * with its status. initSession checks the outputs and the resource, then injected faults, then the
 * stand's resource checks, and it opens a session only once all of these pass.
 */
#include "sim/driver_session.h"

#include "drivers/drv_status.h"

namespace sim {

ViStatus initSession(CallScope& call, SessionKind kind, ViConstRsrc resource,
                     InitCheck check, ViPSession out) {
  if (!out) return call.finish(VI_ERROR_PARAMETER4);
  *out = VI_NULL;
  if (!resource) return call.finish(VI_ERROR_PARAMETER1);
  if (call.injected()) return call.finish(call.injected());

  Stand& st = call.stand();
  int index = -1;
  // resolve reports a failure as a negative status and otherwise sets index, which picks the
  // resource below.
  if (const ViStatus s = st.resolve(resource, index); s < 0)
    return call.finish(s);
  const Resource& r = st.resources[std::size_t(index)];
  if (check == InitCheck::Carrier && !r.carrier)
    return call.finish(DRV_ERROR_NOT_CARRIER);
  if (check == InitCheck::Identity && !r.identity)
    return call.finish(VI_ERROR_FAIL_ID_QUERY);

  *out = st.open(kind, index);
  call.setSession(*out);
  return call.finish(VI_SUCCESS);
}

ViStatus closeSession(CallScope& call, SessionKind kind, ViSession s) {
  const SessionInfo* info = call.stand().session(s);
  if (!info || info->kind != kind) return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  call.stand().close(s);
  return call.finish(VI_SUCCESS);
}

}  // namespace sim
