/*
 * Builds the module's part of the check tree and runs its checks. AddModuleChecks hangs one group
 * under the root holding the self-test, a subgroup of three "ОК отключен" checks and the memory
 * check, each with its procedure. The four driver checks share driverCheck: it asks the operator
 * to wire the module, then calls the driver's test in passes while "Цикл." stays ticked. RamCheck
 * reads its settings from the panels and repeats RamTest in the same loop. Every check polls the
 * shared StopFlag and reports through node->failed and the protocol.
 */
#include "tests.h"

#include "P_kivo_uir.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "testRAM.h"
#include "ui/ui.h"

namespace {

// The upper bound in kilobytes, because RamCheck multiplies by 1024: 4194303 × 1024 = 4294966272,
// which still fits in 32 bits.
constexpr int kMaxRamK = 4194303;

// Keeps a memory-range field within the module's memory and writes it back.
void clampRamField(int panel, int control) {
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  // Only the upper bound is enforced, so an entry of 5000000 is written back as 4194303.
  if (v > kMaxRamK) v = kMaxRamK;
  ui::setCtrlVal(panel, control, v);
}

}  // namespace

KIVO_CTRL_CALLBACK(IACallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event == ui::EVENT_VAL_CHANGED) clampRamField(panel, control);
  return 0;
}

KIVO_CTRL_CALLBACK(FACallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event == ui::EVENT_VAL_CHANGED) clampRamField(panel, control);
  return 0;
}

KIVO_CTRL_CALLBACK(VCallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  // The same 1 to 51200 range and 10240 default that RamCheck applies when it reads this box.
  if (v < 1 || v > 51200) ui::setCtrlVal(panel, control, 10240);
  return 0;
}

namespace {

// Builds a template node that AddCheckNode receives; steps is narrowed to 16 bits.
CheckNode row(const char* name, int steps, std::vector<InstrRecord*> instr) {
  CheckNode n;
  n.name = name;
  n.steps = static_cast<std::int16_t>(steps);
  n.instr = std::move(instr);
  return n;
}

}  // namespace

void AddModuleChecks(CheckNode* root) {
  InstrRecord* const module = &InstrTable[0];
  // The self-test's one instrument entry names none: nothing is reset around it.
  const CheckNode templates[] = {
      row("Проверка КИВО", 0, {}),
      row("Самоконтроль", 2, {nullptr}),
      row("Тесты \"ОК отключен\"", 2, {module}),
      row("Тест \"ОК отключен  1\"", 2, {module}),
      row("Тест \"ОК отключен  2\"", 2, {module}),
      row("Тест \"ОК отключен  3\"", 2, {module}),
      row("Тесты \"Проверка ОЗУ\"", 3, {module}),
  };
  // The two groups get a null procedure, and each leaf gets its own.
  CheckNode* group = AddCheckNode(root, templates[0], nullptr);
  AddCheckNode(group, templates[1], SelfTestCheck);
  CheckNode* okOff = AddCheckNode(group, templates[2], nullptr);
  AddCheckNode(okOff, templates[3], TestOKoff1Check);
  AddCheckNode(okOff, templates[4], TestOKoff2Check);
  AddCheckNode(okOff, templates[5], TestOKoff3Check);
  AddCheckNode(group, templates[6], RamCheck);
}

// ---- the driver checks ----

namespace {

using DriverTest = ViStatus (*)(ViSession, ViPInt16, ViChar*);

const char* const kSelfTestQuestion = " Отключите все кабели от мезонина КИВО";
const char* const kOkOff1Question =
    " Соедините при помощи кабелей SMA-SMA:\n- выход \"КАЛИБР\" и вход \"S\"  устройства ZFRSC-42-S+;\n- вход "
    "\"КН1\" и выход \"1\"  устройства ZFRSC-42-S+;\n- вход \"КН2\" и выход \"2\"  устройства ZFRSC-42-S+.\n ";
const char* const kOkOff2Question =
    " Соедините при помощи кабелей SMA-SMA:\n- выход \"КАЛИБР\" и вход \"СВ\";\n- выход \"ОЧ ВЫХ\" и вход \"ОЧ "
    "ВХ.\" \n";
const char* const kOkOff3Question =
    " Соедините при помощи кабелей SMA-SMA:\n- выход \"КАЛИБР\" и вход \"S\"  устройства ZFRSC-42-S+;\n- вход "
    "\"ИФ ВХ1\" и выход \"1\"  устройства ZFRSC-42-S+;\n- вход \"ИФ ВХ2\" и выход \"2\"  устройства "
    "ZFRSC-42-S+;\n- выход \"АМПЛ\" и вход \"КН1\";\n- выход \"ФАЗА\" и вход \"КН2\".\n";

int cycleTicked() {
  int cikl = 0;
  ui::getCtrlVal(MP, uir::MP_CIKL, cikl);
  return cikl;
}

// One scheme for the self-test and the three "ОК отключен" checks: the
// wiring question, then passes of the driver's test while "Цикл." is ticked.
std::int32_t driverCheck(CheckNode* node, bool selfTest, const char* question, DriverTest test) {
  node->failed = 0;
  // A stop that is already asked ends the "ОК отключен" checks before the question. The self-test
  // asks first and only then looks at the stop.
  if (!selfTest && StopFlag == 1) return 1;
  TickProgress_(0, 2);
  if (AskOperator("%s", question)) return 1;  // "Нет" ends the whole run
  if (selfTest && StopFlag == 1) return 1;
  const ViSession session = InstrTable[0].session;
  do {
    TickProgress_(1, 2);
    // A fresh buffer for every pass: a pass never logs an earlier pass's report.
    char report[KIVODRV_TEXT_SIZE] = {};
    ViInt16 result = 0;
    // The status is kept in the shared DrvStatus, so it remains readable after the check returns.
    DrvStatus = test(session, &result, report);
    report[KIVODRV_TEXT_SIZE - 1] = '\0';
    // Below 400 there is no module: the driver is asked, its failure ignored.
    if (DrvStatus < 0 && session >= kNoModuleSession) node->failed = 1;
    prot_write_ev("%s", report);
    TickProgress_(2, 2);
    ui::processSystemEvents();
  } while (cycleTicked() && StopFlag == 0);
  // RunLeafCheck stores this result in StopFlag, so a 1 ends the whole run and not just this
  // check.
  return StopFlag == 1 ? 1 : 0;
}

}  // namespace

std::int32_t SelfTestCheck(CheckNode* node) { return driverCheck(node, true, kSelfTestQuestion, kivodrv_self_test); }
std::int32_t TestOKoff1Check(CheckNode* node) {
  return driverCheck(node, false, kOkOff1Question, kivodrv_testOK_off1);
}
std::int32_t TestOKoff2Check(CheckNode* node) {
  return driverCheck(node, false, kOkOff2Question, kivodrv_testOK_off2);
}
std::int32_t TestOKoff3Check(CheckNode* node) {
  return driverCheck(node, false, kOkOff3Question, kivodrv_testOK_off3);
}

// ---- the memory check ----

std::int32_t RamCheck(CheckNode* node) {
  node->failed = 0;
  if (StopFlag == 1) return 1;
  TickProgress_(0, 2);
  clampRamField(MP, uir::MP_IARAM);
  clampRamField(MP, uir::MP_FARAM);
  int startK = 0, sizeK = 0, type = 0, blockK = 0, readOnly = 0, channel = 1;
  ui::getCtrlVal(MP, uir::MP_IARAM, startK);
  ui::getCtrlVal(MP, uir::MP_FARAM, sizeK);
  ui::getCtrlVal(MP, uir::MP_TYPE, type);
  // Both values stay within 32 bits, because clampRamField has just capped the fields at kMaxRamK.
  const std::uint32_t start = static_cast<std::uint32_t>(startK) * 1024u;
  const std::uint32_t size = static_cast<std::uint32_t>(sizeK) * 1024u;
  ui::getCtrlVal(CFGP, uir::CFGP_V, blockK);
  if (blockK < 1 || blockK > 51200) blockK = 10240;  // for this run; the box stays as it is
  const std::uint32_t block = static_cast<std::uint32_t>(blockK) * 1024u;
  ui::getCtrlVal(MP, uir::MP_READ, readOnly);
  ui::getCtrlVal(MP, uir::MP_CHAN, channel);
  do {
    std::string report;
    const std::int32_t rc = RamTest(InstrTable[0].session, report, static_cast<std::int16_t>(type), start, size,
                                    block, readOnly, static_cast<std::int16_t>(channel));
    // Only a negative result fails the check and logs its report. A stop (1) or a transfer warning
    // (positive) leaves it passed.
    if (rc < 0) {
      node->failed = 1;
      prot_write_ev("%s", report.c_str());
    }
    // The stop is looked at after every pass, before the progress tick, so a stopped pass never
    // shows as complete.
    if (StopFlag == 1) return 1;
    TickProgress_(2, 2);
    ui::processSystemEvents();
  } while (cycleTicked() && StopFlag == 0);
  // Returns 1 when a stop was asked, as driverCheck does, so RunLeafCheck ends the run.
  return StopFlag == 1 ? 1 : 0;
}
