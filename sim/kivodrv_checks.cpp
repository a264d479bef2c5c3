// Module driver: the module's self test and its three "ОК отключен" checks.
//
// Each check looks at the cables the module has plugged (Module::wiring):
// the self test needs every input free, check N needs the cable set of
// check N. The report goes into the caller's 256-byte buffer; the 16-bit
// result is 0 for a passed check and 1 otherwise.
#include <algorithm>
#include <string>
#include <vector>

#include "sim/call.h"
#include "drivers/kivodrv.h"
#include "sim/status_text.h"

using sim::CallScope;

namespace {

// The connections of each cable set, as "output-input" pairs.
const std::vector<std::string>& cableSet(int check) {
  static const std::vector<std::string> sets[] = {
      {},
      {"КАЛИБР-S", "КН1-1", "КН2-2"},
      {"КАЛИБР-СВ", "ОЧ ВЫХ-ОЧ ВХ."},
      {"КАЛИБР-S", "ИФ ВХ1-1", "ИФ ВХ2-2", "АМПЛ-КН1", "ФАЗА-КН2"},
  };
  return sets[std::clamp(check, sim::kWiringNone, sim::kWiringSets)];
}

// The module of a connected module session, or the status that says why
// the check cannot run. Outputs are checked first, then the session, then an
// injected fault, then the stand.
ViStatus checkTarget(CallScope& call, ViSession session, ViPInt16 result,
                     ViChar message[], const sim::Module*& module) {
  module = nullptr;
  if (!result) return VI_ERROR_PARAMETER2;
  if (!message) return VI_ERROR_PARAMETER3;
  sim::Stand& st = call.stand();
  const sim::SessionInfo* info = st.session(session);
  if (!info || info->kind != sim::SessionKind::Module)
    return VI_ERROR_INV_OBJECT;
  if (call.injected()) return call.injected();
  if (info->position == 0) return DRV_ERROR_NOT_CONNECTED;
  module = st.module(*info);
  return module ? VI_SUCCESS : DRV_ERROR_NO_MODULE;
}

// Writes the outcome into the caller's outputs and logs the call.
ViStatus answer(CallScope& call, ViStatus status, ViPInt16 result,
                ViChar message[], const std::string& report) {
  if (result) *result = status < 0 ? 1 : 0;
  sim::putText(message, KIVODRV_TEXT_SIZE, report);
  return call.finish(status);
}

ViStatus selfTest(ViSession session, ViPInt16 result, ViChar message[]) {
  CallScope call("kivodrv_self_test", session, sim::args(result, message));
  const sim::Module* m = nullptr;
  if (const ViStatus s = checkTarget(call, session, result, message, m); s < 0)
    return answer(call, s, result, message, sim::statusText(s).value_or(""));
  // Plugged cables feed the inputs, so the module cannot test itself.
  if (m->wiring != sim::kWiringNone)
    return answer(call, DRV_ERROR_SELF_TEST_FAILED, result, message,
                  "Самоконтроль: отключите кабели от входов");
  if (m->selfTestStatus < 0)
    return answer(call, m->selfTestStatus, result, message,
                  m->selfTestReport.empty()
                      ? std::string("Самоконтроль: неисправность модуля")
                      : m->selfTestReport);
  return answer(call, m->selfTestStatus, result, message,
                m->selfTestReport.empty() ? std::string("Самоконтроль: норма")
                                          : m->selfTestReport);
}

ViStatus okOff(int check, const char* operation, ViStatus failure,
               ViSession session, ViPInt16 result, ViChar message[]) {
  CallScope call(operation, session, sim::args(result, message));
  const sim::Module* m = nullptr;
  if (const ViStatus s = checkTarget(call, session, result, message, m); s < 0)
    return answer(call, s, result, message, sim::statusText(s).value_or(""));
  const std::string name =
      "Тест \"ОК отключен " + std::to_string(check) + "\": ";
  if (m->wiring == check)
    return answer(call, VI_SUCCESS, result, message, name + "норма");
  // The connections of this check that the plugged set lacks.
  const std::vector<std::string>& plugged = cableSet(m->wiring);
  std::string missing;
  for (const std::string& c : cableSet(check))
    if (std::find(plugged.begin(), plugged.end(), c) == plugged.end())
      missing += (missing.empty() ? "" : ", ") + c;
  return answer(call, failure, result, message,
                name + "не подключены " + missing);
}

}  // namespace

extern "C" {

ViStatus kivodrv_self_test(ViSession s, ViPInt16 result, ViChar message[]) {
  return selfTest(s, result, message);
}
ViStatus kivodrv_testOK_off1(ViSession s, ViPInt16 result, ViChar message[]) {
  return okOff(1, "kivodrv_testOK_off1", DRV_ERROR_OK_OFF1_FAILED, s, result,
               message);
}
ViStatus kivodrv_testOK_off2(ViSession s, ViPInt16 result, ViChar message[]) {
  return okOff(2, "kivodrv_testOK_off2", DRV_ERROR_OK_OFF2_FAILED, s, result,
               message);
}
ViStatus kivodrv_testOK_off3(ViSession s, ViPInt16 result, ViChar message[]) {
  return okOff(3, "kivodrv_testOK_off3", DRV_ERROR_OK_OFF3_FAILED, s, result,
               message);
}

}  // extern "C"
