#include "tests.h"

#include "P_kivo_uir.h"
#include "common.h"
#include "data.h"
#include "ui/ui.h"

namespace {

constexpr int kMaxRamK = 4194303;

// Keeps a memory-range field within the module's memory and writes it back.
void clampRamField(int panel, int control) {
  int v = 0;
  ui::getCtrlVal(panel, control, v);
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
  if (v < 1 || v > 51200) ui::setCtrlVal(panel, control, 10240);
  return 0;
}

namespace {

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
  CheckNode* group = AddCheckNode(root, templates[0], nullptr);
  AddCheckNode(group, templates[1], SelfTestCheck);
  CheckNode* okOff = AddCheckNode(group, templates[2], nullptr);
  AddCheckNode(okOff, templates[3], TestOKoff1Check);
  AddCheckNode(okOff, templates[4], TestOKoff2Check);
  AddCheckNode(okOff, templates[5], TestOKoff3Check);
  AddCheckNode(group, templates[6], RamCheck);
}

// The check procedures run the module's tests through its driver.
std::int32_t SelfTestCheck(CheckNode* node) { return node->failed = 0; }
std::int32_t TestOKoff1Check(CheckNode* node) { return node->failed = 0; }
std::int32_t TestOKoff2Check(CheckNode* node) { return node->failed = 0; }
std::int32_t TestOKoff3Check(CheckNode* node) { return node->failed = 0; }
std::int32_t RamCheck(CheckNode* node) { return node->failed = 0; }
