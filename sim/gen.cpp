// Driver of a plain outside instrument. GEN_OMIT_<OPERATION> leaves an
// operation out of the library, for the variants that lack one.
#include "sim/gen.h"

#include "sim/driver_session.h"

using sim::CallScope;
using sim::SessionKind;

namespace {

[[maybe_unused]] constexpr const char* kDriverRevision = "gen 1.0";

// True only for a session the stand knows that was opened as Plain, so module or carrier sessions
// are refused with VI_ERROR_INV_OBJECT.
[[maybe_unused]] bool plainSession(sim::Stand& st, ViSession s) {
  const sim::SessionInfo* info = st.session(s);
  return info && info->kind == SessionKind::Plain;
}

}  // namespace

extern "C" {

#ifndef GEN_OMIT_INIT
ViStatus gen_init(ViConstRsrc resource, ViBoolean idQuery, ViBoolean reset,
                  ViPSession session) {
  CallScope call("gen_init", VI_NULL,
                 sim::args(sim::quoted(resource), idQuery, reset, session));
  // idQuery selects the identity check; reset is only logged and changes nothing here.
  return sim::initSession(
      call, SessionKind::Plain, resource,
      idQuery ? sim::InitCheck::Identity : sim::InitCheck::None, session);
}
#endif

#ifndef GEN_OMIT_CLOSE
ViStatus gen_close(ViSession session) {
  CallScope call("gen_close", session, "");
  return sim::closeSession(call, SessionKind::Plain, session);
}
#endif

#ifndef GEN_OMIT_RESET
ViStatus gen_reset(ViSession session) {
  CallScope call("gen_reset", session, "");
  if (!plainSession(call.stand(), session))
    return call.finish(VI_ERROR_INV_OBJECT);
  // Beyond the checks, gen_reset does nothing: a valid Plain session without an injected fault
  // always succeeds.
  if (call.injected()) return call.finish(call.injected());
  return call.finish(VI_SUCCESS);
}
#endif

#ifndef GEN_OMIT_REVISION_QUERY
ViStatus gen_revision_query(ViSession session, ViChar driverRevision[],
                            ViChar instrumentRevision[]) {
  CallScope call("gen_revision_query", session,
                 sim::args(driverRevision, instrumentRevision));
  if (!driverRevision) return call.finish(VI_ERROR_PARAMETER2);
  if (!instrumentRevision) return call.finish(VI_ERROR_PARAMETER3);
  // The driver revision is written before the session is checked, so the caller gets it even when
  // the call then fails with an invalid session or an injected fault.
  sim::putText(driverRevision, sim::kDriverTextSize, kDriverRevision);
  sim::Stand& st = call.stand();
  if (session != VI_NULL && !plainSession(st, session))
    return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  // VI_NULL asks only for the driver revision, and instrumentRevision is left untouched.
  if (session == VI_NULL) return call.finish(VI_SUCCESS);
  // The session is known to be Plain here, so session() is non-null and its resource indexes the
  // stand's resources.
  const int resource = st.session(session)->resource;
  sim::putText(instrumentRevision, sim::kDriverTextSize,
               st.resources[std::size_t(resource)].revision);
  return call.finish(VI_SUCCESS);
}
#endif

}  // extern "C"
