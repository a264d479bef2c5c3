// Module driver: the driver's image of the calibration block and its
// transfers to and from the module's non-volatile memory.
//
// Each module session has an image of its own (Stand::driverImage): made
// from the module's memory the first time it is needed and kept until the
// session closes, so the pointer kivodrv_dataRPZU_Q hands out stays valid
// for the whole session. Transfers move all kRpzuSize bytes at once or
// nothing.
#include <iostream>

#include "sim/call.h"
#include "drivers/kivodrv.h"

using sim::CallScope;

namespace {

// The connected module session's info, or the status that refuses the call.
// Order as in every driver function: the caller's arguments, an injected
// fault, then the stand.
ViStatus target(CallScope& call, ViSession session, const void* image,
                ViInt32 size, const sim::SessionInfo*& info) {
  sim::Stand& st = call.stand();
  info = st.session(session);
  if (!info || info->kind != sim::SessionKind::Module)
    return VI_ERROR_INV_OBJECT;
  if (!image) return VI_ERROR_PARAMETER2;
  if (size != sim::kRpzuSize) return VI_ERROR_INV_SIZE;
  if (call.injected()) return call.injected();
  if (info->position == 0) return DRV_ERROR_NOT_CONNECTED;
  if (!st.module(*info)) return DRV_ERROR_NO_MODULE;
  return VI_SUCCESS;
}

void report(const sim::Stand& st, const std::string& why) {
  std::cerr << "kivo_sim: state file " << st.stateFile.string() << ": " << why
            << '\n';
}

}  // namespace

extern "C" {

ViStatus kivodrv_dataRPZU_Q(ViSession session, ViAddr* image, ViPInt32 size) {
  CallScope call("kivodrv_dataRPZU_Q", session, sim::args(image, size));
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(session);
  if (!info || info->kind != sim::SessionKind::Module)
    return call.finish(VI_ERROR_INV_OBJECT);
  if (!image) return call.finish(VI_ERROR_PARAMETER2);
  if (!size) return call.finish(VI_ERROR_PARAMETER3);
  // A failing query leaves both outputs as they were.
  if (call.injected()) return call.finish(call.injected());
  if (info->position == 0) return call.finish(DRV_ERROR_NOT_CONNECTED);
  const sim::Module* module = st.module(*info);
  if (!module) return call.finish(DRV_ERROR_NO_MODULE);
  *image = st.driverImage(session)->bytes.data();
  *size = module->rpzuSize;
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_readDataRPZU(ViSession session, ViAddr image, ViInt32 size) {
  CallScope call("kivodrv_readDataRPZU", session, sim::args(image, size));
  const sim::SessionInfo* info = nullptr;
  if (const ViStatus s = target(call, session, image, size, info); s < 0)
    return call.finish(s);
  sim::Stand& st = call.stand();
  std::string why;
  const auto memory = st.nvm(info->resource, info->position, &why);
  if (!memory) {
    report(st, why);
    return call.finish(VI_ERROR_IO);
  }
  std::memcpy(image, memory->bytes.data(), memory->bytes.size());
  return call.finish(VI_SUCCESS);
}

ViStatus kivodrv_writeDataRPZU(ViSession session, ViAddr image, ViInt32 size) {
  CallScope call("kivodrv_writeDataRPZU", session, sim::args(image, size));
  const sim::SessionInfo* info = nullptr;
  if (const ViStatus s = target(call, session, image, size, info); s < 0)
    return call.finish(s);
  sim::Stand& st = call.stand();
  sim::RpzuImage written;
  std::memcpy(written.bytes.data(), image, written.bytes.size());
  std::string why;
  if (!st.setNvm(info->resource, info->position, written, &why)) {
    report(st, why);
    return call.finish(VI_ERROR_IO);
  }
  return call.finish(VI_SUCCESS);
}

}  // extern "C"
