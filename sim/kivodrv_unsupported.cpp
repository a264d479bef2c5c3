// Module-driver operations the simulated module does not carry out yet:
// each is counted and logged, may meet an injected fault, clears its outputs
// and answers VI_ERROR_NSUP_OPER.
#include "sim/kivodrv.h"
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

ViStatus kivodrv_dataRPZU_Q(ViSession s, ViAddr* image, ViPInt32 size) {
  clear(image);
  clear(size);
  return unsupported("kivodrv_dataRPZU_Q", s, sim::args(image, size));
}
ViStatus kivodrv_readDataRPZU(ViSession s, ViAddr image, ViInt32 size) {
  return unsupported("kivodrv_readDataRPZU", s, sim::args(image, size));
}
ViStatus kivodrv_writeDataRPZU(ViSession s, ViAddr image, ViInt32 size) {
  return unsupported("kivodrv_writeDataRPZU", s, sim::args(image, size));
}

ViStatus kivodrv_config(ViSession s) {
  return unsupported("kivodrv_config", s, "");
}
ViStatus kivodrv_configMode(ViSession s, ViInt16 mode) {
  return unsupported("kivodrv_configMode", s, sim::args(mode));
}
ViStatus kivodrv_configModeMeas(ViSession s, ViInt16 path) {
  return unsupported("kivodrv_configModeMeas", s, sim::args(path));
}
ViStatus kivodrv_configTrigger(ViSession s, ViInt16 on) {
  return unsupported("kivodrv_configTrigger", s, sim::args(on));
}
ViStatus kivodrv_configBaseFreq(ViSession s, ViInt16 source) {
  return unsupported("kivodrv_configBaseFreq", s, sim::args(source));
}
ViStatus kivodrv_configIRAiF(ViSession s, ViInt16 output, ViInt16 input) {
  return unsupported("kivodrv_configIRAiF", s, sim::args(output, input));
}
ViStatus kivodrv_configTime(ViSession s, ViPReal64 samplePeriod,
                            ViPReal64 recordTime, ViPReal64 pretrigger) {
  return unsupported("kivodrv_configTime", s,
                     sim::args(samplePeriod, recordTime, pretrigger));
}
ViStatus kivodrv_configInput(ViSession s, ViInt16 channel, ViInt16 on,
                             ViInt16 coupling, ViInt16 level, ViInt16 filter,
                             ViPReal64 aux) {
  return unsupported("kivodrv_configInput", s,
                     sim::args(channel, on, coupling, level, filter, aux));
}
ViStatus kivodrv_configEvents(ViSession s, ViInt16 source, ViInt16 event,
                              ViInt16 slope, ViInt16 reserved, ViPReal64 first,
                              ViPReal64 second, ViPReal64 third) {
  return unsupported(
      "kivodrv_configEvents", s,
      sim::args(source, event, slope, reserved, first, second, third));
}
ViStatus kivodrv_configLevels(ViSession s, ViInt16 source, ViInt16 mode,
                              const ViReal64 levels[]) {
  return unsupported("kivodrv_configLevels", s,
                     sim::args(source, mode, levels));
}
ViStatus kivodrv_configGen(ViSession s) {
  return unsupported("kivodrv_configGen", s, "");
}

ViStatus kivodrv_setRG_OFF(ViSession s, ViInt16 channel, ViInt16 code) {
  return unsupported("kivodrv_setRG_OFF", s, sim::args(channel, code));
}
ViStatus kivodrv_setRG_ADC(ViSession s, ViInt16 channel, ViInt16 level,
                           ViInt16 filter, const ViUInt16 words[]) {
  return unsupported("kivodrv_setRG_ADC", s,
                     sim::args(channel, level, filter, words));
}
ViStatus kivodrv_setRG_CAL(ViSession s, ViInt16 reg, ViUInt16 code) {
  return unsupported("kivodrv_setRG_CAL", s, sim::args(reg, code));
}

ViStatus kivodrv_trigger(ViSession s) {
  return unsupported("kivodrv_trigger", s, "");
}
ViStatus kivodrv_trigger_auto(ViSession s) {
  return unsupported("kivodrv_trigger_auto", s, "");
}
ViStatus kivodrv_stop(ViSession s) {
  return unsupported("kivodrv_stop", s, "");
}
ViStatus kivodrv_ready_Q(ViSession s, ViPInt16 ready) {
  clear(ready);
  return unsupported("kivodrv_ready_Q", s, sim::args(ready));
}

ViStatus kivodrv_readWaveform(ViSession s, ViInt16 channel, ViInt16 mode,
                              ViInt16 reserved1, ViPInt32 count,
                              ViInt16 destination, ViInt16 reserved2,
                              ViPReal64 value, void* data, void* envelope,
                              kivodrv_TransferCallback callback,
                              void* callbackData) {
  const std::string text =
      sim::args(channel, mode, reserved1, count ? *count : 0, destination,
                reserved2, value, data, envelope,
                callback, callbackData);
  clear(count);  // no samples delivered
  return unsupported("kivodrv_readWaveform", s, text);
}

ViStatus kivodrv_setGenerator(ViSession s, ViInt16 output, ViInt16 mode,
                              ViInt16 index, ViInt16 count,
                              const ViReal64 values[], ViReal64 period) {
  return unsupported("kivodrv_setGenerator", s,
                     sim::args(output, mode, index, count, values, period));
}
ViStatus kivodrv_offGenerator(ViSession s) {
  return unsupported("kivodrv_offGenerator", s, "");
}

}  // extern "C"
