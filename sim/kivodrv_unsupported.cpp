// Module-driver operations the simulated module does not carry out yet:
// each is counted and logged, may meet an injected fault, clears its outputs
// and answers VI_ERROR_NSUP_OPER.
#include "drivers/kivodrv.h"
#include "sim/call.h"

namespace {

ViStatus unsupported(const char* operation, ViSession session,
                     std::string args) {
  sim::CallScope call(operation, session, std::move(args));
  if (call.injected()) return call.finish(call.injected());
  return call.finish(VI_ERROR_NSUP_OPER);
}

template <class T>
void clear(T* out) {
  if (out) *out = T{};
}

}  // namespace

extern "C" {

ViStatus kivodrv_tmp_Q(ViSession s, ViPReal64 t1, ViPReal64 t2, ViPReal64 t3,
                       ViPReal64 t4, ViPReal64 t5, ViPReal64 t6) {
  for (ViPReal64 t : {t1, t2, t3, t4, t5, t6}) clear(t);
  return unsupported("kivodrv_tmp_Q", s, sim::args(t1, t2, t3, t4, t5, t6));
}

}  // extern "C"
