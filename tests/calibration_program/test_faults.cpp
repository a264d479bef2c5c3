// Faults injected through the simulated stand, one row per call site: a
// failing status on the first or a later call of each driver operation the
// program uses, a module that never becomes ready, a lock never granted, a
// carrier that leaves the stand between discovery and use, a state file
// that cannot be read. Each row runs the program from its start to its quit
// with the operator's action that reaches the call, and shows what the
// operator is told (a popup or a protocol line), that the run controls are
// back at rest, that the same kind of action works once the fault is gone,
// that the module's memory holds the old image or the new one whole, and
// that nothing stays open after the quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/drv_status.h"
#include "sim/physics.h"
#include "sim/status_text.h"
#include "test_calibr_fixture.h"

namespace {

const char* const kOperator = "Сообщение оператору";
const char* const kKivoError = "Ошибка КИВО";
const char* const kTrigTitle = "КИВО, Калибровка уровней запуска";
const char* const kDemo = "Модуль КИВО не найден, панель запускается в демо режиме";
const char* const kReadFailed = "Ошибка чтения РПЗУ. \n Устанавливаются данные по умолчанию.";
const char* const kWriteFailed = "Ошибка записи РПЗУ. \n";
const char* const kCablesOff = "Отключите от КИВО все кабели.";
const char* const kInPhasePrompt = "Подключите устройство ZFRSC-42-S+";
const char* const kTrigWiring = "Соедините кабелем \"SMA-SMA\" выход \"КАЛИБР\" и вход \"СВ\".";
const char* const kCarrier = "VXI0::1::INSTR";

// The module on the carrier, an outside generator on the network, and an
// instrument of a kind the program does not look for.
const std::string kIni =
    "[DEFINES]\nNumOfInstrVXI=2\n"
    "[INSTRVXI1]\nModelCode=0x39\nName=KIVO\nPrefix=kivodrv\nDriver=kivodrv_32.dll\n"
    "Mezonin=1\nPrefixb=nestdrv\nDriverb=nestdrv_32.dll\n"
    "[INSTRVXI2]\nModelCode=0x123\nName=GEN\nPrefix=gen\nDriver=libgen_sim.so\n";

enum class Site {
  StartUp,    // the program's start: discovery, the resets, the version list
  Reopen,     // the operator picks the module's candidate in its ring
  Check,      // a check run of one check of the tree
  PanelOpen,  // the menu "Калибровка"
  Read,       // "Чтение РПЗУ"
  Write,      // "Запись РПЗУ" of a new working copy
  Step,       // "Запуск" on a calibration page
  GenOn,      // the manual generator switched on
  GenOff,     // and off again
};

enum class Inject {
  Status,        // `op` answers `status` on its call number `call`
  Vanish,        // the carrier leaves the stand before that call (no op: before the action)
  NoLock,        // the network instrument never grants its lock
  NeverReady,    // the module never reports a record
  BadStateFile,  // the module's entry in the state file is not an image
};

enum Opened { kNone = 0, kModule = 1, kGen = 2, kBoth = 3 };

// What the operator is told: a popup (text and title) or a protocol line;
// no text stands for the driver's text for the row's status.
struct Said {
  bool line = false;
  const char* text = nullptr;
  const char* title = "";
};
Said popup(const char* text, const char* title = kOperator) { return {false, text, title}; }
Said driverPopup(const char* title) { return {false, nullptr, title}; }
Said driverLine() { return {true, nullptr, ""}; }
Said line(const char* text) { return {true, text, ""}; }

// Items of the check tree, with their names and what their wiring
// question asks for: a part of its text and the cable set to plug.
enum Item { kFaultsGroup = 0, kSelfTest, kOkOffGroup, kOkOff1, kOkOff2, kOkOff3, kRam };
struct CheckItem {
  const char* name;
  const char* asks;
  int wiring;
};
const CheckItem kCheckItems[] = {
    {"Проверка КИВО", nullptr, 0},
    {"Самоконтроль", "Отключите все кабели от мезонина КИВО", sim::kWiringNone},
    {"Тесты \"ОК отключен\"", nullptr, 0},
    {"Тест \"ОК отключен  1\"", "вход \"КН1\" и выход \"1\"", 1},
    {"Тест \"ОК отключен  2\"", "выход \"ОЧ ВЫХ\"", 2},
    {"Тест \"ОК отключен  3\"", "вход \"ИФ ВХ1\" и выход \"1\"", 3},
    {"Тесты \"Проверка ОЗУ\"", nullptr, 0},
};

struct Row {
  const char* name;
  Site site;
  Inject inject = Inject::Status;
  const char* op = nullptr;
  unsigned call = 1;  // counted from the first time the action is done (start-up: from the stand's installation)
  ViStatus status = VI_ERROR_TMO;
  std::vector<Said> said = {};
  int times = 1;       // the action is done this often; the fault meets the last
  int target = 0;      // Check: the tree item; Step: the page
  int box = -1;        // Step: the step box ticked, or none
  bool cycle = false;  // Step: "Цикл." ticked
  bool reading = false;  // Step on page 0: the operator types the voltmeter's reading
  int opened = kBoth;  // StartUp, Reopen: the instruments open afterwards
  bool written = false;  // Write: the module's memory takes the new image
  bool noText = false;   // the driver has no text for the status either
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

ViStatus driverStatus(const Row& r) {
  if (r.inject == Inject::Vanish) return VI_ERROR_RSRC_NFOUND;
  if (r.inject == Inject::NeverReady) return VI_ERROR_TMO;
  return r.status;
}
std::string textOf(const Row& r, const Said& s) { return s.text ? s.text : *sim::statusText(driverStatus(r)); }

const Said kDemoPopup = popup(kDemo);

// clang-format off
const std::vector<Row> kRows = {
    // ---- start-up: every failure of discovery is silent; demo mode when no module opened ----
    {.name = "NoResourceManager", .site = Site::StartUp, .op = "viOpenDefaultRM", .status = VI_ERROR_SYSTEM_ERROR, .said = {kDemoPopup}, .opened = kNone},
    {.name = "SearchFails", .site = Site::StartUp, .op = "viFindRsrc", .status = VI_ERROR_RSRC_NFOUND, .said = {kDemoPopup}, .opened = kNone},
    // The carrier was offered before the search broke off: a module counts as found, none is opened.
    {.name = "SearchBreaksOff", .site = Site::StartUp, .op = "viFindNext", .status = VI_ERROR_IO, .opened = kNone},
    {.name = "SearchBreaksOffLater", .site = Site::StartUp, .op = "viFindNext", .call = 2, .status = VI_ERROR_IO, .opened = kNone},
    {.name = "CarrierNotOpened", .site = Site::StartUp, .op = "viOpen", .status = VI_ERROR_RSRC_NFOUND, .said = {kDemoPopup}, .opened = kGen},
    {.name = "SecondResourceNotOpened", .site = Site::StartUp, .op = "viOpen", .call = 2, .status = VI_ERROR_RSRC_NFOUND, .opened = kModule},
    {.name = "InterfaceTypeUnread", .site = Site::StartUp, .op = "viGetAttribute", .status = VI_ERROR_NSUP_ATTR, .said = {kDemoPopup}, .opened = kGen},
    {.name = "CarrierModelCodeUnread", .site = Site::StartUp, .op = "viGetAttribute", .call = 3, .status = VI_ERROR_NSUP_ATTR, .said = {kDemoPopup}, .opened = kGen},
    {.name = "NetworkModelCodeUnread", .site = Site::StartUp, .op = "viGetAttribute", .call = 5, .status = VI_ERROR_NSUP_ATTR, .opened = kModule},
    {.name = "LockFails", .site = Site::StartUp, .op = "viLock", .opened = kModule},
    {.name = "LockNeverGranted", .site = Site::StartUp, .inject = Inject::NoLock, .opened = kModule},
    {.name = "IdentityQueryFails", .site = Site::StartUp, .op = "viQueryf", .opened = kModule},
    {.name = "CarrierInitFails", .site = Site::StartUp, .op = "nestdrv_init", .status = VI_ERROR_RSRC_NFOUND, .said = {kDemoPopup}, .opened = kGen},
    {.name = "FirstPositionUnread", .site = Site::StartUp, .op = "nestdrv_m_type_q", .status = VI_ERROR_IO},
    {.name = "ModulePositionUnread", .site = Site::StartUp, .op = "nestdrv_m_type_q", .call = 2, .status = VI_ERROR_IO, .said = {kDemoPopup}, .opened = kGen},
    {.name = "ModuleInitFails", .site = Site::StartUp, .op = "kivodrv_init", .status = VI_ERROR_RSRC_NFOUND, .said = {kDemoPopup}, .opened = kGen},
    {.name = "ModuleConnectFails", .site = Site::StartUp, .op = "kivodrv_connect", .status = DRV_ERROR_NO_MODULE, .said = {kDemoPopup}, .opened = kGen},
    {.name = "GeneratorInitFails", .site = Site::StartUp, .op = "gen_init", .opened = kModule},
    {.name = "StartUpResetFails", .site = Site::StartUp, .op = "kivodrv_reset", .status = VI_ERROR_IO},
    {.name = "RevisionQueryFails", .site = Site::StartUp, .op = "kivodrv_revision_query", .status = VI_ERROR_IO},
    {.name = "CarrierVanishesBeforeModuleInit", .site = Site::StartUp, .inject = Inject::Vanish, .op = "kivodrv_init", .said = {kDemoPopup}, .opened = kGen},

    // ---- the ring: a failed reopening leaves the module closed, silently ----
    {.name = "ReopenInitFails", .site = Site::Reopen, .op = "kivodrv_init", .status = VI_ERROR_RSRC_NFOUND, .opened = kGen},
    {.name = "ReopenConnectFails", .site = Site::Reopen, .op = "kivodrv_connect", .status = DRV_ERROR_NO_MODULE, .opened = kGen},
    {.name = "SecondReopenConnectFails", .site = Site::Reopen, .op = "kivodrv_connect", .call = 2, .status = DRV_ERROR_NO_MODULE, .times = 2, .opened = kGen},
    {.name = "SecondReopenInitFails", .site = Site::Reopen, .op = "kivodrv_init", .call = 2, .status = VI_ERROR_RSRC_NFOUND, .times = 2, .opened = kGen},
    {.name = "CarrierVanishesBeforeReopen", .site = Site::Reopen, .inject = Inject::Vanish, .op = "kivodrv_init", .opened = kGen},

    // ---- checks: the driver's report goes to the protocol and the check fails ----
    {.name = "SelfTestFails", .site = Site::Check, .op = "kivodrv_self_test", .said = {driverLine()}, .target = kSelfTest},
    {.name = "SelfTestFailsInTheSecondRun", .site = Site::Check, .op = "kivodrv_self_test", .call = 2, .said = {driverLine()}, .times = 2, .target = kSelfTest},
    {.name = "OkOff1Fails", .site = Site::Check, .op = "kivodrv_testOK_off1", .status = VI_ERROR_IO, .said = {driverLine()}, .target = kOkOff1},
    {.name = "OkOff2Fails", .site = Site::Check, .op = "kivodrv_testOK_off2", .status = VI_ERROR_IO, .said = {driverLine()}, .target = kOkOff2},
    {.name = "OkOff3Fails", .site = Site::Check, .op = "kivodrv_testOK_off3", .status = VI_ERROR_IO, .said = {driverLine()}, .target = kOkOff3},
    {.name = "MemoryWriteFails", .site = Site::Check, .op = "kivodrv_writeCode", .status = VI_ERROR_IO, .said = {driverLine()}, .target = kRam},
    {.name = "MemoryWriteOfTheSecondBlockFails", .site = Site::Check, .op = "kivodrv_writeCode", .call = 2, .status = VI_ERROR_IO, .said = {driverLine()}, .target = kRam},
    {.name = "MemoryReadFails", .site = Site::Check, .op = "kivodrv_readCode", .said = {driverLine()}, .target = kRam},
    {.name = "MemoryReadFailsWithoutText", .site = Site::Check, .op = "kivodrv_readCode", .said = {line("0xBFFF0015")}, .target = kRam, .noText = true},
    {.name = "MemoryReadOfTheSecondBlockFails", .site = Site::Check, .op = "kivodrv_readCode", .call = 2, .said = {driverLine()}, .target = kRam},
    {.name = "CarrierVanishesBeforeSelfTest", .site = Site::Check, .inject = Inject::Vanish, .said = {driverLine()}, .target = kSelfTest},
    {.name = "CarrierVanishesBeforeMemoryCheck", .site = Site::Check, .inject = Inject::Vanish, .said = {driverLine()}, .target = kRam},
    {.name = "CarrierVanishesMidMemoryCheck", .site = Site::Check, .inject = Inject::Vanish, .op = "kivodrv_readCode", .call = 2, .said = {driverLine()}, .target = kRam},

    // ---- the calibration block at the panel's opening ----
    // The first query leaves the size at 0: no image of this format, nothing moved.
    {.name = "OpeningImageQueryFails", .site = Site::PanelOpen, .op = "kivodrv_dataRPZU_Q", .said = {popup(kReadFailed)}},
    {.name = "OpeningResetFails", .site = Site::PanelOpen, .op = "kivodrv_reset", .status = VI_ERROR_IO, .said = {driverPopup(kOperator)}},
    {.name = "OpeningResetFailsWithoutText", .site = Site::PanelOpen, .op = "kivodrv_reset", .status = VI_ERROR_IO, .said = {popup("0xBFFF003E")}, .noText = true},
    {.name = "OpeningReadFails", .site = Site::PanelOpen, .op = "kivodrv_readDataRPZU", .status = VI_ERROR_IO, .said = {popup(kReadFailed)}},
    {.name = "ReopeningResetFails", .site = Site::PanelOpen, .op = "kivodrv_reset", .call = 2, .status = VI_ERROR_IO, .said = {driverPopup(kOperator)}, .times = 2},
    {.name = "ReopeningReadFails", .site = Site::PanelOpen, .op = "kivodrv_readDataRPZU", .call = 2, .status = VI_ERROR_IO, .said = {popup(kReadFailed)}, .times = 2},
    {.name = "OpeningWithABadStateFile", .site = Site::PanelOpen, .inject = Inject::BadStateFile, .said = {popup(kReadFailed)}},
    {.name = "CarrierVanishesBeforeOpening", .site = Site::PanelOpen, .inject = Inject::Vanish, .said = {driverPopup(kOperator)}},

    // ---- "Чтение РПЗУ" ----
    // A failing query leaves the size of the opening: the read goes on into the fallback image.
    {.name = "ReadImageQueryFails", .site = Site::Read, .op = "kivodrv_dataRPZU_Q"},
    {.name = "ReadResetFails", .site = Site::Read, .op = "kivodrv_reset", .status = VI_ERROR_IO, .said = {driverPopup(kOperator)}},
    {.name = "ReadFails", .site = Site::Read, .op = "kivodrv_readDataRPZU", .status = VI_ERROR_IO, .said = {popup(kReadFailed)}},
    {.name = "SecondReadFails", .site = Site::Read, .op = "kivodrv_readDataRPZU", .call = 2, .status = VI_ERROR_IO, .said = {popup(kReadFailed)}, .times = 2},
    {.name = "ReadWithABadStateFile", .site = Site::Read, .inject = Inject::BadStateFile, .said = {popup(kReadFailed)}},
    {.name = "CarrierVanishesBeforeRead", .site = Site::Read, .inject = Inject::Vanish, .said = {driverPopup(kOperator)}},
    {.name = "CarrierVanishesBeforeTheModuleRead", .site = Site::Read, .inject = Inject::Vanish, .op = "kivodrv_readDataRPZU", .said = {popup(kReadFailed)}},

    // ---- "Запись РПЗУ": the module keeps its old image whole, or takes the new one whole ----
    {.name = "WriteImageQueryFails", .site = Site::Write, .op = "kivodrv_dataRPZU_Q", .written = true},
    {.name = "WriteResetFails", .site = Site::Write, .op = "kivodrv_reset", .status = VI_ERROR_IO, .said = {driverPopup(kOperator)}},
    {.name = "WriteFails", .site = Site::Write, .op = "kivodrv_writeDataRPZU", .status = VI_ERROR_IO, .said = {popup(kWriteFailed)}},
    {.name = "SecondWriteFails", .site = Site::Write, .op = "kivodrv_writeDataRPZU", .call = 2, .status = VI_ERROR_IO, .said = {popup(kWriteFailed)}, .times = 2},
    {.name = "WriteWithABadStateFile", .site = Site::Write, .inject = Inject::BadStateFile, .said = {popup(kWriteFailed)}},
    {.name = "CarrierVanishesBeforeWrite", .site = Site::Write, .inject = Inject::Vanish, .said = {driverPopup(kOperator)}},
    {.name = "CarrierVanishesBeforeTheModuleWrite", .site = Site::Write, .inject = Inject::Vanish, .op = "kivodrv_writeDataRPZU", .said = {popup(kWriteFailed)}},

    // ---- a measurement of page "АЦП DES_TIME": each set-up and acquisition call ----
    {.name = "ModeFails", .site = Site::Step, .op = "kivodrv_configMode", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "PathFails", .site = Site::Step, .op = "kivodrv_configModeMeas", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "TriggerSetUpFails", .site = Site::Step, .op = "kivodrv_configTrigger", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "InputFails", .site = Site::Step, .op = "kivodrv_configInput", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "TimingFails", .site = Site::Step, .op = "kivodrv_configTime", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "ZeroRegisterFails", .site = Site::Step, .op = "kivodrv_setRG_OFF", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "AdcRegistersFail", .site = Site::Step, .op = "kivodrv_setRG_ADC", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "StopBeforeTheRecordFails", .site = Site::Step, .op = "kivodrv_stop", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    // The status of the stop that ends every step is not looked at.
    {.name = "FinalStopFails", .site = Site::Step, .op = "kivodrv_stop", .call = 2, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "ConfigurationFails", .site = Site::Step, .op = "kivodrv_config", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "TriggerFails", .site = Site::Step, .op = "kivodrv_trigger", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    // A failing poll is polled again.
    {.name = "ReadyPollFails", .site = Site::Step, .op = "kivodrv_ready_Q", .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "WaveformReadFails", .site = Site::Step, .op = "kivodrv_readWaveform", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "WaveformReadFailsWithoutText", .site = Site::Step, .op = "kivodrv_readWaveform", .said = {popup("0xBFFF0015", kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1, .noText = true},
    {.name = "ModuleNeverReady", .site = Site::Step, .inject = Inject::NeverReady, .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    // In cycle mode the second measurement fails: the cycle ends there.
    {.name = "ModeFailsInTheSecondCycle", .site = Site::Step, .op = "kivodrv_configMode", .call = 2, .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1, .cycle = true},
    {.name = "TimingFailsInTheSecondCycle", .site = Site::Step, .op = "kivodrv_configTime", .call = 2, .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1, .cycle = true},
    {.name = "TriggerFailsInTheSecondCycle", .site = Site::Step, .op = "kivodrv_trigger", .call = 2, .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1, .cycle = true},
    {.name = "WaveformReadFailsInTheSecondCycle", .site = Site::Step, .op = "kivodrv_readWaveform", .call = 2, .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1, .cycle = true},
    {.name = "CarrierVanishesBeforeStep", .site = Site::Step, .inject = Inject::Vanish, .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},
    {.name = "CarrierVanishesBeforeTheTrigger", .site = Site::Step, .inject = Inject::Vanish, .op = "kivodrv_trigger", .said = {driverPopup(kKivoError)}, .target = 4, .box = uir::TBL4_kCHECK1},

    // ---- the procedures' own calls ----
    {.name = "GnptGeneratorFails", .site = Site::Step, .op = "kivodrv_setGenerator", .said = {driverPopup(kKivoError)}, .target = 0, .box = uir::TBL5_kCHECK2},
    {.name = "GnptGeneratorOffFails", .site = Site::Step, .op = "kivodrv_offGenerator", .said = {driverPopup(kKivoError)}, .target = 0, .box = uir::TBL5_kCHECK2, .reading = true},
    {.name = "ZeroOffsetRegisterFailsMidSearch", .site = Site::Step, .op = "kivodrv_setRG_OFF", .call = 3, .said = {driverPopup(kKivoError)}, .target = 1, .box = uir::TBL1_kCHECK11},
    {.name = "ZeroOffsetAmplitudePathFails", .site = Site::Step, .op = "kivodrv_configIRAiF", .said = {driverPopup(kKivoError)}, .target = 1, .box = uir::TBL1_kCHECK31},
    {.name = "ZeroOffsetModuleNeverReady", .site = Site::Step, .inject = Inject::NeverReady, .said = {driverPopup(kKivoError)}, .target = 1, .box = uir::TBL1_kCHECK11},
    {.name = "AdcGeneratorFails", .site = Site::Step, .op = "kivodrv_setGenerator", .said = {driverPopup(kKivoError)}, .target = 2, .box = uir::TBL2_kCHECK11},
    {.name = "AdcRegistersFailMidSearch", .site = Site::Step, .op = "kivodrv_setRG_ADC", .call = 3, .said = {driverPopup(kKivoError)}, .target = 2, .box = uir::TBL2_kCHECK11},
    {.name = "GipfStopFails", .site = Site::Step, .op = "kivodrv_stop", .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "GipfConfigurationFails", .site = Site::Step, .op = "kivodrv_config", .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "GipfGeneratorFails", .site = Site::Step, .op = "kivodrv_setGenerator", .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "GipfRegisterFails", .site = Site::Step, .op = "kivodrv_setRG_CAL", .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "GipfRegisterFailsInTheGainSearch", .site = Site::Step, .op = "kivodrv_setRG_CAL", .call = 17, .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "GipfPulseLoadFailsMidSearch", .site = Site::Step, .op = "kivodrv_configGen", .call = 5, .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "GipfKdInputFails", .site = Site::Step, .op = "kivodrv_configInput", .call = 3, .said = {driverPopup(kKivoError)}, .target = 5},
    {.name = "TrigConfigurationFails", .site = Site::Step, .op = "kivodrv_config", .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    {.name = "TrigConfigurationFailsMidSearch", .site = Site::Step, .op = "kivodrv_config", .call = 3, .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    // The set-up before the run and the event set-up do not end it.
    {.name = "TrigSetUpInputIgnored", .site = Site::Step, .op = "kivodrv_configInput", .target = 6},
    {.name = "TrigEventsIgnored", .site = Site::Step, .op = "kivodrv_configEvents", .target = 6},
    {.name = "TrigInputFails", .site = Site::Step, .op = "kivodrv_configInput", .call = 2, .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    {.name = "TrigGeneratorFails", .site = Site::Step, .op = "kivodrv_setGenerator", .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    {.name = "TrigLevelsFail", .site = Site::Step, .op = "kivodrv_configLevels", .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    {.name = "TrigLevelsFailWithoutText", .site = Site::Step, .op = "kivodrv_configLevels", .said = {popup("0xBFFF0015", kTrigTitle), popup("0xBFFF0015", kKivoError)}, .target = 6, .noText = true},
    {.name = "TrigComparatorUnread", .site = Site::Step, .op = "nestdrv_m_in16", .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    {.name = "TrigComparatorUnreadInTheSecondSearch", .site = Site::Step, .op = "nestdrv_m_in16", .call = 13, .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},
    {.name = "TrigGeneratorOffFails", .site = Site::Step, .op = "kivodrv_offGenerator", .said = {driverPopup(kTrigTitle), driverPopup(kKivoError)}, .target = 6},

    // ---- the manual generator ----
    {.name = "ManualGeneratorOnFails", .site = Site::GenOn, .op = "kivodrv_setGenerator", .said = {driverPopup(kKivoError)}},
    {.name = "ManualGeneratorOnFailsWithoutText", .site = Site::GenOn, .op = "kivodrv_setGenerator", .said = {popup("0xBFFF0015", kKivoError)}, .noText = true},
    {.name = "ManualGeneratorOnFailsTheSecondTime", .site = Site::GenOn, .op = "kivodrv_setGenerator", .call = 2, .said = {driverPopup(kKivoError)}, .times = 2},
    {.name = "ManualGeneratorOffFails", .site = Site::GenOff, .op = "kivodrv_offGenerator", .said = {driverPopup(kKivoError)}},
};
// clang-format on

class Faults : public CalibrSearchTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    CalibrSearchTest::SetUp();
    op.onAnswer(wireAsAsked);
  }
  void TearDown() override {
    CalibrSearchTest::TearDown();
    sim::setBench({});
  }

  // ---- the stand ----

  sim::Stand stand(const Row& row) {
    sim::Stand s = sim::defaultStand();
    sim::Resource& gen = s.addResource("TCPIP0::10.0.0.5::INSTR");
    gen.modelCode = 0x123;
    gen.identity = "SIM,GEN-1,7,1.0";
    if (row.site == Site::StartUp && row.inject == Inject::NoLock) gen.lockGranted = false;
    s.addResource("GPIB0::7::INSTR");  // looked at, never offered
    if (row.site == Site::StartUp && row.inject == Inject::Status) s.failOn(row.op, row.call, row.status);
    s.stateFile = dir / "stand.nvm";
    return s;
  }
  // The fault of a row that meets the operator's action.
  void inject(const Row& row) {
    sim::Stand& st = sim::stand();
    switch (row.inject) {
      case Inject::Status:
        st.failOn(row.op, row.call, row.status);
        if (row.noText) st.failAlways("kivodrv_error_message", VI_ERROR_TMO);
        break;
      case Inject::Vanish:
        if (row.op)
          st.vanishOn(row.op, row.call, kCarrier);
        else
          st.vanish(kCarrier);
        break;
      case Inject::NoLock: break;  // at start-up
      case Inject::NeverReady: module().unit.acquisition = sim::Acquisition::Never; break;
      case Inject::BadStateFile:
        goodStateFile = util::readFile(sim::stand().stateFile).value_or("");
        std::ofstream(sim::stand().stateFile, std::ios::binary) << "[VXI0::1::INSTR]\r\nPosition2 = 0BAD\r\n";
        badStateFile = util::readFile(sim::stand().stateFile).value_or("");
        break;
    }
  }
  // Everything a row injected gone, and the state file mended.
  void mend() {
    sim::stand().faults.clear();
    module().unit.acquisition = sim::Acquisition::Normal;
    if (!goodStateFile.empty()) std::ofstream(sim::stand().stateFile, std::ios::binary) << goodStateFile;
  }
  static sim::Module& module() { return sim::stand().resources[0].position(2).module; }
  static std::optional<sim::RpzuImage> memory() { return sim::stand().nvm(0, 2); }
  // A block the module measures with (nominal codes), told apart by its
  // seed in the reserved stretches and in slots the program never uses.
  static CalibrationBlock block(int seed) {
    CalibrationBlock b = nominal();
    const CalibrationBlock pattern = bytePattern(seed);
    auto* to = reinterpret_cast<unsigned char*>(&b);
    const auto* from = reinterpret_cast<const unsigned char*>(&pattern);
    for (const auto& [start, end] : {std::pair{0x070, 0x0B0}, std::pair{0x2C0, 0x340}})
      std::memcpy(to + start, from + start, std::size_t(end - start));
    b.gnptKPlus[2] = b.gipfKd[2] = 100.0 + seed;
    return b;
  }
  static sim::RpzuImage imageOf(const CalibrationBlock& b) {
    sim::RpzuImage image;
    std::memcpy(image.bytes.data(), &b, sizeof b);
    return image;
  }

  // ---- the operator ----

  bool pickMenu(int item) { return op.pickMenu(MNU, item); }
  bool chooseCandidate(int record) { return op.choose(InstrTable[record].selmPanel, uir::SELM_SELM, 0); }
  int candidates(int record) {
    int n = 0;
    ui::getNumListItems(InstrTable[record].selmPanel, uir::SELM_SELM, n);
    return n;
  }
  static const char* checkName(int item) { return kCheckItems[item].name; }
  void expectCheckQuestion(int item) {
    if (kCheckItems[item].asks) op.expectYes(kCheckItems[item].asks);
  }
  // The set-up prompts of a calibration step.
  void expectStepPrompts(const Row& row) {
    if (row.target == 1) op.expectYes(row.box == uir::TBL1_kCHECK31 ? kInPhasePrompt : kCablesOff);
    if (row.target == 2) op.expectMessage(kCablesOff, kOperator);
    if (row.target == 6) op.expectYes(kTrigWiring);
    if (row.reading)
      op.when([] { return CalibState && CalibState->stepActive && sim::measuring().generator.on; },
              [this] { EXPECT_TRUE(op.edit(pagePanel(0), uir::TBL5_kINPUT, sim::kalibrVolts())); });
  }
  // A person who says "Да" to a wiring question (or reads that the cables
  // go off) wires the module and the bench as asked.
  static void wireAsAsked(const ui::PopupRequest& r, const ui::PopupReply& reply) {
    if (r.type == ui::PopupRequest::Type::Generic && reply.result != 1) return;
    const auto says = [&](const char* text) { return r.text.find(text) != std::string::npos; };
    for (const CheckItem& c : kCheckItems)
      if (c.asks && says(c.asks)) sim::plugWiring(c.wiring);
    if (says(kCablesOff)) sim::setBench({});
    if (says(kInPhasePrompt)) sim::setBench({.device = sim::RfDevice::InPhase});
    if (says(kTrigWiring)) sim::setBench({.kalibrToSv = true});
  }
  void expectSaid(const Row& row) {
    for (const Said& s : row.said)
      if (!s.line) op.expectMessage(textOf(row, s), s.title);
  }
  bool releasedAndOperable(int ctrl) {
    return intVal(CALIBR, ctrl) == 0 && attr(CALIBR, ctrl, ui::ATTR_CTRL_MODE) == ui::VAL_HOT;
  }

  // ---- the sites ----

  // What comes before the action; nothing of it counts as a call of the row.
  void prepare(const Row& row) {
    switch (row.site) {
      case Site::Reopen: EXPECT_TRUE(pickMenu(uir::MNU_INSTR_SELECT)); break;
      case Site::Check:
        for (int item : {int(kFaultsGroup), row.target >= kOkOff1 && row.target <= kOkOff3 ? int(kOkOffGroup) : row.target,
                         row.target})
          ui::setTreeItemAttribute(MP, uir::MP_TEST, item, ui::ATTR_MARK_STATE, 1);
        // Two blocks of 1 K words.
        ui::setCtrlVal(MP, uir::MP_FARAM, 2);
        ui::setCtrlVal(CFGP, uir::CFGP_V, 1);
        break;
      case Site::StartUp:
      case Site::PanelOpen: break;
      default:
        EXPECT_TRUE(openPanel());
        if (row.site == Site::GenOff) {
          EXPECT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
        }
        if (row.site == Site::Step) {
          EXPECT_TRUE(choosePage(row.target));
          if (row.box >= 0) {
            EXPECT_TRUE(op.edit(pagePanel(row.target), row.box, 1));
          }
          if (row.cycle) {
            EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 1));
          }
        }
    }
    if (row.site != Site::StartUp) sim::stand().clearLog();  // start-up counts from the stand's installation
  }
  // The operator's action once (the k-th time, from 1); the last time it
  // meets the fault, and the operator is told of it after any prompts.
  void act(const Row& row, int k, bool last = false) {
    const auto told = [&] {
      if (last) expectSaid(row);
    };
    switch (row.site) {
      case Site::StartUp: break;
      case Site::Reopen:
        told();
        EXPECT_TRUE(chooseCandidate(0));
        break;
      case Site::Check:
        expectCheckQuestion(row.target);
        told();
        EXPECT_TRUE(op.press(MP, uir::MP_STARTSTOP));
        break;
      case Site::PanelOpen:
        told();
        EXPECT_TRUE(openPanel());
        break;
      case Site::Read:
        told();
        EXPECT_TRUE(pressToggle(uir::CALIBR_kREAD));
        break;
      case Site::Write:
        *WorkBlock = block(10 + k);
        told();
        EXPECT_TRUE(pressToggle(uir::CALIBR_kWRITE));
        break;
      case Site::Step:
        expectStepPrompts(row);
        told();
        EXPECT_TRUE(pressToggle(uir::CALIBR_kStart));
        break;
      case Site::GenOn:
        if (k > 1) {
          EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, 0));
        }
        told();
        EXPECT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
        break;
      case Site::GenOff:
        told();
        EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, 0));
        break;
    }
  }
  // The row's call of its operation took place, and failed.
  static void expectMet(const Row& row) {
    if (!row.op) return;
    const std::vector<sim::Call> calls = sim::stand().log(row.op);
    ASSERT_GE(calls.size(), row.call) << row.op << " is called often enough";
    EXPECT_EQ(calls[row.call - 1].status, driverStatus(row)) << row.op << " call " << row.call;
  }
  // What the operator sees once the action has met the fault.
  void checkAfter(const Row& row, std::size_t logMark) {
    const std::vector<std::string> lines = logLines();
    const std::vector<std::string> since(lines.begin() + std::ptrdiff_t(std::min(logMark, lines.size())), lines.end());
    for (const Said& s : row.said)
      if (s.line) {
        EXPECT_NE(std::find(since.begin(), since.end(), textOf(row, s)), since.end())
            << "the protocol holds \"" << textOf(row, s) << "\"";
      }
    switch (row.site) {
      case Site::StartUp:
      case Site::Reopen:
        EXPECT_EQ(InstrTable[0].session != 0, (row.opened & kModule) != 0) << "the module";
        EXPECT_EQ(InstrTable[1].session != 0, (row.opened & kGen) != 0) << "the generator";
        break;
      case Site::Check: {
        const std::string verdict = std::string("*** \"") + checkName(row.target) + "\" - НЕ НОРМА";
        EXPECT_TRUE(std::any_of(since.begin(), since.end(), [&](const std::string& l) { return l.rfind(verdict, 0) == 0; }))
            << verdict;
        expectStartButtonAtRest();
        break;
      }
      case Site::PanelOpen:
      case Site::Read:
      case Site::Write:
        EXPECT_TRUE(releasedAndOperable(uir::CALIBR_kREAD));
        EXPECT_TRUE(releasedAndOperable(uir::CALIBR_kWRITE));
        break;
      case Site::Step:
        EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0) << "the start toggle is released";
        EXPECT_EQ(CalibState->stepActive, 0);
        break;
      case Site::GenOn:
      case Site::GenOff:
        EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kSTARTG), 0) << "the toggle is released";
        EXPECT_FALSE(sim::measuring().generator.on) << "and the generator off";
        break;
    }
  }
  void expectStartButtonAtRest() {
    std::string label;
    ui::getCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "СТАРТ");
    EXPECT_EQ(StopFlag, 1) << "no run goes on";
  }
  // The same kind of action without the fault.
  void followUp(const Row& row) {
    SCOPED_TRACE("after the fault");
    switch (row.site) {
      case Site::StartUp:
      case Site::Reopen:
        if (!InstrTable[0].session && candidates(0) > 0) {
          EXPECT_TRUE(pickMenu(uir::MNU_INSTR_SELECT));
          EXPECT_TRUE(chooseCandidate(0));
          EXPECT_NE(InstrTable[0].session, 0u) << "the module opens on its candidate";
        }
        if (!InstrTable[1].session && candidates(1) > 0) {
          EXPECT_TRUE(pickMenu(uir::MNU_INSTR_SELECT));
          EXPECT_TRUE(chooseCandidate(1));
          EXPECT_NE(InstrTable[1].session, 0u) << "the generator opens on its candidate";
        }
        break;
      case Site::Check: {
        const std::size_t mark = logLines().size();
        act(row, row.times + 1);
        const std::vector<std::string> lines = logLines();
        const std::string verdict = std::string("*** \"") + checkName(row.target) + "\" - НОРМА";
        EXPECT_TRUE(std::any_of(lines.begin() + std::ptrdiff_t(mark), lines.end(),
                                [&](const std::string& l) { return l.rfind(verdict, 0) == 0; }))
            << verdict;
        expectStartButtonAtRest();
        break;
      }
      case Site::PanelOpen:
      case Site::Read:
      case Site::Write: {
        EXPECT_TRUE(pressToggle(uir::CALIBR_kREAD));
        const auto read = memory();
        ASSERT_TRUE(read);
        EXPECT_EQ(imageOf(*WorkBlock), *read) << "the working copy is the module's memory";
        *WorkBlock = block(30);
        EXPECT_TRUE(pressToggle(uir::CALIBR_kWRITE));
        EXPECT_EQ(memory(), imageOf(block(30))) << "and a write reaches the module";
        break;
      }
      case Site::Step: {
        // A measurement of page "АЦП DES_TIME".
        if (CalibState->page != 4) {
          EXPECT_TRUE(choosePage(4));
        }
        if (!intVal(pagePanel(4), uir::TBL4_kCHECK1)) {
          EXPECT_TRUE(op.edit(pagePanel(4), uir::TBL4_kCHECK1, 1));
        }
        EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 0));
        sim::stand().clearLog();
        EXPECT_TRUE(pressToggle(uir::CALIBR_kStart));
        EXPECT_EQ(sim::stand().calls("kivodrv_readWaveform"), 1u) << "a record is read";
        EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
        break;
      }
      case Site::GenOn:
      case Site::GenOff:
        EXPECT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
        EXPECT_TRUE(sim::measuring().generator.on);
        EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, 0));
        EXPECT_FALSE(sim::measuring().generator.on);
        break;
    }
  }

  // The whole row, run inside the program's event loop; the caller quits after it.
  void script(const Row& row) {
    prepare(row);
    if (row.site != Site::StartUp) inject(row);
    std::optional<sim::RpzuImage> before = memory(), intended = before;
    std::size_t logMark = 0;
    for (int k = 1; k <= row.times; ++k) {
      if (k == row.times) {
        before = memory();
        logMark = logLines().size();
      }
      act(row, k, k == row.times);
      if (row.site == Site::Write) intended = imageOf(*WorkBlock);
    }
    EXPECT_EQ(op.pendingPopups(), 0u) << "the operator was told";
    expectMet(row);
    checkAfter(row, logMark);

    // The module's memory: the old image or the new one, byte for byte.
    if (row.inject == Inject::BadStateFile) {
      EXPECT_EQ(util::readFile(sim::stand().stateFile).value_or(""), badStateFile) << "the state file is left alone";
    } else {
      EXPECT_EQ(memory(), row.written ? intended : before);
    }

    if (row.inject != Inject::Vanish) {
      mend();
      followUp(row);
    }
    EXPECT_EQ(op.pendingPopups(), 0u);
  }

  std::string goodStateFile, badStateFile;
};

TEST_P(Faults, AreToldAndLeaveTheProgramUsable) {
  const Row& row = GetParam();
  sim::installStand(stand(row));
  if (row.site == Site::StartUp && row.inject == Inject::Vanish) sim::stand().vanishOn(row.op, row.call, kCarrier);
  setModuleMemory(block(1));
  writeCp1251("vux.ini", kIni);
  if (row.site == Site::StartUp) expectSaid(row);
  op.then([&] {
    script(row);
    EXPECT_TRUE(op.press(MP, uir::MP_QUITBUTTON)) << "the main window answers: " << op.lastRefusal();
  });
  ASSERT_EQ(WinMain(), 0);
  EXPECT_EQ(sim::stand().openCount(), 0u) << "nothing stays open after the quit";
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
