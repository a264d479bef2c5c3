/*
 * Builds the check tree of the check window and runs its ticked checks. tst_tests_Q makes a root
 * owned by g->checkTree and, through createTest, a group holding the self-test and three wiring
 * checks, each node with its item in the tree control. TSTCallback takes the CheckRun guard,
 * clears the result images and walks the tree with testGo. goTest wraps each check in procSTART,
 * its log lines and StopTestLog, which sets the result image. The check procedures call the driver
 * on the first channel's device session through runDriverCheck, and WriteLOG appends each line to
 * the log panel.
 */
#include "test.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "data/dialogs.h"
#include "data/language.h"
#include "data/progress.h"
#include "drivers/kivodrv.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

// Control ids of the check tree and the log text box; every tree and log call here goes through
// them.
constexpr int kTree = gp_uir::TST_TEST;
constexpr int kLog = gp_uir::LOG_LOG;
// The progress display's colour while a check runs.
constexpr int kCheckColour = 0x0FFFF000;
// The result images of the tree items.
constexpr int kImageNone = -1, kImagePass = 0, kImageFail = 1;

// Russian names and parameters; tst_tests_Q picks these or the English tables by g->language.
const TestTemplate kGroup = {"Проверка мезонина", 0};
// Parameter 0 makes the self-test (tst_test01); 1 to 3 make a wiring check (tst_test02) whose
// parameter selects both the prompt at index parameter - 1 and the driver call.
const TestTemplate kChecks[] = {
    {"\"Самоконтроль\"", 0},
    {"\"ОК отключен 1\"", 1},
    {"\"ОК отключен 2\"", 2},
    {"\"ОК отключен 3\"", 3},
};

// Indexed by check - 1 in tstAskWiring, so the order must follow the parameters 1 to 3, as must
// the English arrays.
const char* const kWiringTitle[] = {
    "   Проверка \"ОК отключен 1\"",
    "   Проверка \"ОК отключен 2\"",
    "   Проверка  \"ОК отключен 3\"",
};
const char* const kWiringText[] = {
    "Соедините при помощи кабелей SMA-SMA:\n"
    "       - выход \"КАЛИБР\" и вход \"S\"  устройства \"ZFRSC-42-S+\";\n"
    "       - вход \"КН1\" и выход \"1\"  устройства \"ZFRSC-42-S+\";\n"
    "       - вход \"КН2\" и выход \"2\"  устройства \"ZFRSC-42-S+\".\n\n",
    "Соедините при помощи кабелей SMA-SMA:\n"
    "       - выход \"КАЛИБР\" и вход \"СВ\";\n"
    "       - выход \"ОЧ ВЫХ\" и вход \"ОЧ ВХ\".\n",
    "Соедините при помощи кабелей SMA-SMA:\n"
    "       - выход \"КАЛИБР\" и вход \"S\"  устройства \"ZFRSC-42-S+\";\n"
    "       - вход \"ИФ ВХ1\" и выход \"1\"  устройства \"ZFRSC-42-S+\";\n"
    "       - вход \"ИФ ВХ2\" и выход \"2\"  устройства \"ZFRSC-42-S+\";\n"
    "       - выход \"АМПЛ\" и вход \"КН1\";\n"
    "       - выход \"ФАЗА\" и вход \"КН2\".\n",
};

// The same in English. The module's sockets are named by their marks in
// Latin letters.
const TestTemplate kGroupEn = {"Mezzanine check", 0};
const TestTemplate kChecksEn[] = {
    {"\"Self-test\"", 0},
    {"\"OK off 1\"", 1},
    {"\"OK off 2\"", 2},
    {"\"OK off 3\"", 3},
};
const char* const kWiringTitleEn[] = {
    "   Check \"OK off 1\"",
    "   Check \"OK off 2\"",
    "   Check \"OK off 3\"",
};
const char* const kWiringTextEn[] = {
    "Connect with SMA-SMA cables:\n"
    "       - output \"CALIBR\" and input \"S\"  of the device \"ZFRSC-42-S+\";\n"
    "       - input \"KN1\" and output \"1\"  of the device \"ZFRSC-42-S+\";\n"
    "       - input \"KN2\" and output \"2\"  of the device \"ZFRSC-42-S+\".\n\n",
    "Connect with SMA-SMA cables:\n"
    "       - output \"CALIBR\" and input \"SV\";\n"
    "       - output \"OCH OUT\" and input \"OCH IN\".\n",
    "Connect with SMA-SMA cables:\n"
    "       - output \"CALIBR\" and input \"S\"  of the device \"ZFRSC-42-S+\";\n"
    "       - input \"IF IN1\" and output \"1\"  of the device \"ZFRSC-42-S+\";\n"
    "       - input \"IF IN2\" and output \"2\"  of the device \"ZFRSC-42-S+\";\n"
    "       - output \"AMPL\" and input \"KN1\";\n"
    "       - output \"PHASE\" and input \"KN2\".\n",
};

// Deletes the whole subtree, children before their parent; as the deleter of g->checkTree,
// releasing the root frees every node.
void freeTree(TestNode* node) {
  if (!node) return;
  for (int i = 0; i < node->childCount; ++i) freeTree(node->children[i]);
  delete node;
}

// kImageNone clears the previous run's results; nothing happens without a check panel.
void setImages(Globals* g, int image) {
  if (g->tstPanel <= 0) return;
  int n = 0;
  ui::getNumListItems(g->tstPanel, kTree, n);
  for (int i = 0; i < n; ++i) ui::setTreeItemAttribute(g->tstPanel, kTree, i, ui::ATTR_IMAGE_INDEX, image);
}

// A failed read of the mark state counts as unticked, so the node is skipped.
bool ticked(Globals* g, const TestNode* node) {
  int mark = 0;
  return g->tstPanel > 0 && ui::getTreeItemAttribute(g->tstPanel, kTree, node->treeIndex, ui::ATTR_MARK_STATE, mark) == 0 &&
         mark != 0;
}

// The module session the checks run on: that of the signal's device, 0
// when there is none.
ViSession sessionOf(const SignalRec* signal) {
  if (!signal || !signal->channel || !signal->channel->device) return 0;
  return signal->channel->device->session;
}

// Every check runs on the first channel signal; nullptr when there is none, which runDriverCheck
// turns into a failed check.
SignalRec* firstChannel(Globals* g) {
  return g->kindCount[SIGNAL_CHANNEL] > 0 ? g->kindList[SIGNAL_CHANNEL][0] : nullptr;
}

// One check's driver call and its outcome: the driver's own failure status
// and every success write the driver's message as it stands; any other
// failure shows the driver's error popup. A call that cannot be made (no
// module session) fails the check: a check that never ran never passes.
template <typename Call>
void runDriverCheck(Globals* g, SignalRec* signal, TestNode* node, const char* popupName, ViStatus ownFailure,
                    Call&& call) {
  const ViSession session = sessionOf(signal);
  // A session value of 1 or below counts as none, and the driver is not called.
  if (session <= 1) {
    if (node) node->status = TEST_FAILED;
    return;
  }
  ViInt16 result = 0;
  // Zeroed, and its last byte forced to the terminator after the call, so the message printed with
  // %s stays inside the buffer even when the driver fills it.
  ViChar message[KIVODRV_TEXT_SIZE] = {};
  const ViStatus status = call(session, &result, message);
  message[KIVODRV_TEXT_SIZE - 1] = '\0';
  // Example: a self-test returning DRV_ERROR_SELF_TEST_FAILED fails the node and logs the driver's
  // message; any other negative status also fails it but opens the popup named popupName.
  g->drvStatus = status;
  if (status < 0 && node) node->status = TEST_FAILED;
  if (status >= 0 || status == ownFailure)
    WriteLOG(g, "%s", message);
  else
    errMsg(g, session, popupName);
}

}  // namespace

// g->checkBusy is offered only when g is an instance and neither the acquisition loop nor a run is
// active; otherwise OneAtATime gets nullptr.
CheckRun::CheckRun(Globals* g)
    : OneAtATime(IsInstance(g) && g->loopActive == 0 && g->runBusy == 0 ? &g->checkBusy : nullptr) {}

TestNode* tstRoot(Globals* g) { return IsInstance(g) ? g->checkTree.get() : nullptr; }

TestNode* createTest(Globals* g, TestNode* parent, const TestTemplate& tpl, TestProc test) {
  // Also nullptr for no instance or no memory; nothing is inserted then.
  if (!IsInstance(g) || !parent || parent->childCount >= TEST_MAX_CHILDREN) return nullptr;
  auto* node = new (std::nothrow) TestNode();
  if (!node) return nullptr;
  // The name is cut to TEST_NAME_SIZE - 1 bytes; a null template name gives an empty one.
  std::snprintf(node->name, sizeof node->name, "%s", tpl.name ? tpl.name : "");
  node->parameter = tpl.parameter;
  node->test = test;
  node->parent = parent;
  node->depth = int16_t(parent->depth + 1);
  node->index = parent->childCount;
  parent->children[parent->childCount++] = node;
  // g->checkCount numbers the nodes from 0 in creation order; tst_tests_Q restarts it together
  // with clearing the tree control.
  node->treeIndex = int16_t(g->checkCount++);
  // A top-level item under the root, else the last child of the parent's
  // item; every item of the tree has its check box. The item's value is
  // the node's index, which leads back to the node.
  if (g->tstPanel > 0)
    ui::insertTreeItem(g->tstPanel, kTree, ui::VAL_CHILD, parent->depth == 0 ? -1 : parent->treeIndex, ui::VAL_LAST,
                       node->name, int(node->treeIndex));
  return node;
}

int tst_tests_Q(Globals* g) {
  if (!IsInstance(g)) return -1;
  g->checkTree.reset();
  g->checkCount = 0;
  auto* root = new (std::nothrow) TestNode();
  if (!root) return -1;
  // The shared pointer owns the root and frees it, with all its children, through freeTree.
  g->checkTree = std::shared_ptr<TestNode>(root, freeTree);
  if (g->tstPanel > 0) {
    ui::clearListCtrl(g->tstPanel, kTree);
    // The image list order gives index 0 to pass and 1 to fail, as kImagePass and kImageFail
    // expect.
    ui::setTreeImages(g->tstPanel, kTree, {inLanguage(g, "норма", "pass"), inLanguage(g, "отказ", "fail")});
  }
  const bool en = g->language != 0;
  TestNode* group = createTest(g, root, en ? kGroupEn : kGroup, nullptr);
  // A failure partway leaves the nodes made so far in the tree.
  if (!group) return -1;
  for (const TestTemplate& t : en ? kChecksEn : kChecks)
    if (!createTest(g, group, t, t.parameter == 0 ? tst_test01 : tst_test02)) return -1;
  return 0;
}

int TSTCallback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, panel);
  if (!g) return 0;
  // A second start from the events a check processes, or a start during an
  // acquisition, is ignored: its procSTOP would end the running one's state.
  CheckRun run(g);
  if (!run.taken) return 0;
  // The previous run's results are cleared first, so an unticked or skipped check shows no image.
  setImages(g, kImageNone);
  testGo(g, tstRoot(g));
  // procSTOP ends the check state once, after the whole walk, not after each check.
  procSTOP(g);
  g->settingsDirty = 1;
  return 0;
}

void testGo(Globals* g, TestNode* node) {
  if (!IsInstance(g) || !node) return;
  for (int i = 0; i < node->childCount; ++i) {
    TestNode* child = node->children[i];
    // An unticked group is skipped with every check below it, whatever their own boxes say.
    if (!ticked(g, child)) continue;
    // The running item is selected before it runs, so the operator sees which check is going on.
    ui::setCtrlIndex(g->tstPanel, kTree, child->treeIndex);
    if (child->test)
      goTest(g, child);
    else
      testGo(g, child);
  }
}

void goTest(Globals* g, TestNode* node) {
  if (!IsInstance(g) || !node) return;
  // The progress display gets the time axis' point count and the check's name.
  procSTART(g, PROC_CHECK, int(g->config.axes[GRAPH_TIME].N), node->name, kCheckColour);
  WriteLOG(g, "%s  -  %s %s", node->name, util::dateStr().c_str(), util::timeStr().c_str());
  // Lets the start line and the selection draw before the check procedure runs.
  ui::processSystemEvents();
  // A check passes unless its procedure sets another status.
  node->status = TEST_PASSED;
  if (node->test) node->test(g, node);
  StopTestLog(g, node);
}

void StopTestLog(Globals* g, TestNode* node) {
  if (!IsInstance(g) || !node) return;
  // A skipped check gets only a log line; its item keeps the image cleared at the run's start.
  if (node->status == TEST_SKIPPED) {
    WriteLOG(g, inLanguage(g, "%s пропущен оператором\n", "%s skipped by the operator\n"), node->name);
  } else {
    const bool passed = node->status == TEST_PASSED;
    const char* verdict = passed ? inLanguage(g, "НОРМА", "PASS") : inLanguage(g, "НЕ НОРМА", "FAIL");
    WriteLOG(g, "%s  -  %s * %s %s *\n", node->name, verdict, util::dateStr().c_str(),
             util::timeStr().c_str());
    if (g->tstPanel > 0)
      ui::setTreeItemAttribute(g->tstPanel, kTree, node->treeIndex, ui::ATTR_IMAGE_INDEX,
                               passed ? kImagePass : kImageFail);
  }
  ui::processSystemEvents();
}

void tst_test01(Globals* g, TestNode* node) {
  if (!IsInstance(g) || !node) return;
  node->status = TEST_PASSED;
  SelfTest(g, firstChannel(g), node);
  procSTATUS(g);
}

void tst_test02(Globals* g, TestNode* node) {
  if (!IsInstance(g) || !node) return;
  node->status = TEST_PASSED;
  // Only the "Да" answer runs the driver call; a refusal sets TEST_SKIPPED and calls neither the
  // driver nor procSTATUS.
  if (tstAskWiring(g, node->parameter) == 1) {
    TestOKoffInstrument_num(g, firstChannel(g), node);
    procSTATUS(g);
  } else {
    node->status = TEST_SKIPPED;
  }
}

void SelfTest(Globals* g, SignalRec* signal, TestNode* node) {
  if (!IsInstance(g)) return;
  runDriverCheck(g, signal, node, "kivodrv_self_test", DRV_ERROR_SELF_TEST_FAILED,
                 [](ViSession s, ViInt16* result, ViChar* message) { return kivodrv_self_test(s, result, message); });
}

void TestOKoffInstrument_num(Globals* g, SignalRec* signal, TestNode* node) {
  if (!IsInstance(g) || !node) return;
  // The parameter picks the driver call and its own failure code; all three share one popup name.
  // Any other parameter fails the check without a call.
  switch (node->parameter) {
    case 1:
      runDriverCheck(g, signal, node, "kivodrv_testOK_off", DRV_ERROR_OK_OFF1_FAILED,
                     [](ViSession s, ViInt16* r, ViChar* m) { return kivodrv_testOK_off1(s, r, m); });
      break;
    case 2:
      runDriverCheck(g, signal, node, "kivodrv_testOK_off", DRV_ERROR_OK_OFF2_FAILED,
                     [](ViSession s, ViInt16* r, ViChar* m) { return kivodrv_testOK_off2(s, r, m); });
      break;
    case 3:
      runDriverCheck(g, signal, node, "kivodrv_testOK_off", DRV_ERROR_OK_OFF3_FAILED,
                     [](ViSession s, ViInt16* r, ViChar* m) { return kivodrv_testOK_off3(s, r, m); });
      break;
    default:
      node->status = TEST_FAILED;
      break;
  }
}

int WriteLOG(Globals* g, const char* format, ...) {
  if (!IsInstance(g) || g->logPanel <= 0 || !format) return -1;
  char line[1024];
  va_list args;
  va_start(args, format);
  // A longer line is cut to 1023 characters.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ui::appendTextBoxLine(g->logPanel, kLog, line);
  int total = 0, visible = 0;
  ui::getNumTextBoxLines(g->logPanel, kLog, total);
  ui::getCtrlAttribute(g->logPanel, kLog, ui::ATTR_VISIBLE_LINES, visible);
  ui::setCtrlAttribute(g->logPanel, kLog, ui::ATTR_FIRST_VISIBLE_LINE, std::max(0, total - visible));
  // Draws the log at once, so lines appear while a check is still running.
  ui::processSystemEvents();
  return 0;
}

int tstAskWiring(Globals* g, int check) {
  // A check outside 1 to 3 has no prompt and counts as refused.
  if (!IsInstance(g) || check < 1 || check > 3) return 0;
  // "Да" has the focus; Enter answers "Нет"; there is no Escape button.
  const int answer = ui::genericMessagePopup(inLanguage(g, kWiringTitle[check - 1], kWiringTitleEn[check - 1]),
                                             inLanguage(g, kWiringText[check - 1], kWiringTextEn[check - 1]),
                                             inLanguage(g, "Да", "Yes"), inLanguage(g, "Нет", "No"), "", 1, 2, 0);
  return answer == 1 ? 1 : 0;
}
