// Faults injected through the simulated stand, one row per driver call site
// of the front panel: kivo_init, the first display, a channel coming onto
// and leaving the time graph, each call of the acquisition on the first and
// on a later record of a continuous run, the read-only command, the stop
// commands, the configuration, reset and version items of the utilities
// menu, the checks from their window and from the menu, the generator, the
// temperatures, the teardown, a driver that cannot give its status texts and
// a carrier that leaves the stand between kivo_init and use. Each row runs
// the panel from its first display to its close with the operator's action
// that reaches the call, and shows what the operator is told (a popup, a
// check-log line or nothing), that continuous mode ends on a negative status
// and not on a warning, that the run controls are back at rest, that the
// same action works once the fault is gone, and that no session and no
// temporary file is left once the panel is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/globals.h"
#include "drivers/drv_status.h"
#include "drivers/nestdrv.h"
#include "gp/run.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "kivo_util.h"
#include "panel_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "sim/status_text.h"
#include "toolbar/toolbar.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace fs = std::filesystem;

namespace {

// A warning the stand can answer in place of success, with a text of its own.
constexpr ViStatus kWarn = VI_WARN_NSUP_ATTR_STATE;
constexpr int kGoIdle = 0x66CC;
const char* const kCarrier = "VXI0::1::INSTR";
const char* const kTitle = "КИВО";
const char* const kDevice = "КИВО мез.№ 2 на Крейт 1";
// The wiring question of the "ОК отключен" checks begins so.
const char* const kWiring = "Соедините при помощи кабелей SMA-SMA";
// A record whose transfer reports its progress twice (the driver moves
// 65,536 samples at a time), so that a stop asked for during it is seen
// whatever the transfer before it was.
constexpr int32_t kLongRecord = 65536 + 1024;

enum class Site {
  Init,          // kivo_init on the carrier's position
  FirstDisplay,  // the first kivo_display
  ChannelOn,     // the channel button brings C1 onto the time graph
  ChannelOff,    // and takes it off again
  Run,           // "Пуск" in continuous mode; the fault meets pass `record`
  Read,          // "Чтение" with a record in the module
  StopGo,        // the run button stops a continuous run
  StopItem,      // "Стоп" of the trigger toolbar does
  Configure,     // "Утилиты" > "Конфигурация"
  WindowCheck,   // "Проверить" in the check window, check `check`
  MenuCheck,     // "Утилиты" > "Проверка" > check `check`
  Reset,         // "Утилиты" > "Сброс"
  Version,       // "Справка" > "Версия"
  GenSet,        // "Установить" in the generator window, mode "ГНПТ"
  GenOff,        // the generator's mode "откл."
  Temperatures,  // "Опрос температуры"
  Teardown,      // the panel closed
};

enum class Inject {
  None,        // the stand answers `status` by itself
  Status,      // call number `nth` of `call` answers `status`
  Vanish,      // the carrier leaves the stand just before the action
  NeverReady,  // Run: the module never reports the record of pass `record`
  StopInRead,  // Run: the operator stops during the transfer of pass `record`
  Closed,      // the module session closed: the last channel left the time graph
};

enum class Trigger { Program, External };

// What the operator is told: a message popup, a popup with a button
// (the driver error popup of the check window) or a check-log line that
// starts with the text.
struct Said {
  enum Kind { Popup, Generic, Line } kind = Popup;
  const char* text = nullptr;  // Popup: nullptr stands for "<call>: <driver's text>"
  const char* title = kTitle;
  const char* call = nullptr;  // the call a driver popup names; nullptr: the row's
};
Said driverPopup(const char* call = nullptr) { return {Said::Popup, nullptr, kTitle, call}; }
Said popup(const char* text, const char* title = kTitle) { return {Said::Popup, text, title}; }
Said errorPopup(const char* text) { return {Said::Generic, text, kDevice}; }
Said line(const char* text) { return {Said::Line, text}; }

// Continuous mode after the fault: BySign ends it on a negative status that
// went through the driver-status handling; Stays keeps it.
enum class Cycle { BySign, Stays };

struct Row {
  const char* name;
  Site site;
  const char* call = nullptr;  // the failing driver function
  ViStatus status = VI_ERROR_TMO;
  Inject inject = Inject::Status;
  unsigned nth = 1;  // which of its calls from the action on (Run: from pass `record` on); 0 every one
  const char* alsoCall = nullptr;  // a second call that fails with it (its first call from then on)
  ViStatus alsoStatus = VI_ERROR_TMO;
  std::vector<Said> said = {};
  Cycle cycle = Cycle::BySign;
  // Run
  int record = 1;
  // Run, StopGo, StopItem: transfers from the action on; -1: record - 1
  // (the failing pass reads nothing), for a stop 1 (the stop comes in the
  // second record's wait)
  int reads = -1;
  bool goesOn = false;  // the loop does not end by itself: the operator stops it
  Trigger trigger = Trigger::Program;
  bool ampPhase = false;      // the working mode of amplitude and phase
  bool temperatures = false;  // the temperature window shown
  bool longRecord = false;
  // checks: 0 the self-test, 1 to 3 the "ОК отключен" checks
  int check = 0;
  // Init: kivo_init still makes an instance
  bool instance = false;
  // the driver kept a module session it refused to close
  bool leftOpen = false;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

ViStatus answered(const Row& r) { return r.inject == Inject::Vanish ? VI_ERROR_RSRC_NFOUND : r.status; }

// clang-format off
const std::vector<Row> kRows = {
    // ---- kivo_init: a failure is the result, silently; a warning of the connection is explained ----
    {.name = "TypeQueryFails", .site = Site::Init, .call = "nestdrv_m_type_q"},
    {.name = "TypeQueryWarns", .site = Site::Init, .call = "nestdrv_m_type_q", .status = kWarn, .instance = true},
    {.name = "ResourceNameFails", .site = Site::Init, .call = "viGetAttribute", .status = VI_ERROR_NSUP_ATTR},
    {.name = "ResourceNameWarns", .site = Site::Init, .call = "viGetAttribute", .status = kWarn, .instance = true},
    {.name = "ModuleInitFails", .site = Site::Init, .call = "kivodrv_init", .status = VI_ERROR_RSRC_NFOUND},
    {.name = "ModuleInitWarns", .site = Site::Init, .call = "kivodrv_init", .status = kWarn, .instance = true},
    {.name = "ConnectFails", .site = Site::Init, .call = "kivodrv_connect", .status = DRV_ERROR_NO_MODULE},
    {.name = "ConnectWarns", .site = Site::Init, .call = "kivodrv_connect", .status = kWarn,
     .said = {popup("Неопознанная ошибка инициализации")}, .instance = true},
    {.name = "ConnectWarnsAndTheSelfTestFails", .site = Site::Init, .call = "kivodrv_self_test", .alsoCall = "kivodrv_connect",
     .alsoStatus = kWarn, .said = {popup("Ошибка инициализации Истекло время ожидания")}, .instance = true},
    {.name = "ConnectWarnsAndTheSelfTestWarns", .site = Site::Init, .call = "kivodrv_self_test", .status = kWarn,
     .alsoCall = "kivodrv_connect", .alsoStatus = kWarn, .said = {popup("Неопознанная ошибка инициализации")}, .instance = true},
    {.name = "CarrierNameFails", .site = Site::Init, .call = "nestdrv_m_get_attribute", .instance = true},

    // ---- the first display: the panel keeps its own calibration block, silently ----
    // The stand's driver gives no image without a module session, which is how the panel asks.
    {.name = "CalibrationImageQueryFails", .site = Site::FirstDisplay, .call = "kivodrv_dataRPZU_Q", .status = VI_ERROR_INV_OBJECT,
     .inject = Inject::None, .cycle = Cycle::Stays},

    // ---- a channel onto the time graph: the input, the module set-up, the generator switched off ----
    {.name = "ChannelInputFails", .site = Site::ChannelOn, .call = "kivodrv_configInput", .said = {driverPopup()}},
    {.name = "ChannelInputWarns", .site = Site::ChannelOn, .call = "kivodrv_configInput", .status = kWarn, .said = {driverPopup()}},
    {.name = "ChannelSetUpFails", .site = Site::ChannelOn, .call = "kivodrv_config", .said = {driverPopup()}},
    {.name = "ChannelSetUpFailsWithoutText", .site = Site::ChannelOn, .call = "kivodrv_config", .alsoCall = "kivodrv_error_message",
     .said = {popup("kivodrv_config: 0xBFFF0015")}},
    {.name = "ChannelGeneratorOffFails", .site = Site::ChannelOn, .call = "kivodrv_offGenerator", .said = {driverPopup()}},
    {.name = "ChannelGeneratorOffWarns", .site = Site::ChannelOn, .call = "kivodrv_offGenerator", .status = kWarn, .said = {driverPopup()}},
    {.name = "CarrierGoneBeforeTheChannel", .site = Site::ChannelOn, .inject = Inject::Vanish,
     .said = {driverPopup("kivodrv_configInput"), driverPopup("kivodrv_offGenerator")}},
    // ---- and off it: the input switched off, then the session closed (its status ignored) ----
    {.name = "ChannelOffInputFails", .site = Site::ChannelOff, .call = "kivodrv_configInput", .said = {driverPopup()}},
    {.name = "ChannelOffInputWarns", .site = Site::ChannelOff, .call = "kivodrv_configInput", .status = kWarn, .said = {driverPopup()}},
    // The driver keeps a session it refuses to close; the panel forgets it all the same.
    {.name = "ChannelOffCloseFails", .site = Site::ChannelOff, .call = "kivodrv_close", .cycle = Cycle::Stays, .leftOpen = true},

    // ---- the acquisition: each configuration call, the arming, the wait, the transfer ----
    {.name = "PathFails", .site = Site::Run, .call = "kivodrv_configModeMeas", .said = {driverPopup()}},
    {.name = "PathFailsLater", .site = Site::Run, .call = "kivodrv_configModeMeas", .said = {driverPopup()}, .record = 2},
    {.name = "PathWarns", .site = Site::Run, .call = "kivodrv_configModeMeas", .status = kWarn, .said = {driverPopup()}},
    {.name = "PathWarnsLater", .site = Site::Run, .call = "kivodrv_configModeMeas", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "AmpPhaseSwitchesFail", .site = Site::Run, .call = "kivodrv_configIRAiF", .said = {driverPopup()}, .ampPhase = true},
    {.name = "AmpPhaseSwitchesFailLater", .site = Site::Run, .call = "kivodrv_configIRAiF", .said = {driverPopup()}, .record = 2, .ampPhase = true},
    {.name = "AmpPhaseSwitchesWarn", .site = Site::Run, .call = "kivodrv_configIRAiF", .status = kWarn, .said = {driverPopup()}, .ampPhase = true},
    {.name = "AmpPhaseSwitchesWarnLater", .site = Site::Run, .call = "kivodrv_configIRAiF", .status = kWarn, .said = {driverPopup()}, .record = 2, .ampPhase = true},
    {.name = "ModeFails", .site = Site::Run, .call = "kivodrv_configMode", .said = {driverPopup()}},
    {.name = "ModeFailsLater", .site = Site::Run, .call = "kivodrv_configMode", .said = {driverPopup()}, .record = 2},
    {.name = "ModeWarns", .site = Site::Run, .call = "kivodrv_configMode", .status = kWarn, .said = {driverPopup()}},
    {.name = "ModeWarnsLater", .site = Site::Run, .call = "kivodrv_configMode", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "TimingFails", .site = Site::Run, .call = "kivodrv_configTime", .said = {driverPopup()}},
    {.name = "TimingFailsLater", .site = Site::Run, .call = "kivodrv_configTime", .said = {driverPopup()}, .record = 2},
    {.name = "TimingWarns", .site = Site::Run, .call = "kivodrv_configTime", .status = kWarn, .said = {driverPopup()}},
    {.name = "TimingWarnsLater", .site = Site::Run, .call = "kivodrv_configTime", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "ReferenceFails", .site = Site::Run, .call = "kivodrv_configBaseFreq", .said = {driverPopup()}},
    {.name = "ReferenceFailsLater", .site = Site::Run, .call = "kivodrv_configBaseFreq", .said = {driverPopup()}, .record = 2},
    {.name = "ReferenceWarns", .site = Site::Run, .call = "kivodrv_configBaseFreq", .status = kWarn, .said = {driverPopup()}},
    {.name = "ReferenceWarnsLater", .site = Site::Run, .call = "kivodrv_configBaseFreq", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "TriggerSetUpFails", .site = Site::Run, .call = "kivodrv_configTrigger", .said = {driverPopup()}},
    {.name = "TriggerSetUpFailsLater", .site = Site::Run, .call = "kivodrv_configTrigger", .said = {driverPopup()}, .record = 2},
    {.name = "TriggerSetUpWarns", .site = Site::Run, .call = "kivodrv_configTrigger", .status = kWarn, .said = {driverPopup()}},
    {.name = "TriggerSetUpWarnsLater", .site = Site::Run, .call = "kivodrv_configTrigger", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "EventsFail", .site = Site::Run, .call = "kivodrv_configEvents", .said = {driverPopup()}, .trigger = Trigger::External},
    {.name = "EventsFailLater", .site = Site::Run, .call = "kivodrv_configEvents", .said = {driverPopup()}, .record = 2, .trigger = Trigger::External},
    {.name = "EventsWarn", .site = Site::Run, .call = "kivodrv_configEvents", .status = kWarn, .said = {driverPopup()}, .trigger = Trigger::External},
    {.name = "EventsWarnLater", .site = Site::Run, .call = "kivodrv_configEvents", .status = kWarn, .said = {driverPopup()}, .record = 2, .trigger = Trigger::External},
    {.name = "InputFails", .site = Site::Run, .call = "kivodrv_configInput", .said = {driverPopup()}},
    {.name = "InputFailsLater", .site = Site::Run, .call = "kivodrv_configInput", .said = {driverPopup()}, .record = 2},
    {.name = "InputWarns", .site = Site::Run, .call = "kivodrv_configInput", .status = kWarn, .said = {driverPopup()}},
    {.name = "InputWarnsLater", .site = Site::Run, .call = "kivodrv_configInput", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "StopBeforeArmingFails", .site = Site::Run, .call = "kivodrv_stop", .said = {driverPopup()}},
    {.name = "StopBeforeArmingFailsLater", .site = Site::Run, .call = "kivodrv_stop", .said = {driverPopup()}, .record = 3},
    {.name = "StopBeforeArmingWarns", .site = Site::Run, .call = "kivodrv_stop", .status = kWarn, .said = {driverPopup()}},
    {.name = "StopBeforeArmingWarnsLater", .site = Site::Run, .call = "kivodrv_stop", .status = kWarn, .said = {driverPopup()}, .record = 3},
    {.name = "ArmingFails", .site = Site::Run, .call = "kivodrv_trigger", .said = {driverPopup()}},
    {.name = "ArmingFailsLater", .site = Site::Run, .call = "kivodrv_trigger", .said = {driverPopup()}, .record = 2},
    {.name = "ArmingWarns", .site = Site::Run, .call = "kivodrv_trigger", .status = kWarn, .said = {driverPopup()}},
    {.name = "ArmingWarnsLater", .site = Site::Run, .call = "kivodrv_trigger", .status = kWarn, .said = {driverPopup()}, .record = 2},
    // The forced trigger's status is not looked at: without it no record comes, and the wait goes on.
    {.name = "ForcedTriggerFails", .site = Site::Run, .call = "kivodrv_trigger_auto", .cycle = Cycle::Stays, .goesOn = true, .trigger = Trigger::External},
    {.name = "ForcedTriggerFailsLater", .site = Site::Run, .call = "kivodrv_trigger_auto", .cycle = Cycle::Stays, .record = 2, .goesOn = true, .trigger = Trigger::External},
    {.name = "ForcedTriggerWarns", .site = Site::Run, .call = "kivodrv_trigger_auto", .status = kWarn, .cycle = Cycle::Stays, .reads = 2, .goesOn = true, .trigger = Trigger::External},
    {.name = "ReadyQueryFails", .site = Site::Run, .call = "kivodrv_ready_Q", .said = {driverPopup()}},
    {.name = "ReadyQueryFailsLater", .site = Site::Run, .call = "kivodrv_ready_Q", .said = {driverPopup()}, .record = 2},
    {.name = "ReadyQueryWarns", .site = Site::Run, .call = "kivodrv_ready_Q", .status = kWarn, .said = {driverPopup()}},
    {.name = "ReadyQueryWarnsLater", .site = Site::Run, .call = "kivodrv_ready_Q", .status = kWarn, .said = {driverPopup()}, .record = 2},
    {.name = "ReadyQueryFailsOnEveryCall", .site = Site::Run, .call = "kivodrv_ready_Q", .nth = 0, .said = {driverPopup()}},
    {.name = "TransferFails", .site = Site::Run, .call = "kivodrv_readWaveform", .said = {driverPopup()}, .reads = 1},
    {.name = "TransferFailsLater", .site = Site::Run, .call = "kivodrv_readWaveform", .said = {driverPopup()}, .record = 2, .reads = 2},
    {.name = "TransferWarns", .site = Site::Run, .call = "kivodrv_readWaveform", .status = kWarn, .said = {driverPopup()}, .reads = 1},
    {.name = "TransferWarnsLater", .site = Site::Run, .call = "kivodrv_readWaveform", .status = kWarn, .said = {driverPopup()}, .record = 2, .reads = 2},
    {.name = "TransferAborted", .site = Site::Run, .call = "kivodrv_readWaveform", .status = DRV_WARN_TRANSFER_ABORT, .said = {driverPopup()}, .reads = 1},
    {.name = "TransferStoppedByTheOperator", .site = Site::Run, .call = "kivodrv_readWaveform", .status = DRV_WARN_TRANSFER_ABORT,
     .inject = Inject::StopInRead, .said = {driverPopup()}, .reads = 1, .longRecord = true},
    {.name = "TransferStoppedByTheOperatorLater", .site = Site::Run, .call = "kivodrv_readWaveform", .status = DRV_WARN_TRANSFER_ABORT,
     .inject = Inject::StopInRead, .said = {driverPopup()}, .record = 2, .reads = 2, .longRecord = true},
    // The program trigger gives its record in time: one that never comes ends the run without a word.
    {.name = "NeverReady", .site = Site::Run, .inject = Inject::NeverReady, .cycle = Cycle::Stays},
    {.name = "NeverReadyLater", .site = Site::Run, .inject = Inject::NeverReady, .cycle = Cycle::Stays, .record = 2},
    {.name = "NeverReadyAndTheStopFails", .site = Site::Run, .call = "kivodrv_stop", .inject = Inject::NeverReady, .nth = 2, .cycle = Cycle::Stays},
    // The temperatures polled by the run command and by the run: a failed poll ends the run; a warning does not.
    {.name = "RunCommandsTemperaturesFail", .site = Site::Run, .call = "kivodrv_tmp_Q", .said = {driverPopup()}, .temperatures = true},
    // The poll after the ready answer fails: the run ends there, its record not taken, as in a later pass.
    {.name = "WaitsTemperaturesFail", .site = Site::Run, .call = "kivodrv_tmp_Q", .nth = 2, .said = {driverPopup()}, .reads = 0, .temperatures = true},
    {.name = "RunsTemperaturesFailLater", .site = Site::Run, .call = "kivodrv_tmp_Q", .said = {driverPopup()}, .record = 2, .reads = 1, .temperatures = true},
    {.name = "RunsTemperaturesWarn", .site = Site::Run, .call = "kivodrv_tmp_Q", .status = kWarn, .nth = 2, .said = {driverPopup()}, .reads = 2, .goesOn = true, .temperatures = true},
    {.name = "TemperaturesFailOnEveryPoll", .site = Site::Run, .call = "kivodrv_tmp_Q", .nth = 0, .said = {driverPopup()}, .temperatures = true},
    {.name = "RunsTemperaturesWarnLater", .site = Site::Run, .call = "kivodrv_tmp_Q", .status = kWarn, .said = {driverPopup()}, .record = 2, .reads = 3, .goesOn = true, .temperatures = true},
    // The driver cannot give the status's text: the popup names the call and the status in hexadecimal.
    {.name = "NoTextForTheFailure", .site = Site::Run, .call = "kivodrv_configMode", .alsoCall = "kivodrv_error_message",
     .said = {popup("kivodrv_configMode: 0xBFFF0015")}},
    {.name = "NoTextForTheWarning", .site = Site::Run, .call = "kivodrv_trigger", .status = kWarn, .alsoCall = "kivodrv_error_message",
     .said = {popup("kivodrv_trigger: 0x3FFF0084")}},
    {.name = "CarrierGoneBeforeTheRun", .site = Site::Run, .inject = Inject::Vanish, .said = {driverPopup("kivodrv_configModeMeas")}},

    // ---- "Чтение" ----
    {.name = "ReadReadyQueryFails", .site = Site::Read, .call = "kivodrv_ready_Q", .said = {driverPopup()}},
    {.name = "ReadReadyQueryWarns", .site = Site::Read, .call = "kivodrv_ready_Q", .status = kWarn, .said = {driverPopup()}},
    {.name = "ReadTransferFails", .site = Site::Read, .call = "kivodrv_readWaveform", .said = {driverPopup()}},
    {.name = "ReadTransferWarns", .site = Site::Read, .call = "kivodrv_readWaveform", .status = kWarn, .said = {driverPopup()}},

    // ---- the stop commands: the module stopped through the driver-status handling ----
    {.name = "RunButtonsStopFails", .site = Site::StopGo, .call = "kivodrv_stop", .said = {driverPopup()}},
    {.name = "RunButtonsStopWarns", .site = Site::StopGo, .call = "kivodrv_stop", .status = kWarn, .said = {driverPopup()}},
    // The module, not stopped, has its record by the end of the toolbar's pause, and the wait takes it.
    // The module keeps its arming, but the stop holds: its record is not taken, as with the run button.
    {.name = "ToolbarsStopFails", .site = Site::StopItem, .call = "kivodrv_stop", .said = {driverPopup()}},
    {.name = "ToolbarsStopWarns", .site = Site::StopItem, .call = "kivodrv_stop", .status = kWarn, .said = {driverPopup()}},

    // ---- "Конфигурация" ----
    {.name = "ConfigurationFails", .site = Site::Configure, .call = "kivodrv_configTime", .said = {driverPopup()}},
    {.name = "ConfigurationWarns", .site = Site::Configure, .call = "kivodrv_configTrigger", .status = kWarn, .said = {driverPopup()}},
    {.name = "ConfigurationOnAClosedSession", .site = Site::Configure, .call = "kivodrv_configModeMeas", .inject = Inject::Closed, .cycle = Cycle::Stays},

    // ---- the check window: the checks' own failures and every success go to the log ----
    {.name = "WindowSelfTestFails", .site = Site::WindowCheck, .call = "kivodrv_self_test",
     .said = {errorPopup("kivodrv_self_test   Истекло время ожидания"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},
    {.name = "WindowSelfTestFindsAFault", .site = Site::WindowCheck, .call = "kivodrv_self_test", .status = DRV_ERROR_SELF_TEST_FAILED,
     .said = {line("Самоконтроль модуля обнаружил неисправность"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},
    {.name = "WindowSelfTestWarns", .site = Site::WindowCheck, .call = "kivodrv_self_test", .status = kWarn,
     .said = {line("Самоконтроль: норма"), line("\"Самоконтроль\"  -  НОРМА")}, .cycle = Cycle::Stays},
    {.name = "WindowSelfTestFailsWithoutText", .site = Site::WindowCheck, .call = "kivodrv_self_test", .alsoCall = "kivodrv_error_message",
     .said = {errorPopup("kivodrv_self_test   0xBFFF0015"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},
    {.name = "WindowOkOff1Fails", .site = Site::WindowCheck, .call = "kivodrv_testOK_off1", .status = VI_ERROR_IO,
     .said = {errorPopup("kivodrv_testOK_off   Ошибка обмена с прибором"), line("\"ОК отключен 1\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays, .check = 1},
    {.name = "WindowOkOff2FindsAFault", .site = Site::WindowCheck, .call = "kivodrv_testOK_off2", .status = DRV_ERROR_OK_OFF2_FAILED,
     .said = {line("Проверка \"ОК отключен 2\" не пройдена"), line("\"ОК отключен 2\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays, .check = 2},
    {.name = "WindowOkOff3Warns", .site = Site::WindowCheck, .call = "kivodrv_testOK_off3", .status = kWarn,
     .said = {line("Тест \"ОК отключен 3\": норма"), line("\"ОК отключен 3\"  -  НОРМА")}, .cycle = Cycle::Stays, .check = 3},
    {.name = "WindowSelfTestOnAClosedSession", .site = Site::WindowCheck, .call = "kivodrv_self_test", .inject = Inject::Closed,
     .said = {line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},
    {.name = "CarrierGoneBeforeTheWindowsSelfTest", .site = Site::WindowCheck, .inject = Inject::Vanish,
     .said = {errorPopup("kivodrv_self_test   Ресурс не найден"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},

    // ---- the same checks from the menu: a popup titled by the outcome, the verdict in the log ----
    {.name = "MenuSelfTestFails", .site = Site::MenuCheck, .call = "kivodrv_self_test",
     .said = {popup("Истекло время ожидания", "Ошибка самоконтроля"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},
    {.name = "MenuSelfTestWarns", .site = Site::MenuCheck, .call = "kivodrv_self_test", .status = kWarn,
     .said = {popup("Самоконтроль: норма", "Результат самоконтроля"), line("\"Самоконтроль\"  -  НОРМА")}, .cycle = Cycle::Stays},
    {.name = "MenuOkOff1Fails", .site = Site::MenuCheck, .call = "kivodrv_testOK_off1", .status = VI_ERROR_IO,
     .said = {popup("Ошибка обмена с прибором", "Ошибка проверки \"ОК отключен 1\""), line("\"ОК отключен 1\"  -  НЕ НОРМА")},
     .cycle = Cycle::Stays, .check = 1},
    {.name = "MenuOkOff2FindsAFault", .site = Site::MenuCheck, .call = "kivodrv_testOK_off2", .status = DRV_ERROR_OK_OFF2_FAILED,
     .said = {popup("Проверка \"ОК отключен 2\" не пройдена", "Ошибка проверки \"ОК отключен 2\""), line("\"ОК отключен 2\"  -  НЕ НОРМА")},
     .cycle = Cycle::Stays, .check = 2},
    {.name = "MenuOkOff3Warns", .site = Site::MenuCheck, .call = "kivodrv_testOK_off3", .status = kWarn,
     .said = {popup("Тест \"ОК отключен 3\": норма", "Результат проверки \"ОК отключен 3\""), line("\"ОК отключен 3\"  -  НОРМА")},
     .cycle = Cycle::Stays, .check = 3},
    {.name = "MenuSelfTestOnAClosedSession", .site = Site::MenuCheck, .call = "kivodrv_self_test", .inject = Inject::Closed,
     .said = {popup("Нет сеанса связи с модулем", "Ошибка самоконтроля"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},
    {.name = "CarrierGoneBeforeTheMenusSelfTest", .site = Site::MenuCheck, .inject = Inject::Vanish,
     .said = {popup("Ресурс не найден", "Ошибка самоконтроля"), line("\"Самоконтроль\"  -  НЕ НОРМА")}, .cycle = Cycle::Stays},

    // ---- "Сброс" and "Версия" look at no status ----
    {.name = "ResetFails", .site = Site::Reset, .call = "kivodrv_reset", .cycle = Cycle::Stays},
    {.name = "ResetWarns", .site = Site::Reset, .call = "kivodrv_reset", .status = kWarn, .cycle = Cycle::Stays},
    {.name = "ResetOnAClosedSession", .site = Site::Reset, .call = "kivodrv_reset", .inject = Inject::Closed, .cycle = Cycle::Stays},
    {.name = "DriverVersionFails", .site = Site::Version, .call = "kivodrv_revision_query", .cycle = Cycle::Stays},
    {.name = "CarrierDriverVersionFails", .site = Site::Version, .call = "nestdrv_revision_query", .cycle = Cycle::Stays},

    // ---- the generator ----
    {.name = "GeneratorSetFails", .site = Site::GenSet, .call = "kivodrv_setGenerator", .said = {driverPopup()}},
    {.name = "GeneratorSetWarns", .site = Site::GenSet, .call = "kivodrv_setGenerator", .status = kWarn, .said = {driverPopup()}},
    {.name = "GeneratorSetWarnsWithoutText", .site = Site::GenSet, .call = "kivodrv_setGenerator", .status = kWarn,
     .alsoCall = "kivodrv_error_message", .said = {popup("kivodrv_setGenerator: 0x3FFF0084")}},
    {.name = "GeneratorOffFails", .site = Site::GenOff, .call = "kivodrv_offGenerator", .said = {driverPopup()}},
    {.name = "GeneratorOffWarns", .site = Site::GenOff, .call = "kivodrv_offGenerator", .status = kWarn, .said = {driverPopup()}},
    {.name = "GeneratorSetOnAClosedSession", .site = Site::GenSet, .call = "kivodrv_setGenerator", .inject = Inject::Closed, .cycle = Cycle::Stays},
    {.name = "GeneratorOffOnAClosedSession", .site = Site::GenOff, .call = "kivodrv_offGenerator", .inject = Inject::Closed, .cycle = Cycle::Stays},
    {.name = "CarrierGoneBeforeTheGenerator", .site = Site::GenSet, .inject = Inject::Vanish, .said = {driverPopup("kivodrv_setGenerator")}},

    // ---- "Опрос температуры" ----
    {.name = "TemperaturesFail", .site = Site::Temperatures, .call = "kivodrv_tmp_Q", .said = {driverPopup()}},
    {.name = "TemperaturesWarn", .site = Site::Temperatures, .call = "kivodrv_tmp_Q", .status = kWarn, .said = {driverPopup()}},
    {.name = "TemperaturesOnAClosedSession", .site = Site::Temperatures, .call = "kivodrv_tmp_Q", .inject = Inject::Closed, .cycle = Cycle::Stays},
    {.name = "CarrierGoneBeforeTheTemperatures", .site = Site::Temperatures, .inject = Inject::Vanish, .said = {driverPopup("kivodrv_tmp_Q")}},

    // ---- the teardown closes the module session, its status ignored ----
    {.name = "CloseFails", .site = Site::Teardown, .call = "kivodrv_close", .cycle = Cycle::Stays, .leftOpen = true},
    {.name = "CloseWarns", .site = Site::Teardown, .call = "kivodrv_close", .status = kWarn, .cycle = Cycle::Stays},
    {.name = "CarrierGoneBeforeTheClose", .site = Site::Teardown, .inject = Inject::Vanish, .cycle = Cycle::Stays},
};
// clang-format on

class Faults : public PanelTest, public ::testing::WithParamInterface<Row> {
 protected:
  Faults() {
    util::setClock(&clock);
    sim::useClock(&clock);
  }
  ~Faults() override {
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }
  void SetUp() override {
    PanelTest::SetUp();
    op.onAnswer([this](const ui::PopupRequest& r, const ui::PopupReply&) { asked.push_back(r); });
  }

  // ---- the stand ----

  static sim::Stand& stand() { return sim::stand(); }
  static sim::Module& module() { return stand().resources[0].position(2).module; }
  static unsigned calls(const char* operation) { return stand().calls(operation); }
  static unsigned reads() { return calls("kivodrv_readWaveform"); }

  // The row's fault, from now on: the call's next calls are counted from here.
  void inject(const Row& row) {
    switch (row.inject) {
      case Inject::None:
        return;
      case Inject::Status:
        break;
      case Inject::Vanish:
        stand().vanish(kCarrier);
        break;
      case Inject::NeverReady:
        module().unit.acquisition = sim::Acquisition::Never;
        break;
      case Inject::StopInRead:
        return;  // the operator's stop, scripted with the run
      case Inject::Closed:
        EXPECT_TRUE(channelButton(0));
        EXPECT_EQ(g->devices[0].session, 0u);
        injectedAt = calls(row.call);
        return;
    }
    if (row.call) {
      injectedAt = calls(row.call) + std::max(row.nth, 1u);
      stand().failOn(row.call, row.nth == 0 ? sim::kEveryCall : injectedAt, row.status);
    }
    if (row.alsoCall) stand().failOn(row.alsoCall, calls(row.alsoCall) + 1, row.alsoStatus);
  }
  // The row's call met its fault.
  void expectMet(const Row& row) {
    if (!row.call || row.inject == Inject::Vanish) return;
    const std::vector<sim::Call> log = stand().log(row.call);
    if (row.inject == Inject::None) {
      ASSERT_FALSE(log.empty()) << row.call << " is called";
      EXPECT_EQ(log.back().status, row.status);
      return;
    }
    if (row.inject == Inject::Closed) {
      EXPECT_EQ(log.size(), injectedAt) << "no call on a closed session";
      return;
    }
    if (row.inject == Inject::StopInRead) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back().status, row.status) << "the transfer was stopped";
      return;
    }
    ASSERT_GE(log.size(), injectedAt) << row.call << " is called";
    EXPECT_EQ(log[injectedAt - 1].status, row.status) << row.call << " call " << injectedAt;
  }
  void mend() {
    stand().faults.clear();
    module().unit.acquisition = sim::Acquisition::Normal;
  }

  // ---- the operator ----

  bool pressItem(const ToolItem& item) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(item.toolbar, item.position, p, c);
    return op.press(p, c);
  }
  bool run() { return pressItem(g->tbTrigger[TRG_RUN]); }
  bool stopItem() { return pressItem(g->tbTrigger[TRG_STOP]); }
  bool go() { return op.press(g->armPanel, gp_uir::ARM_GO); }
  bool readButton() { return op.press(g->armPanel, gp_uir::ARM_GO_3); }
  bool cycle(int on) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(g->tbTrigger[TRG_CYCLE].toolbar, g->tbTrigger[TRG_CYCLE].position, p, c);
    return op.edit(p, c, on);
  }
  bool window(int item) { return op.pickMenu(g->mfuncMenuBar, item); }
  bool menu(int item) { return op.pickMenu(g->mainMenuBar, item); }
  SignalRec* c1() { return g->kindList[SIGNAL_CHANNEL][0]; }
  bool channelButton(int on) { return op.edit(g->armPanel, c1()->chButton, on); }
  // A setting the module must learn, set again to its value: the next pass
  // configures the module.
  bool touchSetting() { return op.edit(g->armPanel, gp_uir::ARM_AUTOTRIG, int(g->config.autoTrigger)); }
  bool generatorMode(int mode) {
    const ToolItem& it = g->tbGnr[3];
    return op.edit(it.valuePanel, it.valueCtrl, mode);
  }
  bool generatorSet() { return pressItem(g->tbGnr[2]); }
  bool startChecks() { return pressItem(g->tbTst[2]); }
  // Runs a continuous acquisition and stops it from the run button while
  // it waits for record `stopAt` (counted from now).
  void continuousRun(unsigned stopAt) {
    if (g->config.cycleMode == 0) {
      EXPECT_TRUE(cycle(1));
    }
    const unsigned from = reads();
    op.when([this, from, stopAt] { return reads() == from + stopAt - 1 && value(gp_uir::ARM_WAIT) == 1; },
            [this] { EXPECT_TRUE(go()); });
    EXPECT_TRUE(run());
    ui::processSystemEvents();
    ui::processSystemEvents();
    EXPECT_EQ(op.pendingActions(), 0u);
    EXPECT_EQ(reads(), from + stopAt - 1);
  }

  // ---- what the operator sees ----

  int value(int ctrl) const {
    int v = -1;
    ui::getCtrlVal(g->armPanel, ctrl, v);
    return v;
  }
  std::vector<std::string> logLines() const {
    int n = 0;
    ui::getNumTextBoxLines(g->logPanel, gp_uir::LOG_LOG, n);
    std::vector<std::string> lines(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ui::getTextBoxLine(g->logPanel, gp_uir::LOG_LOG, i, lines[std::size_t(i)]);
    return lines;
  }
  // Continuous mode as the instance holds it and as both of its controls
  // show it: the control panel's switch and the trigger toolbar's toggle.
  void expectContinuous(int on) {
    EXPECT_EQ(g->config.cycleMode, on) << "continuous mode";
    EXPECT_EQ(value(gp_uir::ARM_AUTO), on) << "the control panel's switch";
    int toggle = -1;
    toolbar::getItemVal(g->tbTrigger[TRG_CYCLE].toolbar, g->tbTrigger[TRG_CYCLE].position, toggle);
    EXPECT_EQ(toggle, on) << "the trigger toolbar's \"Цикл\"";
  }
  // No run, no loop, no progress; the start controls idle.
  void expectAtRest() {
    EXPECT_FALSE(gpLoopActive(g)) << "no loop";
    EXPECT_EQ(g->runBusy, 0) << "not busy";
    int colour = -1;
    ui::getCtrlAttribute(g->armPanel, gp_uir::ARM_GO, ui::ATTR_BACK_COLOR, colour);
    EXPECT_EQ(colour, kGoIdle) << "the run button idle";
    EXPECT_EQ(g->tbTrigger[TRG_RUN].shown, 1) << "\"Пуск\" shown";
    EXPECT_EQ(g->tbTrigger[TRG_STOP].shown, 0) << "\"Стоп\" hidden";
    EXPECT_EQ(value(gp_uir::ARM_WAIT), 0);
    EXPECT_EQ(g->progressThread, 0) << "no progress thread";
    const int gp = g->graphs[GRAPH_TIME].gpPanel;
    int slide = -1;
    ui::getCtrlAttribute(gp, ui::ctrlId(gp, "SLIDE"), ui::ATTR_VISIBLE, slide);
    EXPECT_EQ(slide, 0) << "no progress shown";
  }
  std::string driverText(const Row& row, const Said& s) const {
    const bool textless = row.alsoCall && std::string(row.alsoCall) == "kivodrv_error_message";
    return std::string(s.call ? s.call : row.call) + ": " +
           (textless ? std::string() : sim::statusText(answered(row)).value_or("?"));
  }
  void expectSaid(const Row& row) {
    for (const Said& s : row.said) {
      if (s.kind == Said::Popup) op.expectMessage(s.text ? s.text : driverText(row, s), s.title);
      if (s.kind == Said::Generic) op.expectEnter(s.text, s.title);
    }
  }
  // Exactly the popups and at least the log lines of the row came since the marks.
  void checkSaid(const Row& row, std::size_t popupMark, std::size_t lineMark) {
    EXPECT_EQ(op.pendingPopups(), 0u) << "the operator was told";
    std::vector<std::string> want, got;
    for (const Said& s : row.said)
      if (s.kind != Said::Line) want.push_back(std::string(s.title) + " | " + (s.text ? s.text : driverText(row, s)));
    for (std::size_t i = popupMark; i < asked.size(); ++i)
      if (asked[i].text.rfind(kWiring, 0) != 0) got.push_back(asked[i].title + " | " + asked[i].text);
    EXPECT_EQ(got, want) << "the popups";
    if (g && g->logPanel > 0) {
      const std::vector<std::string> lines = logLines();
      for (const Said& s : row.said) {
        if (s.kind != Said::Line) continue;
        EXPECT_TRUE(std::any_of(lines.begin() + std::ptrdiff_t(std::min(lineMark, lines.size())), lines.end(),
                                [&](const std::string& l) { return l.rfind(s.text, 0) == 0; }))
            << "the log holds \"" << s.text << "\"";
      }
    }
  }
  std::size_t lineCount() const { return g && g->logPanel > 0 ? logLines().size() : 0; }

  // ---- the sites ----

  // What comes before the action; none of it meets the fault.
  void prepare(const Row& row) {
    if (row.site != Site::ChannelOn) {
      ASSERT_TRUE(channelButton(1)) << op.lastRefusal();
      ASSERT_EQ(g->graphs[GRAPH_TIME].slotCount, 1);
    }
    if (row.longRecord) {
      GraphAxis& a = g->config.axes[GRAPH_TIME];
      a.N = kLongRecord;
      a.T = a.N * a.dt;
      g->graphs[GRAPH_TIME].winSpan = uint32_t(a.N);
      g->settingsDirty = 1;
    }
    if (row.trigger == Trigger::External) {
      ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_REJIM, 3)) << op.lastRefusal();
      ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_AUTOTRIG, 1)) << op.lastRefusal();
      ASSERT_EQ(g->config.triggerSource, 3);
    }
    if (row.ampPhase) {
      const ToolItem& mode = g->graphs[GRAPH_TIME].toolbar[14];
      ASSERT_TRUE(op.choose(mode.valuePanel, mode.valueCtrl, 1)) << op.lastRefusal();
      ASSERT_EQ(g->workMode, 1);
    }
    if (row.temperatures) {
      ASSERT_TRUE(window(gp_uir::MFUNC_1_TMP));
    }
    switch (row.site) {
      case Site::Read:
        // One record taken: the module holds it.
        ASSERT_TRUE(run());
        ui::processSystemEvents();
        ASSERT_EQ(reads(), 1u);
        break;
      case Site::WindowCheck:
        ASSERT_TRUE(window(gp_uir::MFUNC_1_TST));
        ASSERT_TRUE(window(gp_uir::MFUNC_1_LOG));
        for (int i = 0; i <= 4; ++i) ASSERT_TRUE(op.tick(g->tstPanel, gp_uir::TST_TEST, i, i == 0 || i == row.check + 1));
        module().wiring = row.check;
        break;
      case Site::MenuCheck:
        ASSERT_TRUE(window(gp_uir::MFUNC_1_LOG));
        module().wiring = row.check;
        break;
      case Site::GenSet:
      case Site::GenOff:
        ASSERT_TRUE(window(gp_uir::MFUNC_1_GNR));
        ASSERT_TRUE(generatorMode(1)) << op.lastRefusal();
        ASSERT_GT(gnrSubPanel(1), 0);
        ui::setCtrlVal(gnrSubPanel(1), gp_uir::GNR_GNPT_U0, 0.5);
        if (row.site == Site::GenOff) {
          ASSERT_TRUE(generatorSet());
          ASSERT_TRUE(sim::measuring().generator.on);
        }
        break;
      case Site::Temperatures:
        ASSERT_TRUE(window(gp_uir::MFUNC_1_TMP));
        ASSERT_TRUE(op.press(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY));
        shownTemperature = temperature();
        ASSERT_EQ(shownTemperature, module().temperatures[0]);
        module().temperatures[0] = 55.5;  // what a good poll shows next
        break;
      default:
        break;
    }
    // Continuous mode chosen: a negative status ends it, a warning does not.
    ASSERT_TRUE(cycle(1));
    expectContinuous(1);
  }

  double temperature() const {
    double v = -1;
    ui::getCtrlVal(g->tmpPanel, gp_uir::TMP_RING1_1, v);
    return v;
  }

  // The operator's action; the fault meets it, and the operator is told of
  // it after any prompts.
  void act(const Row& row) {
    if (row.site != Site::WindowCheck && row.site != Site::MenuCheck) expectSaid(row);
    switch (row.site) {
      case Site::ChannelOn:
        inject(row);
        EXPECT_TRUE(channelButton(1));
        EXPECT_EQ(g->graphs[GRAPH_TIME].slotCount, 1) << "the channel comes all the same";
        break;
      case Site::ChannelOff:
        inject(row);
        EXPECT_TRUE(channelButton(0));
        EXPECT_EQ(g->graphs[GRAPH_TIME].slotCount, 0) << "the channel leaves all the same";
        break;
      case Site::Run:
        actRun(row);
        break;
      case Site::Read:
        inject(row);
        EXPECT_TRUE(readButton());
        break;
      case Site::StopGo:
      case Site::StopItem: {
        // The stop comes while the second record is awaited.
        const unsigned from = reads();
        op.when([this, from] { return reads() == from + 1 && value(gp_uir::ARM_WAIT) == 1; },
                [this, &row] {
                  inject(row);
                  EXPECT_TRUE(row.site == Site::StopGo ? go() : stopItem());
                });
        EXPECT_TRUE(run());
        ui::processSystemEvents();
        ui::processSystemEvents();
        EXPECT_EQ(op.pendingActions(), 0u);
        EXPECT_EQ(reads(), from + unsigned(row.reads >= 0 ? row.reads : 1)) << "transfers";
        break;
      }
      case Site::Configure:
        inject(row);
        EXPECT_TRUE(menu(gp_uir::MENU_INSTR_CNFG));
        break;
      case Site::WindowCheck:
        inject(row);
        if (row.check) op.expectYes(kWiring);
        expectSaid(row);
        EXPECT_TRUE(startChecks());
        break;
      case Site::MenuCheck:
        inject(row);
        if (row.check) op.expectYes(kWiring);
        expectSaid(row);
        EXPECT_TRUE(menu(gp_uir::MENU_SUBMENU_2_SELF + row.check));
        break;
      case Site::Reset:
        inject(row);
        g->settingsDirty = 0;
        EXPECT_TRUE(menu(gp_uir::MENU_INSTR_RESET));
        EXPECT_EQ(g->settingsDirty, 1) << "the next run configures the module";
        break;
      case Site::Version:
        inject(row);
        EXPECT_TRUE(menu(gp_uir::MENU_HLP_VRS));
        EXPECT_TRUE(ui::panelShown(g->aboutPanel)) << "the version window shows all the same";
        break;
      case Site::GenSet:
        inject(row);
        EXPECT_TRUE(generatorSet());
        break;
      case Site::GenOff:
        inject(row);
        EXPECT_TRUE(generatorMode(0));
        break;
      case Site::Temperatures:
        inject(row);
        EXPECT_TRUE(op.press(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY));
        if (row.inject == Inject::Closed) {
          EXPECT_EQ(temperature(), 0.0) << "nothing to poll: zeros";
        } else {
          EXPECT_EQ(temperature(), shownTemperature) << "the last good poll's value stays";
        }
        break;
      case Site::Init:
      case Site::FirstDisplay:
      case Site::Teardown:
        break;
    }
  }

  // A continuous run; the fault meets pass `record`. The operator stops the
  // run once it has gone on well past the fault (two more records, or a
  // second of waiting), or leaves it when it ends by itself. The scripted
  // actions keep their state in the fixture, which outlives them.
  void actRun(const Row& row) {
    watch = {};
    watch.from = reads();
    const unsigned failingRead = watch.from + unsigned(row.record);
    if (row.record == 1)
      injectInRun(row);
    else
      op.when([this, failingRead] { return reads() == failingRead - 1; }, [this, &row] { injectInRun(row); });
    if (row.inject == Inject::StopInRead)
      // Inside the transfer: counted, not yet logged.
      op.when([failingRead] { return calls("kivodrv_readWaveform") == failingRead &&
                                     stand().log("kivodrv_readWaveform").size() == failingRead - 1; },
              [this] { EXPECT_TRUE(go()); });
    op.when(
        [this] {
          watch.looped = watch.looped || gpLoopActive(g);
          if (!watch.looped) return false;
          if (!gpLoopActive(g)) return true;
          return watch.injected && (reads() >= watch.readsThen + 2 || util::timer() > watch.then + 1.0);
        },
        [this] {
          if (!gpLoopActive(g)) return;
          watch.stopped = true;
          EXPECT_TRUE(go());
        });
    EXPECT_TRUE(run());
    ui::processSystemEvents();
    ui::processSystemEvents();
    EXPECT_EQ(op.pendingActions(), 0u) << "the run went as scripted";
    EXPECT_EQ(watch.stopped, row.goesOn) << (row.goesOn ? "the run went on" : "the run ended by itself");
    EXPECT_EQ(reads(), watch.from + unsigned(row.reads >= 0 ? row.reads : row.record - 1)) << "transfers";
  }
  void injectInRun(const Row& row) {
    if (row.record > 1) {
      EXPECT_TRUE(touchSetting()) << "the next pass configures the module";
    }
    inject(row);
    watch.injected = true;
    watch.readsThen = reads();
    watch.then = util::timer();
  }

  // The same action once the fault is gone.
  void followUp(const Row& row) {
    SCOPED_TRACE("after the fault");
    mend();
    if (row.inject == Inject::Closed) {
      EXPECT_TRUE(channelButton(1)) << "the channel back, the session opened again";
    }
    std::size_t popupMark = asked.size();
    switch (row.site) {
      case Site::Init:
      case Site::FirstDisplay:
      case Site::Teardown:
      case Site::Run:
      case Site::StopGo:
      case Site::StopItem:
      case Site::Configure:
      case Site::Reset: {
        const unsigned configured = calls("kivodrv_configModeMeas");
        continuousRun(3);
        if (row.site == Site::Reset || row.site == Site::Configure) {
          EXPECT_GT(calls("kivodrv_configModeMeas"), configured) << "the module configured anew";
        }
        break;
      }
      case Site::ChannelOn:
      case Site::ChannelOff:
        if (g->graphs[GRAPH_TIME].slotCount == 0) {
          EXPECT_TRUE(channelButton(1));
        }
        EXPECT_TRUE(channelButton(0));
        EXPECT_EQ(g->devices[0].session, 0u) << "the last channel's session closed";
        EXPECT_TRUE(channelButton(1));
        EXPECT_GT(g->devices[0].session, 1u) << "and opened again";
        continuousRun(2);
        break;
      case Site::Read: {
        const unsigned from = reads();
        EXPECT_TRUE(readButton());
        EXPECT_EQ(reads(), from + 1);
        EXPECT_EQ(c1()->files[0].valid, 1);
        break;
      }
      case Site::WindowCheck:
      case Site::MenuCheck: {
        const std::size_t mark = logLines().size();
        const std::string name = row.check ? "\"ОК отключен " + std::to_string(row.check) + "\"" : "\"Самоконтроль\"";
        if (row.check) op.expectYes(kWiring);
        if (row.site == Site::MenuCheck) op.expectMessage("норма", "Результат");
        popupMark += (row.check ? 1 : 0) + (row.site == Site::MenuCheck ? 1 : 0);  // the prompt, the outcome
        EXPECT_TRUE(row.site == Site::WindowCheck ? startChecks() : menu(gp_uir::MENU_SUBMENU_2_SELF + row.check));
        const std::vector<std::string> lines = logLines();
        const std::string verdict = name + "  -  НОРМА";
        EXPECT_TRUE(std::any_of(lines.begin() + std::ptrdiff_t(mark), lines.end(),
                                [&](const std::string& l) { return l.rfind(verdict, 0) == 0; }))
            << verdict;
        break;
      }
      case Site::Version:
        EXPECT_TRUE(menu(gp_uir::MENU_HLP_VRS));
        break;
      case Site::GenSet:
      case Site::GenOff:
        // A channel coming back sets the mode to "откл." again.
        EXPECT_TRUE(generatorMode(1));
        ui::setCtrlVal(gnrSubPanel(1), gp_uir::GNR_GNPT_U0, 0.5);
        EXPECT_TRUE(generatorSet());
        EXPECT_TRUE(sim::measuring().generator.on);
        EXPECT_TRUE(generatorMode(0));
        EXPECT_FALSE(sim::measuring().generator.on);
        break;
      case Site::Temperatures:
        EXPECT_TRUE(op.press(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY));
        EXPECT_EQ(temperature(), 55.5);
        break;
    }
    EXPECT_EQ(op.pendingPopups(), 0u);
    EXPECT_EQ(asked.size(), popupMark) << "nothing more is told";
    expectAtRest();
  }

  // The whole row inside the panel's event loop; the operator closes the panel after it.
  void script(const Row& row) {
    tempDir = g->tempDir;
    if (row.site == Site::FirstDisplay) {
      EXPECT_EQ(g->calibImage, static_cast<void*>(g->ownCalibImage)) << "the panel's own block";
      EXPECT_EQ(g->calibSize, CALIB_IMAGE_SIZE);
    }
    if (row.site == Site::Init || row.site == Site::FirstDisplay) {
      ASSERT_NO_FATAL_FAILURE(prepare(row));
      followUp(row);
      return;
    }
    ASSERT_NO_FATAL_FAILURE(prepare(row));
    if (row.site == Site::Teardown) {
      followUp(row);
      return;
    }
    const std::size_t popupMark = asked.size(), lineMark = lineCount();
    act(row);
    checkSaid(row, popupMark, lineMark);
    expectMet(row);
    const bool ends = row.cycle == Cycle::BySign && answered(row) < 0;
    expectContinuous(ends ? 0 : 1);
    expectAtRest();
    if (row.inject != Inject::Vanish) followUp(row);
  }

  void closePanel() {
    op.expectEnter("Завершить работу?", kTitle);
    EXPECT_TRUE(op.closePanel(g->mainPanel));
  }

  util::FakeClock clock{2026, 12, 16, 9};
  std::vector<ui::PopupRequest> asked;
  Globals* g = nullptr;
  unsigned injectedAt = 0;
  struct {
    unsigned from = 0, readsThen = 0;
    bool injected = false, looped = false, stopped = false;
    double then = 0;
  } watch;
  double shownTemperature = 0;
  std::string tempDir;
};

TEST_P(Faults, AreToldAndLeaveThePanelUsable) {
  const Row& row = GetParam();
  const ViSession carrier = installWithCarrier(carrierWith({2}));
  if (row.site == Site::Init) {
    expectSaid(row);
    inject(row);
    intptr_t h = 0;
    const int32_t result = kivo_init(carrier, 2, 0, 0, &h);
    checkSaid(row, 0, 0);
    expectMet(row);
    EXPECT_EQ(result, row.instance ? VI_SUCCESS : row.status);
    EXPECT_EQ(h != 0, row.instance) << "an instance";
    EXPECT_EQ(stand().openCount(sim::SessionKind::Module), row.instance ? 1u : 0u) << "the module session";
    g = reinterpret_cast<Globals*>(h);
    if (g) made.push_back(g);
    mend();
  }
  if (!g) g = init(carrier);
  ASSERT_TRUE(IsInstance(g));
  if (row.site == Site::FirstDisplay) inject(row);
  std::size_t closeMark = 0;
  op.then([&] {
    script(row);
    if (row.site == Site::Teardown) inject(row);
    closeMark = asked.size();
    closePanel();
  });
  ASSERT_EQ(kivo_display(g), 0);
  EXPECT_FALSE(IsInstance(g));
  if (row.site == Site::FirstDisplay) expectMet(row);
  if (row.site == Site::Teardown) {
    EXPECT_EQ(asked.size(), closeMark + 1) << "nothing told at the close but its question";
    expectMet(row);
  }
  EXPECT_FALSE(tempDir.empty());
  EXPECT_FALSE(fs::exists(tempDir)) << "the temporary folder is gone";
  EXPECT_EQ(stand().openCount(sim::SessionKind::Module), row.leftOpen ? 1u : 0u) << "no module session left";
  EXPECT_EQ(nestdrv_close(carrier), VI_SUCCESS);
  if (!row.leftOpen) {
    EXPECT_EQ(stand().openCount(), 0u) << "nothing left open";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
