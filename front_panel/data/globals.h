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
// records inside it (records.h) and the small questions asked of them
// (record_queries.h), the lookups from a handle or callback data to its
// instance (lookup.cpp, declared here), the choice of a text by the
// instance's language (language.h), the guard of one operation of a kind at
// a time (one_at_a_time.h), run state and progress (progress.h), the
// operator dialogs (dialogs.h), number text (str_format.h), the toolbar
// strips and their template tables (toolbars.h, tool_tables.h), the window
// assembly (assembly.h) and the start-up settings it ends with (startup.h).
// What the panel's other modules hold: front_panel/README.md.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
  TRG_RESET_PANEL = 5,     // "Сброс панели"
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

// Rows of a graph's toolbar (GraphRec::toolbar): the time, spectrum and
// histogram graphs each load 20 rows of armgm_c from row 20 * graph on.
enum GraphToolbarRow {
  GRAPH_TB_TITLE = 0,  // its tip is the graph window's title
  GRAPH_TB_ADD = 3,    // "Добавить сигнал"
  GRAPH_TB_SAVE = 4,   // "Сохранить сигнал"
  // the time graph
  GRAPH_TB_TIME = 7,        // "Время измерения, с"
  GRAPH_TB_DT = 9,          // "Период дискретизации, с"
  GRAPH_TB_UNDO_TIME = 10,  // "Вернуть время"
  GRAPH_TB_FUNCTIONS = 12,  // "Дополнительные функции"
  // the spectrum graph
  GRAPH_TB_SPECTRUM_RANGE = 7,   // "Диапазон спектра, Гц"
  GRAPH_TB_SPECTRUM_STEP = 9,    // "Период дискретизации, Гц"
  GRAPH_TB_FFT_WINDOW = 11,      // "Преобразование входного сигнала"
  GRAPH_TB_FFT_UNITS = 13,       // "Режим шкалы Y"
  GRAPH_TB_FFT_VOLT_LABEL = 15,  // "Опорное напряжение, В"
  GRAPH_TB_FFT_VOLT = 16,
  GRAPH_TB_FFT_LOAD_LABEL = 17,  // "Нагрузка опорной мощности 1 мВт, Ом"
  GRAPH_TB_FFT_LOAD = 18,
  // the histogram graph
  GRAPH_TB_HIST_SEGMENTS = 12,  // "Число отрезков гистограммы"
  GRAPH_TB_HIST_BEGIN = 15,     // "Начало измерения, с"
  GRAPH_TB_HIST_END = 17,       // "Конец измерения, с"
  GRAPH_TB_HIST_INTERVAL = 18,  // "Вся область"
  GRAPH_TB_ROWS = 20,
};
static_assert(sizeof(GraphRec::toolbar) / sizeof(ToolItem) == GRAPH_TB_ROWS);

// Rows of a signal's strip (GraphSlot::slotToolbar): 21 rows of armc_c
// from row 21 * the signal's kind on.
enum SlotToolbarRow {
  SLOT_TB_NAME = 0,    // "Имя сигнала"
  SLOT_TB_COLOUR = 1,  // "Цвет сигнала"
  SLOT_TB_SHOWN = 2,   // "Отображение сигнала"
  SLOT_TB_COMMON = 3,  // the rows above: all a signal shows away from its home graph
  SLOT_TB_RANGE = 3,   // the range menu button
  // a channel signal
  SLOT_TB_CLOSED = 6,     // "Закрытый вход"
  SLOT_TB_OPEN = 7,       // "Открытый вход"
  SLOT_TB_BANDWIDTH = 8,  // the bandwidth menu button
  // a computed signal
  SLOT_TB_WAVEFORM = 4,  // the waveform menu button
  SLOT_TB_BUILD = 5,     // "Построить сигнал"
  SLOT_TB_FORMULA = 7,   // "Введите формулу"
  SLOT_TB_EDITOR = 8,    // "Редактор формулы"
  SLOT_TB_ROWS = 21,
};
static_assert(sizeof(GraphSlot::slotToolbar) / sizeof(ToolItem) == SLOT_TB_ROWS);

// Rows of the measurement window's toolbar (tbMsr, armp_c).
enum MsrToolbarRow {
  MSR_TB_MEASURE = 2,     // "Измерить"
  MSR_TB_ADD = 3,         // "Добавить"
  MSR_TB_DELETE = 4,      // "Удалить"
  MSR_TB_RESET = 5,       // "Сброс измерений"
  MSR_TB_PARAMETERS = 6,  // "Параметры измерения"
  MSR_TB_ROWS = 7,
};

// Rows of the measurement-parameter window (tbMsrParam, armpq_c).
enum MsrParamRow {
  MSRP_TB_LABEL = 0,       // "Параметр" (the row number once a row is chosen)
  MSRP_TB_PARAMETER = 1,   // the parameter ring
  MSRP_TB_MEASURED = 4,    // the measured signal's picker
  MSRP_TB_REF_LABEL = 5,   // "Опорн."
  MSRP_TB_REFERENCE = 6,   // the reference signal's picker
  MSRP_TB_LOAD_LABEL = 7,  // "R,Ом"
  MSRP_TB_LOAD = 8,        // "Сопротивление резистора, Ом"
  MSRP_TB_FORMAT = 11,     // "Формат числа"
  MSRP_TB_PRECISION = 12,  // "Точность числа"
  MSRP_TB_BEGIN = 15,      // "Начало измерения, с"
  MSRP_TB_END = 17,        // "Конец измерения, с"
  MSRP_TB_INTERVAL = 18,   // "Вся область"
  MSRP_TB_ROWS = 21,
};

// Rows of the pulse window's toolbar (tbPulse, armi_c).
enum PulseToolbarRow {
  PULSE_TB_SEARCH = 2,    // "Поиск импульсов"
  PULSE_TB_SIGNAL = 3,    // the measured signal's picker
  PULSE_TB_POLARITY = 4,  // "Положит.импульсы"
  PULSE_TB_SETTINGS = 5,  // "Входные параметры поиска импульсов"
  PULSE_TB_MARKS = 6,     // "Рисовать точки импульсов"
  PULSE_TB_MORE = 8,      // "Дополнительные параметры измерения"
  PULSE_TB_ROWS = 10,
};

// Rows of the pulse-search-parameter window (tbPulseSearch, armip_c).
enum PulseSearchRow {
  PSEARCH_TB_CAPACITY = 1,   // "Максим.число импульсов"
  PSEARCH_TB_MIN_WIDTH = 3,  // "Порог длительности, с"
  PSEARCH_TB_ZERO = 6,       // "Уровень нуля, В"
  PSEARCH_TB_AMPLITUDE = 8,  // "Порог амплитуды, В"
  PSEARCH_TB_BEGIN = 11,     // "Начало измерения, с"
  PSEARCH_TB_END = 13,       // "Конец измерения, с"
  PSEARCH_TB_INTERVAL = 14,  // "Вся область"
  PSEARCH_TB_ROWS = 15,
};

// Rows of the additional pulse-measurement window (tbPulseMore, armid_c).
enum PulseMoreRow {
  PMORE_TB_PERIOD = 1,        // "Период сигнала, с"
  PMORE_TB_DUTY = 4,          // "Скважность сигнала"
  PMORE_TB_PHASE = 7,         // "Разница фаз измеряемого и опорного сигнала, град"
  PMORE_TB_REFERENCE = 8,     // the reference signal's picker
  PMORE_TB_PHASE_MARKS = 9,   // "Рисовать точки фазы"
  PMORE_TB_REF_RISING = 12,   // "Фронт/Срез опорного сигнала"
  PMORE_TB_REF_FALLING = 13,
  PMORE_TB_DELAY = 14,        // "Задержка относительно опорного сигнала, с"
  PMORE_TB_MEAS_RISING = 15,  // "Фронт/Срез сигнала"
  PMORE_TB_MEAS_FALLING = 16,
  PMORE_TB_DELAY_MARKS = 17,  // "Рисовать точки задержки"
  PMORE_TB_ROWS = 18,
};

// Rows of the generator window's toolbar (tbGnr, armgnr_c).
enum GeneratorRow {
  GNR_TB_MODE = 3,        // "Режим генерации"
  GNR_TB_CONNECTION = 4,  // "Коммутация"
  GNR_TB_ROWS = 8,
};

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
  // 1 from a stop during the acquisition loop until the loop has ended:
  // procSTART then leaves the run state cleared (data/progress.h).
  int32_t stopRequest = 0;
  int32_t settingsDirty = 0;
  int32_t dataStale = 0;
  int32_t loopActive = 0;  // 1 while the acquisition loop runs (gp/run.h)
  // 1 from a run command until its loop begins (gp/run.h)
  int32_t runPosted = 0;
  // The operator's operations (gp/run.h): how many are in hand, those that
  // wait their turn, 1 while the loop runs them between its passes, and 1
  // while they are being run.
  int32_t operations = 0;
  std::deque<std::function<void()>> waitingOperations;
  int32_t loopBetweenPasses = 0;
  int32_t runningWaiting = 0;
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
  ToolItem tbTrigger[TRG_ROWS] = {};             // the trigger toolbar
  ToolItem tbMsr[MSR_TB_ROWS] = {};              // the measurement window
  ToolItem tbMsrParam[MSRP_TB_ROWS] = {};        // its parameter window
  ToolItem tbPulse[PULSE_TB_ROWS] = {};          // the pulse window
  ToolItem tbPulseSearch[PSEARCH_TB_ROWS] = {};  // its search-parameter window
  ToolItem tbPulseMore[PMORE_TB_ROWS] = {};      // its additional window
  ToolItem tbGnr[GNR_TB_ROWS] = {};              // the generator window
  ToolItem tbTst[8] = {};                        // the check window
  ToolItem tbTmp[6] = {};                        // the temperature window
  ToolItem tbLog[5] = {};                        // the check-log window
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
