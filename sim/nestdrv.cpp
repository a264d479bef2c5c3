// Carrier driver: carrier sessions, the positions' module types, and the
// module-side operations that go through the carrier.
#include "drivers/nestdrv.h"

#include "sim/driver_session.h"
#include "sim/physics.h"

using sim::CallScope;
using sim::SessionKind;

namespace {

constexpr const char* kDriverRevision = "nestdrv 1.0";

// The module of a connected module session, or the status that says why
// there is none.
ViStatus connectedModule(sim::Stand& st, const sim::SessionInfo& info,
                         const sim::Module*& module) {
  // module is cleared first, so callers never keep a stale pointer on failure.
  module = nullptr;
  // Position 0 marks a module session that is not connected to any carrier position.
  if (info.position == 0) return DRV_ERROR_NOT_CONNECTED;
  module = st.module(info);
  return module ? VI_SUCCESS : DRV_ERROR_NO_MODULE;
}

// Returns null for both unknown sessions and carrier sessions, so module-side calls answer
// VI_ERROR_INV_OBJECT in either case.
sim::SessionInfo* moduleSession(sim::Stand& st, ViSession s) {
  sim::SessionInfo* info = st.session(s);
  return info && info->kind == SessionKind::Module ? info : nullptr;
}

}  // namespace

extern "C" {

ViStatus nestdrv_init(ViConstRsrc resource, ViBoolean idQuery, ViBoolean reset,
                      ViPSession carrierSession) {
  // The call is logged against VI_NULL because no session exists until initSession succeeds.
  CallScope call("nestdrv_init", VI_NULL,
                 sim::args(sim::quoted(resource), idQuery, reset,
                           carrierSession));
  return sim::initSession(call, SessionKind::Carrier, resource,
                          sim::InitCheck::Carrier, carrierSession);
}

ViStatus nestdrv_close(ViSession carrierSession) {
  CallScope call("nestdrv_close", carrierSession, "");
  return sim::closeSession(call, SessionKind::Carrier, carrierSession);
}

ViStatus nestdrv_m_type_q(ViSession carrierSession, ViInt16 position,
                          ViPInt16 presence, ViPInt16 type) {
  CallScope call("nestdrv_m_type_q", carrierSession,
                 sim::args(position, presence, type));
  // Outputs are zeroed before the checks, so on failure or at an empty position the caller sees
  // presence 0 and type 0.
  if (presence) *presence = 0;
  if (type) *type = 0;
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(carrierSession);
  if (!info || info->kind != SessionKind::Carrier)
    return call.finish(VI_ERROR_INV_OBJECT);
  // Positions run from 1 to kPositionCount, and 0 or any value past the count is refused as the
  // second argument.
  if (position < 1 || position > sim::kPositionCount)
    return call.finish(VI_ERROR_PARAMETER2);
  if (!presence) return call.finish(VI_ERROR_PARAMETER3);
  if (!type) return call.finish(VI_ERROR_PARAMETER4);
  if (call.injected()) return call.finish(call.injected());
  // The session's resource index selects the stand resource whose position table is read.
  const sim::Position& p =
      st.resources[std::size_t(info->resource)].position(position);
  // An empty position still succeeds, leaving presence and type at 0.
  if (p.present) {
    *presence = 1;
    *type = static_cast<ViInt16>(p.type);
  }
  return call.finish(VI_SUCCESS);
}

ViStatus nestdrv_revision_query(ViSession carrierSession,
                                ViChar driverRevision[],
                                ViChar instrumentRevision[]) {
  CallScope call("nestdrv_revision_query", carrierSession,
                 sim::args(driverRevision, instrumentRevision));
  if (!driverRevision) return call.finish(VI_ERROR_PARAMETER2);
  if (!instrumentRevision) return call.finish(VI_ERROR_PARAMETER3);
  // The driver revision is written before the session is checked, so a call that then fails still
  // returns the driver text.
  sim::putText(driverRevision, sim::kDriverTextSize, kDriverRevision);
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(carrierSession);
  // VI_NULL is accepted as the session and yields only the driver revision, leaving
  // instrumentRevision untouched.
  if (carrierSession != VI_NULL &&
      (!info || info->kind != SessionKind::Carrier))
    return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  if (carrierSession == VI_NULL) return call.finish(VI_SUCCESS);
  // The instrument revision comes from the carrier's resource and is limited to kDriverTextSize by
  // putText.
  sim::putText(instrumentRevision, sim::kDriverTextSize,
               st.resources[std::size_t(info->resource)].revision);
  return call.finish(VI_SUCCESS);
}

ViStatus nestdrv_m_in16(ViSession moduleSession, ViUInt16 reg,
                        ViPUInt16 value) {
  CallScope call("nestdrv_m_in16", moduleSession, sim::args(reg, value));
  // value starts at 0, so a register the module does not list reads 0 unless comparator bits are
  // added to it.
  if (value) *value = 0;
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = ::moduleSession(st, moduleSession);
  if (!info) return call.finish(VI_ERROR_INV_OBJECT);
  if (!value) return call.finish(VI_ERROR_PARAMETER3);
  if (call.injected()) return call.finish(call.injected());
  const sim::Module* m = nullptr;
  if (const ViStatus s = connectedModule(st, *info, m); s < 0)
    return call.finish(s);
  // Register contents come from the module's stand-given register map, keyed by register number.
  const auto it = m->registers.find(reg);
  if (it != m->registers.end()) *value = it->second;
  // Register 10 adds the flags of the trigger comparators of the source
  // that kivodrv_configEvents chose to the bits the stand gives (so a stand
  // can hold a flag set).
  if (reg == sim::kComparatorRegister)
    *value |= sim::comparatorBits(
        st.measuring(info->resource, info->position), *m);
  return call.finish(VI_SUCCESS);
}

ViStatus nestdrv_m_get_attribute(ViSession moduleSession, ViAttr attribute,
                                 void* value) {
  CallScope call("nestdrv_m_get_attribute", moduleSession,
                 sim::args(attribute, value));
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = ::moduleSession(st, moduleSession);
  if (!info) return call.finish(VI_ERROR_INV_OBJECT);
  if (!value) return call.finish(VI_ERROR_PARAMETER3);
  // Only the carrier-name attribute is supported, and an unsupported attribute leaves the buffer
  // untouched.
  if (attribute != NESTDRV_ATTR_CARRIER_NAME)
    return call.finish(VI_ERROR_NSUP_ATTR);
  ViChar* text = static_cast<ViChar*>(value);
  // The buffer is emptied before the injected fault and connection checks, so any later failure
  // returns an empty string.
  text[0] = '\0';
  if (call.injected()) return call.finish(call.injected());
  const sim::Module* m = nullptr;
  if (const ViStatus s = connectedModule(st, *info, m); s < 0)
    return call.finish(s);
  const sim::Resource& r = st.resources[std::size_t(info->resource)];
  // An empty resource name falls back to the resource's descriptor, and the text is limited to
  // kDriverTextSize by putText.
  sim::putText(text, sim::kDriverTextSize,
               r.name.empty() ? r.descriptor : r.name);
  return call.finish(VI_SUCCESS);
}

}  // extern "C"
