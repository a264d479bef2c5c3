// Module driver: opening, binding to a carrier position, closing, reset,
// revisions and status texts.
#include "drivers/kivodrv.h"

#include <cstdio>

#include "sim/driver_session.h"
#include "sim/status_text.h"

using sim::CallScope;
using sim::SessionKind;

namespace {

constexpr const char* kDriverRevision = "kivodrv 1.0";

// Binds a module session to a carrier position, checking in order: the carrier session's kind,
// that it shares the module's resource, that the position lies in 1..kPositionCount, and that a
// Kivo-type module sits there. Carrier and position are stored only on success, so a failed bind
// leaves the session's binding as it was.
ViStatus bind(sim::Stand& st, sim::SessionInfo& module, ViSession carrier,
              ViInt16 position) {
  const sim::SessionInfo* c = st.session(carrier);
  if (!c || c->kind != SessionKind::Carrier) return DRV_ERROR_NO_CARRIER;
  if (c->resource != module.resource) return DRV_ERROR_CARRIER_MISMATCH;
  if (position < 1 || position > sim::kPositionCount) return VI_ERROR_PARAMETER3;
  const sim::Position& p =
      st.resources[std::size_t(module.resource)].position(position);
  if (!p.present || p.type != sim::kKivoType) return DRV_ERROR_NO_MODULE;
  module.carrier = carrier;
  module.position = position;
  return VI_SUCCESS;
}

}  // namespace

extern "C" {

ViStatus kivodrv_init(ViConstRsrc carrierResource, ViBoolean idQuery,
                      ViBoolean reset, ViPSession session) {
  CallScope call("kivodrv_init", VI_NULL,
                 sim::args(sim::quoted(carrierResource), idQuery, reset,
                           session));
  // The module session opens on a resource that must be a carrier. Reset and the revision query
  // report DRV_ERROR_NOT_CONNECTED while its position is 0, and only kivodrv_connect sets a
  // position.
  return sim::initSession(call, SessionKind::Module, carrierResource,
                          sim::InitCheck::Carrier, session);
}

ViStatus kivodrv_connect(ViSession session, ViSession carrierSession,
                         ViInt16 position, ViBoolean idQuery,
                         ViBoolean reset) {
  CallScope call("kivodrv_connect", session,
                 sim::args(carrierSession, position, idQuery, reset));
  sim::Stand& st = call.stand();
  sim::SessionInfo* info = st.session(session);
  if (!info || info->kind != SessionKind::Module)
    return call.finish(VI_ERROR_INV_OBJECT);
  // A negative injected fault takes the bind's place, so it closes the session just as a failed
  // bind does.
  const ViStatus status = call.injected()
                              ? call.injected()
                              : bind(st, *info, carrierSession, position);
  // A session that could not be bound is of no use to anyone: close it
  // here, so that a caller that only forgets the number leaks nothing.
  if (status < 0) st.close(session);
  return call.finish(status);
}

ViStatus kivodrv_close(ViSession session) {
  CallScope call("kivodrv_close", session, "");
  return sim::closeSession(call, SessionKind::Module, session);
}

ViStatus kivodrv_reset(ViSession session) {
  CallScope call("kivodrv_reset", session, "");
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(session);
  if (!info || info->kind != SessionKind::Module)
    return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  // Position 0 means no connect has succeeded. A bound position can still lose its module on the
  // stand, and st.module then returns null.
  if (info->position == 0) return call.finish(DRV_ERROR_NOT_CONNECTED);
  if (!st.module(*info)) return call.finish(DRV_ERROR_NO_MODULE);
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_revision_query(ViSession session, ViChar driverRevision[],
                                ViChar instrumentRevision[]) {
  CallScope call("kivodrv_revision_query", session,
                 sim::args(driverRevision, instrumentRevision));
  if (!driverRevision) return call.finish(VI_ERROR_PARAMETER2);
  if (!instrumentRevision) return call.finish(VI_ERROR_PARAMETER3);
  // This is written before any session check, so even a failing call returns the driver revision.
  sim::putText(driverRevision, KIVODRV_TEXT_SIZE, kDriverRevision);
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(session);
  // VI_NULL is allowed: it skips the session check and returns after writing only the driver
  // revision.
  if (session != VI_NULL && (!info || info->kind != SessionKind::Module))
    return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  if (session == VI_NULL) return call.finish(VI_SUCCESS);
  if (info->position == 0) return call.finish(DRV_ERROR_NOT_CONNECTED);
  const sim::Module* m = st.module(*info);
  if (!m) return call.finish(DRV_ERROR_NO_MODULE);
  sim::putText(instrumentRevision, KIVODRV_TEXT_SIZE, m->revision);
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_error_message(ViSession session, ViStatus status,
                               ViChar message[]) {
  CallScope call("kivodrv_error_message", session, sim::args(status, message));
  if (!message) return call.finish(VI_ERROR_PARAMETER3);
  // Cleared first, so a failing call still leaves an empty string.
  message[0] = '\0';
  if (call.injected()) return call.finish(call.injected());
  // Known codes get their text. Any other status gets a generic text with the code as eight hex
  // digits and the warning VI_WARN_UNKNOWN_STATUS; for example, -1 prints as FFFFFFFF through the
  // unsigned cast.
  if (const auto text = sim::statusText(status)) {
    sim::putText(message, KIVODRV_TEXT_SIZE, *text);
    return call.finish(VI_SUCCESS);
  }
  // If the text plus digits does not fit in 64 bytes, snprintf cuts it off rather than overrun the
  // buffer.
  char text[64];
  std::snprintf(text, sizeof text, "Неизвестный код состояния 0x%08X",
                static_cast<unsigned>(status));
  sim::putText(message, KIVODRV_TEXT_SIZE, text);
  return call.finish(VI_WARN_UNKNOWN_STATUS);
}

}  // extern "C"
