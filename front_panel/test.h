// The check window (panel TST, "Проверка") and the check log (panel LOG,
// "Протокол проверки"): the module's self-test and its three "ОК отключен"
// checks as items of a tree with check boxes, run by the toolbar button
// "Проверить" in tree order, each writing its lines into the log.
#pragma once

#include <cstdint>

#include "data/globals.h"
#include "data/one_at_a_time.h"

struct SignalRec;

// A check's procedure.
using TestProc = void (*)(Globals* g, TestNode* node);

// Results of a check's last run.
constexpr int16_t TEST_PASSED = 0;
constexpr int16_t TEST_FAILED = 1;
constexpr int16_t TEST_SKIPPED = 99;  // the operator refused the wiring prompt

constexpr int TEST_MAX_CHILDREN = 10;
constexpr int TEST_NAME_SIZE = 256;

// What a node is made from: its name and its parameter.
struct TestTemplate {
  const char* name;
  int16_t parameter;
};

// One node of the check tree; the root is an invisible node of depth 0.
struct TestNode {
  char name[TEST_NAME_SIZE] = {};  // shown in the tree and the log
  int16_t parameter = 0;           // 1 to 3 for an "ОК отключен" check, else 0
  TestProc test = nullptr;         // none for a group
  int16_t status = 0;              // TEST_PASSED, TEST_FAILED or TEST_SKIPPED
  int16_t childCount = 0;
  TestNode* children[TEST_MAX_CHILDREN] = {};
  TestNode* parent = nullptr;
  int16_t index = 0;      // position among the parent's children
  int16_t treeIndex = 0;  // index of the node's item in the tree control
  int16_t depth = 0;
};

// Builds the instance's check tree under a new root (any old tree is
// released) and inserts its items into the tree control. Returns 0, -1 for
// no instance or no memory.
int tst_tests_Q(Globals* g);
// A node made from the template under parent, with its tree item (a check
// box, the node as its value); nullptr when the parent is full.
TestNode* createTest(Globals* g, TestNode* parent, const TestTemplate& tpl, TestProc test);
// The root of the instance's check tree, or nullptr.
TestNode* tstRoot(Globals* g);

// "Проверить": runs every ticked check. Ignored while a check or an
// acquisition runs.
int TSTCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Runs the ticked items below node: checks through goTest, groups in turn.
void testGo(Globals* g, TestNode* node);
// One check with its log lines and its result image.
void goTest(Globals* g, TestNode* node);
// The check's result line and its tree item's image.
void StopTestLog(Globals* g, TestNode* node);
// The self-test and the "ОК отключен" checks.
void tst_test01(Globals* g, TestNode* node);
void tst_test02(Globals* g, TestNode* node);
// Their driver calls on the module session of signal's device. A call that
// cannot be made (no signal, no open session) fails the check.
void SelfTest(Globals* g, SignalRec* signal, TestNode* node);
void TestOKoffInstrument_num(Globals* g, SignalRec* signal, TestNode* node);

// Appends one formatted line (at most 1 KB) to the check log and scrolls
// the log to its last line. Returns 0, -1 when there is no log.
int WriteLOG(Globals* g, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The wiring prompt of "ОК отключен" check 1 to 3 ("Да" has the focus,
// Enter answers "Нет", no Escape): 1 when the operator answered "Да".
// Shared with the utilities menu's checks.
int tstAskWiring(Globals* g, int check);

// One run of checks at a time: while it lives, the instance counts as
// running checks. taken is false (and nothing may run) when a check run or
// an acquisition of the instance is already going on; the utilities menu's
// checks take it too.
class CheckRun : public OneAtATime {
 public:
  explicit CheckRun(Globals* g);
};
