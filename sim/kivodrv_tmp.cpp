// Module driver: the temperature query. The six values are what the stand
// gives the module (Module::temperatures, key PositionN.Temperatures).
#include "drivers/kivodrv.h"
#include "sim/call.h"

using sim::CallScope;

extern "C" {

ViStatus kivodrv_tmp_Q(ViSession s, ViPReal64 t1, ViPReal64 t2, ViPReal64 t3,
                       ViPReal64 t4, ViPReal64 t5, ViPReal64 t6) {
  // Every non-null output is set to 0.0 before any check, so a caller reads zeros whatever status
  // comes back, including an injected fault.
  ViPReal64 out[] = {t1, t2, t3, t4, t5, t6};
  for (ViPReal64 t : out)
    if (t) *t = 0.0;
  CallScope call("kivodrv_tmp_Q", s, sim::args(t1, t2, t3, t4, t5, t6));
  // The first null output decides the status: VI_ERROR_PARAMETER2 plus its index, so a null t1
  // gives VI_ERROR_PARAMETER2 and a null t4 gives VI_ERROR_PARAMETER2 + 3.
  for (int i = 0; i < 6; ++i)
    if (!out[i]) return call.finish(VI_ERROR_PARAMETER2 + i);
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(s);
  if (!info || info->kind != sim::SessionKind::Module)
    return call.finish(VI_ERROR_INV_OBJECT);
  if (call.injected()) return call.finish(call.injected());
  if (info->position == 0) return call.finish(DRV_ERROR_NOT_CONNECTED);
  const sim::Module* m = st.module(*info);
  if (!m) return call.finish(DRV_ERROR_NO_MODULE);
  // Values are copied in order, with t1 taking temperatures[0] and t6 taking temperatures[5].
  for (int i = 0; i < 6; ++i) *out[i] = m->temperatures[std::size_t(i)];
  return call.finish(VI_SUCCESS);
}

}  // extern "C"
