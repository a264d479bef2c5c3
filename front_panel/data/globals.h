// The instance record of the front panel: everything the panel knows about
// one module. One record per module, made zero-filled by NewGlobals, handed
// to the host as its handle and freed by the teardown at the end of the
// first kivo_display. No global variable holds it: callbacks find it again
// through their callback data (GetGlobals, GetTBarGlobals, GetMnuGlobals).
//
// The record is large (every table has its full size), so it lives on the
// heap only.
//
// data/ holds this record and what every module of the panel shares: the
// records inside it (records.h), the lookups from a handle or callback data
// to its instance (lookup.cpp, declared here), run state and progress
// (progress.h), the operator dialogs (dialogs.h), number text
// (str_format.h), the toolbar strips and their template tables
// (toolbars.h, tool_tables.h) and the window assembly (assembly.h). What
// the panel's other modules hold: front_panel/README.md.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/records.h"
#include "data/toolbars.h"
#include "gp/panel_config.h"

struct TestNode;  // a node of the check window's tree (test.h)

// Second 32-bit word of every instance.
constexpr int32_t INSTANCE_MAGIC = 0x1039;
// Mezzanine type of the КИВО module.
constexpr int16_t KIVO_MODULE_TYPE = 57;
// Size of the module driver's calibration image.
constexpr int32_t CALIB_IMAGE_SIZE = 944;
// Progress kinds: -1 (the acquisition loop) and 0 to 11.
constexpr int PROC_KINDS = 12;

// The function windows, as fnShown and fnNode index them.
enum FnWindow {
  FN_SPECTRUM = 0,
  FN_HISTOGRAM = 1,
  FN_MEASURE = 2,
  FN_PULSE = 3,
  FN_GENERATOR = 4,
  FN_TEMPERATURE = 5,
  FN_CHECK = 6,
  FN_LOG = 7,
};

// Rows of the trigger toolbar (tbTrigger) that the panel's code works.
enum TriggerRow {
  TRG_RUN = 2,             // "Пуск"
  TRG_STOP = 3,            // "Стоп"
  TRG_CYCLE = 4,           // "Цикл"
  TRG_MASTER = 8,
  TRG_SOURCE = 9,
  TRG_IMPEDANCE_1M = 10,   // "Входное сопротивление 1 МОм"
  TRG_IMPEDANCE_50 = 11,   // "Входное сопротивление 50 Ом"
  TRG_REF_MASTER = 14,
  TRG_REF_SOURCE = 15,
  TRG_EVENT = 18,
  TRG_PRETRIGGER = 20,
  TRG_DURATION_LABEL = 24,
  TRG_DURATION1 = 25,
  TRG_DURATION2 = 26,
  TRG_DURATION_MODE = 27,
  TRG_LEVEL_LABEL = 29,
  TRG_LEVEL1 = 30,
  TRG_LEVEL2 = 31,
  TRG_RISE = 32,
  TRG_FALL = 33,
  TRG_ROWS = 35,
};

// The time graph's toolbar row of "Вернуть время".
constexpr int TIME_ROW_UNDO_TIME = 10;

// One row of the device table: one module on its carrier.
struct DeviceEntry {
  int16_t type = 0;
  std::string rsrcName;  // the carrier's VISA resource name
  std::string name;      // "КИВО <panelTitle>"
  uint32_t carrierSession = 0;
  uint32_t session = 0;  // 0 not open; calls on it only for values above 1
  uint16_t position = 0;
  int16_t inUse = 0;
  int16_t ready = 0;
};

// One module input.
struct ChannelRec {
  DeviceEntry* device = nullptr;
  int16_t input = 0;
  int16_t coupling = 0;
  int16_t bandwidth = 0;
  double inputAux = 0;
  double measValue = 0;
};

// One row of the measurement table (rows 1 to MSR_MAX_ROWS; the record of
// row k describes table row k).
constexpr int MSR_MAX_ROWS = 30;
struct MsrRow {
  int32_t intervalMode = 0;  // 0 whole record, 1 visible screen, 2 between the cursors, 3 segment
  double t1 = 0, t2 = 0;     // the interval, seconds
  SignalRec* measSignal = nullptr;
  SignalRec* refSignal = nullptr;  // a phase row's reference
  double loadR = 0;          // ohms, for the power row
  double average = 0;        // the running average of column 4
};

// Pulse records whose release waits until the running pulse search ends;
// with the instance it frees them and those its signals still hold.
struct PulseStore {
  explicit PulseStore(SignalRec* pool) : pool(pool) {}
  PulseStore(const PulseStore&) = delete;
  PulseStore& operator=(const PulseStore&) = delete;
  ~PulseStore();
  SignalRec* pool;  // the instance's signal pool, 3 × SIGNALS_PER_KIND records
  std::vector<PulseRec*> waiting;
};

struct Globals {
  int32_t workMode = 0;
  int32_t magic = 0;  // INSTANCE_MAGIC
  uint32_t moduleSession = 0;
  int32_t panelState = 0;  // 0 windows not built, -1 being built, 1 built
  int32_t hostPanel = 0;
  std::string panelTitle;  // "мез.№ <position> на <carrier>" ("mez.No <position> on <carrier>" in English)
  std::string carrierName;  // the carrier's name as its driver gave it
  PanelConfig config = {};
  // window handles
  int32_t mainPanel = 0, imagesPanel = 0, mainMenuBar = 0, armPanel = 0, aboutPanel = 0;
  int32_t toolbarPanel0 = 0;  // the time graph's toolbar host
  int32_t msrPanel = 0, msrParamPanel = 0, impPanel = 0, impSearchPanel = 0, impExtraPanel = 0;
  int32_t gnrPanel = 0, tmpPanel = 0, tstPanel = 0, logPanel = 0;
  int32_t fnPanels[8] = {};
  // run state; the progress thread reads these, so each is atomic
  std::atomic<int32_t> quitRequest = 0;
  std::atomic<int32_t> runBusy = 0;
  int32_t settingsDirty = 0;
  int32_t dataStale = 0;
  int32_t loopActive = 0;  // 1 while the acquisition loop runs (gp/run.h)
  // 1 from the acquisition's procSTART(PROC_ACQUISITION) until the run goes
  // idle: only such a run does continuous mode keep busy (data/progress.h).
  int32_t acquiring = 0;
  int32_t knobPos = 0;  // the control panel's time knob where it was last seen
  int32_t fnShown[8] = {};
  BasePanel* fnNode[8] = {};  // spectrum, histogram, MSR, IMP, GNR, TMP, TST, LOG
  int32_t mfuncMenuBar = 0;  // the time graph's pull-down of function windows (MFUNC), once loaded
  // Every pull-down menu bar the instance loaded (they belong to no panel,
  // so no panel's discard takes them): discarded with the instance.
  std::vector<int32_t> pulldowns;
  std::atomic<int16_t> stopFlag = 0;
  int32_t language = 0;
  int32_t nextLanguage = 0;
  // toolbar item copies, one array per strip group (rows of the template tables)
  ToolItem tbTrigger[TRG_ROWS] = {};      // the trigger toolbar
  ToolItem tbMsr[7] = {};           // the measurement window
  ToolItem tbMsrParam[21] = {};     // its parameter window
  ToolItem tbPulse[10] = {};        // the pulse window
  ToolItem tbPulseSearch[15] = {};  // its search-parameter window
  ToolItem tbPulseMore[18] = {};    // its additional window
  ToolItem tbGnr[8] = {};           // the generator window
  ToolItem tbTst[8] = {};           // the check window
  ToolItem tbTmp[6] = {};           // the temperature window
  ToolItem tbLog[5] = {};           // the check-log window
  GraphRec graphs[4] = {};
  int32_t activeCursor = 0;  // 1 or 2: the cursor the mouse and keys move; 0 before the first graph event
  int32_t selGraph = 0, selSlot = 0;  // the selected slot, whose parameter window is shown
  // window-tree nodes
  BasePanel* bpRoot = nullptr;
  BasePanel* bpFunc = nullptr;
  BasePanel* bpArm = nullptr;
  BasePanel* bpTrg = nullptr;
  BasePanel* bpMsr = nullptr;
  BasePanel* bpMsrParam = nullptr;
  BasePanel* bpImp = nullptr;
  BasePanel* bpImpSearch = nullptr;
  BasePanel* bpImpExtra = nullptr;
  BasePanel* bpGnr = nullptr;
  BasePanel* bpTmp = nullptr;
  BasePanel* bpTst = nullptr;
  BasePanel* bpLog = nullptr;
  // progress (see data/progress.h)
  std::atomic<int32_t> progressThread = 0;  // non-zero while the progress thread is to run
  std::thread progressPool;                 // the one thread of the progress pool
  std::mutex progressMutex;                 // guards the progress thread's rest ...
  std::condition_variable progressWake;     // ... which procSTOP ends early
  int32_t procKind = 0;
  std::atomic<double> procExpected = 0;
  std::atomic<double> procElapsed = 0;
  std::atomic<double> procStart = 0;
  int32_t procCount = 0;
  double procUnitTime[PROC_KINDS] = {};
  // devices and signals
  int32_t devCount = 0;
  DeviceEntry devices[5] = {};
  int32_t kindCount[3] = {};
  ChannelRec channels[2] = {};
  FormulaTable formulas[2] = {};
  SignalRec signalPool[3][2] = {};
  SignalRec* kindList[3][SIGNALS_PER_KIND] = {};  // per kind, the live signals in pool order
  MsrRow msrRows[31] = {};
  int32_t msrCurrentRow = 0;  // the measurement table's row the parameter window edits; 0 none
  std::string tempDir;  // the instance's temporary directory
  bool tempDirMade = false;  // made by this instance: only then is it emptied and removed
  int tempDirLock = -1;  // holds the lock of the temporary directory's lock file while it is the instance's
  int quitHandler = 0;   // the instance's quit handler of the event loop (ui::addQuitHandler), 0 none
  std::string lastDir;  // the project directory, later the file dialogs' last one
  std::atomic<int32_t> drvStatus = 0;
  void* calibImage = nullptr;
  int32_t calibSize = 0;
  int32_t checkCount = 0;
  // the check window's tree of checks, whose nodes are released with the instance
  std::shared_ptr<TestNode> checkTree;
  // the panel's own calibration block when the driver gives none
  unsigned char ownCalibImage[CALIB_IMAGE_SIZE] = {};
  // the pulse search window's interval and the polarity of the pulses it
  // looks for (0 positive, 1 negative, 2 all), as its menus chose them
  IntervalRec impInterval = {};
  int32_t impPolarity = 0;
  // the pulse window: the measured and the reference signal (none: nullptr)
  SignalRec* impSignal = nullptr;
  SignalRec* impRefSignal = nullptr;
  // the delay's marked points: measured pulse (-1 none), its point (1 or
  // 7), reference pulse, its point
  double impDelayMark[4] = {};
  // the first measured and the first reference pulse of the phase pairing
  double impPhaseFirst[2] = {};
  // the edge pairs of the additional-measurement window: 0 the rising-edge
  // button shown (the rising edge chosen), 1 the falling-edge one
  int32_t impRefEdge = 0;   // rows 12 and 13
  int32_t impMeasEdge = 0;  // rows 15 and 16
  // the last search's window: the time of its first value and the spacing
  // of its values, s (the markers, period and phase are counted in them)
  double impOrigin = 0, impStep = 0;
  // 1 while a pulse measurement runs; the pulse records released meanwhile
  // wait in impDeferred for its end, as the search may still write them
  int32_t impBusy = 0;
  PulseStore impDeferred{&signalPool[0][0]};
  // 1 while a save or load of signals runs, and while a run of checks runs
  // (data/one_at_a_time.h)
  int32_t fileBusy = 0;
  int32_t checkBusy = 0;
};

// The instance record's first two words keep their places: the lookups of
// other code recognise an instance by its second word.
static_assert(offsetof(Globals, workMode) == 0);
static_assert(offsetof(Globals, magic) == 4);

// Allocates a zero-filled instance with its magic and initial axis records,
// and enters it in the registry of live instances; nullptr when memory runs
// out.
Globals* NewGlobals();
// Takes the instance out of the registry and frees it.
void FreeGlobals(Globals* g);
// True for a live instance: the registry decides, never a word read
// through a pointer that may be freed or of another type.
bool IsInstance(const void* p);

// Window-tree nodes register with their owner, so that a node given as
// callback data leads to its instance.
void RegisterNode(const void* node, Globals* owner);
void UnregisterNode(const void* node);
// The live instance that owns a registered node, or nullptr.
Globals* GetNodeOwner(const void* node);

// The instance of a panel or control callback: the callback data itself,
// or the panel's callback data (an instance, or a node of the window tree).
Globals* GetGlobals(void* callbackData, int panel);
// The instance of a toolbar item callback: the callback data, or the
// toolbar's own callback data.
Globals* GetTBarGlobals(void* callbackData, void* toolbarData);
// The same with the toolbar's handle: its callback data is looked up.
Globals* GetTBarGlobals(void* callbackData, int toolbar);
// The live instance whose signal pool holds this record, or nullptr: a
// signal's menu item carries the signal as its callback data.
Globals* GetSignalOwner(const void* signal);
// The instance of a menu callback.
Globals* GetMnuGlobals(void* callbackData, int menuBar, int panel);
// Index 0 to 3 of the graph whose window is panel; -1 when none is.
int GetGraphs(Globals* g, int panel);

// For tests: the next NewGlobals fails as if memory ran out.
void FailNextNewGlobals();
