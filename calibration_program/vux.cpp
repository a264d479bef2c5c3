#include "vux.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "P_kivo_uir.h"
#include "tests.h"
#include "common.h"
#include "data.h"
#include "ini/ini.h"
#include "ui/ui.h"
#include "ui/quit_signals.h"
#include "util/clock.h"
#include "util/dirs.h"
#include "util/launch.h"
#include "util/leftovers.h"
#include "util/text.h"

const char* const kProgramVersion = "1.0.4";

namespace {
// True from a run's start until its walk has returned: a press of "СТАРТ"
// after a stop was asked, while the stopped walk still unwinds, starts nothing.
bool runActive = false;
}  // namespace

namespace {

const char* const kProgramTitle = "Панель калибровки модуля КИВО";
const char* const kOptionsFile = "vux.cfg";
// Values of vux.ini are read through buffers of this size (127 characters).
constexpr std::size_t kValueBuffer = 128;
constexpr std::size_t kCableBuffer = 200;

// The hexadecimal number at the start of the text ("0x" optional); 0 when
// there is none.  Digits past 32 bits wrap, only the low 12 bits are kept.
std::int32_t parseHex(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
      std::isxdigit(static_cast<unsigned char>(s[i + 2])))
    i += 2;
  std::uint32_t v = 0;
  for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    v = v * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return static_cast<std::int32_t>(v & 0xFFF);
}

// The decimal number at the start of the text, if there is one.
std::optional<long> parseLeadingDecimal(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  unsigned long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) v = (v * 10 + (s[i] - '0')) & 0xFFFFFFFFul;
  return negative ? -static_cast<long>(v) : static_cast<long>(v);
}

std::string firstWord(const std::string& s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  std::size_t e = b;
  while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
  return s.substr(b, e - b);
}

std::string cut(const std::string& s, std::size_t chars) { return util::utf8Truncate(s, chars); }

void copyOptions() {
  ui::getCtrlVal(CFGP, uir::CFGP_OUTLOG, cfgOutLog);
  ui::getCtrlVal(CFGP, uir::CFGP_TYPLOG, cfgTypLog);
  ui::getCtrlVal(CFGP, uir::CFGP_ENABLEOSC, cfgEnableOsc);
  ui::getCtrlVal(CFGP, uir::CFGP_ERROSC, cfgErrOsc);
  ui::getCtrlVal(CFGP, uir::CFGP_RESET_STATE, cfgResetState);
}

// The window close boxes: closing the main window ends the program as
// "Выход" does; the version and selection windows just hide.
int MainPanelClose(int, int event, void*, int, int) {
  if (event == ui::EVENT_CLOSE) {
    StopFlag = 1;
    ui::quitUserInterface(0);
  }
  return 0;
}

int HideOnClose(int panel, int event, void*, int, int) {
  if (event == ui::EVENT_CLOSE) ui::hidePanel(panel);
  return 0;
}

void launchWithFile(const char* setting, const char* fallback, const std::string& path, const char* what) {
  const std::string program = util::programSetting(setting, fallback);
  std::string error;
  if (!util::launch(program, {path}, &error))
    OperatorMessage(std::string("Не удалось запустить ") + what + " \"" + program + "\": " + error);
}

// The folder of the protocol file, where its dialogs open: the current one
// while the file has no folder of its own (test.log before any is opened).
std::filesystem::path protocolFolder() {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(ProtFile.fileName, ec);
  return ec ? util::currentDir() : file.parent_path();
}

}  // namespace

std::optional<std::string> ReadInstrConfig(const std::filesystem::path& path) {
  ini::IniText file;
  if (file.readFromFile(path) != ini::kOk) return std::string();

  struct Count {
    const char* tag;
    int limit;
    int* target;
  };
  const Count counts[] = {{"NumOfInstrVXI", kMaxInstrVXI, &NumOfInstrVXI},
                          {"NumOfInstrEXT", kMaxInstrEXT, &NumOfInstrEXT},
                          {"NumOfCable", kMaxCable, &NumOfCable}};
  for (const auto& c : counts) {
    int v = 0;
    const int rc = file.getInt("DEFINES", c.tag, v);
    if (rc < 0) return std::string();
    // A count beyond the table is a fault of the file, never an overrun.
    if (rc == 1 && (v < 0 || v > c.limit)) return std::string();
    *c.target = rc == 1 ? v : 0;
  }

  for (int n = 1; n <= NumOfInstrVXI; ++n) {
    InstrRecord& r = InstrTable[n - 1];
    const std::string section = "INSTRVXI" + std::to_string(n);
    std::string value;
    if (file.getRawString(section, "ModelCode", value, kValueBuffer) != 1) return section;
    r.modelCode = parseHex(value);
    if (file.getRawString(section, "Name", value, kValueBuffer) != 1) return section;
    const std::string word = firstWord(value);
    r.name = cut(word, kNameChars);
    r.resource = word;
    if (file.getRawString(section, "Prefix", value, kValueBuffer) != 1) return section;
    r.prefix = cut(value, kPrefixChars);
    if (file.getRawString(section, "Driver", value, kValueBuffer) != 1) return section;
    r.driverLib = dynlib::load(value);  // a library that does not load leaves the instrument unopened
    if (file.getRawString(section, "Mezonin", value, kValueBuffer) == 1) {
      // A mezzanine number that is no number is a fault of the section.
      const auto mezonin = parseLeadingDecimal(value);
      if (!mezonin) return section;
      r.mezonin = static_cast<std::uint16_t>(*mezonin & 0xFFFF);
      if (file.getRawString(section, "Prefixb", value, kValueBuffer) != 1) return section;
      r.prefixB = cut(value, kPrefixChars);
      if (file.getRawString(section, "Driverb", value, kValueBuffer) != 1) return section;
      r.driverbLib = dynlib::load(value);
    }
    r.selmPanel = ui::loadPanel(SELP, uir::resource(), "SELM");
    ui::setPanelPos(r.selmPanel, 22 * n, 4);
    ui::setCtrlVal(r.selmPanel, uir::SELM_NAME, r.name);
    ui::displayPanel(r.selmPanel);
    ui::insertListItem(INFOP, uir::INFOP_LIST, n - 1, "", n - 1);
  }

  for (int n = 1; n <= NumOfInstrEXT; ++n) {
    const std::string section = "INSTR" + std::to_string(n);
    std::string value;
    if (file.getRawString(section, "Name", value, kValueBuffer) != 1) return section;
    ExtInstrNames[n - 1] = cut(value, kLongNameChars);
  }
  for (int n = 1; n <= NumOfCable; ++n) {
    const std::string section = "CABLE" + std::to_string(n);
    std::string value;
    if (file.getRawString(section, "Name", value, kCableBuffer) != 1) return section;
    CableNames[n - 1] = cut(value, kLongNameChars);
  }
  return std::nullopt;
}

void FreeDrivers() {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    if (InstrTable[i].driverLib) dynlib::unload(InstrTable[i].driverLib);
    InstrTable[i].driverLib = nullptr;
  }
  NumOfInstrVXI = 0;
}

// The builders of the tree's top-level groups, in the order of their items.
using TreeBuilder = void (*)(CheckNode* root);
const TreeBuilder TreeBuilders[] = {AddModuleChecks};

namespace {

template <class T>
void appendOnce(std::vector<T>& list, T entry) {
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

}  // namespace

// Carries a check's instruments, devices and accessories up to every group
// above it, and decides on the way whether each node's instruments are open.
void MergeUsedLists(CheckNode* check) {
  for (CheckNode* node = check; node->depth != 0; node = node->parent) {
    CheckNode* target = node->parent;
    node->allOpen = 1;
    for (InstrRecord* r : node->instr) {
      if (!r || r->session == 0) node->allOpen = 0;
      appendOnce(target->instr, r);
    }
    for (const char* d : node->devices) appendOnce(target->devices, d);
    for (const char* a : node->accessories) appendOnce(target->accessories, a);
  }
}

void InsertTreeItems(CheckNode* node) {
  for (CheckNode* child : node->children) {
    const int parentItem = node->depth == 0 ? -1 : node->treeItem;
    const int id = static_cast<int>(std::find_if(CheckNodes.begin(), CheckNodes.end(),
                                                 [&](const auto& n) { return n.get() == child; }) -
                                    CheckNodes.begin());
    ui::insertTreeItem(MP, uir::MP_TEST, ui::VAL_CHILD, parentItem, ui::VAL_LAST, child->name, id);
    int items = 0;
    ui::getNumListItems(MP, uir::MP_TEST, items);
    for (int i = 0; i < items; ++i) ui::setTreeItemAttribute(MP, uir::MP_TEST, i, ui::ATTR_COLLAPSED, 0);
    child->treeItem = static_cast<std::int16_t>(treeItemCount++);
    if (child->proc) MergeUsedLists(child);
    InsertTreeItems(child);
  }
}

void BuildTestTree() {
  CheckRoot.name = "Панель калибровки модуля КИВО";
  for (TreeBuilder build : TreeBuilders) build(&CheckRoot);
  InsertTreeItems(&CheckRoot);
  // A run never starts with "stop at the first error" set.
  cfgOutLog = 0;
  ui::setCtrlVal(CFGP, uir::CFGP_OUTLOG, 0);
}

int LoadPanels() {
  const ui::Resource& res = uir::resource();
  struct Load {
    int* handle;
    int parent;
    const char* constant;
  };
  // MP first: CALIBR is its child.
  if ((MP = ui::loadPanel(0, res, "MP")) < 0) return -1;
  const Load loads[] = {{&MSGP, 0, "MSGP"}, {&USEP, 0, "USEP"}, {&INFOP, 0, "INFOP"}, {&CFGP, 0, "CFGP"},
                        {&SELP, 0, "SELP"}, {&GNR, 0, "GNR"},   {&CALIBR, MP, "CALIBR"}};
  for (const auto& l : loads)
    if ((*l.handle = ui::loadPanel(l.parent, res, l.constant)) < 0) return -1;
  if ((MNU = ui::loadMenuBar(MP, res, "MNU")) < 0) return -1;
  ui::installPanelCallback(MP, MainPanelClose, nullptr);
  ui::installPanelCallback(INFOP, HideOnClose, nullptr);
  ui::installPanelCallback(SELP, HideOnClose, nullptr);
  ui::setTreeImages(MP, uir::MP_TEST, {"норма", "не норма"});
  return 0;
}

namespace {

// Why the options could not be written to their file, in the operator's
// words: what stands in the way when the save has failed.
std::string SaveFailureReason(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return "на месте файла находится папка";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (::access(folder.c_str(), W_OK) != 0) return "папка недоступна для записи";
  return "ошибка записи на диск";
}

}  // namespace

int WinMain() {
  // A quit signal ends the program as "Выход" does: a running check stops,
  // the options are saved and the protocol file is closed.
  ui::addQuitHandler([] { ExitProg(MP, uir::MP_QUITBUTTON, ui::EVENT_COMMIT, nullptr, 0, 0); });
  // Temporary files of a save that a killed run left here go.
  util::removeLeftovers(".");
  if (LoadPanels() < 0) return -1;
  if (const auto fault = ReadInstrConfig("vux.ini")) {
    ui::messagePopup(kProgramTitle, "Ошибка файла конфигурации " + *fault);
    return -1;
  }

  ui::setPanelAttribute(MP, ui::ATTR_TITLE, kProgramTitle);
  ui::setCtrlVal(MP, uir::MP_NAME_2, kProgramTitle);
  ui::setCtrlVal(INFOP, uir::INFOP_PRG, kProgramVersion);
  ui::displayPanel(MP);

  ShowWaitMessage("Подождите, идет инициализация инструментов...", "");
  FindInstruments();
  HideWaitMessage();
  if (ModulesFound <= 0)
    ui::messagePopup("Сообщение оператору", "Модуль КИВО не найден, панель запускается в демо режиме");

  // Each option on its own: one its box cannot take keeps the default, and
  // so do all of them when the file is missing or not in ini form.
  ui::recallPanelState(CFGP, kOptionsFile);
  copyOptions();
  UpdateVersionList();
  BuildTestTree();

  ShowWaitMessage("Подождите, идет сброс инструментов...", "");
  ResetInstruments();
  HideWaitMessage();

  WorkBlock = std::make_unique<CalibrationBlock>();  // zero-filled

  // Only a found module opens the protocol file (demo mode opens none).
  if (ModulesFound > 0 && !ProtFile.isOpen) prot_file(0, 0, nullptr, 0);

  ui::runUserInterface();

  // A save that fails loses the options of this run; the operator is told
  // before the program ends (still with 0: the session itself went well).
  util::removeLeftovers(".");
  if (ui::savePanelState(CFGP, kOptionsFile) < 0)
    ui::messagePopup("Сообщение оператору", std::string("Не удалось сохранить параметры в файл ") + kOptionsFile +
                                                ": " + SaveFailureReason(kOptionsFile));
  if (ProtFile.isOpen) CloseProtFile();
  CloseInstruments();
  FreeDrivers();
  return 0;
}

void ResetProgramState() {
  runActive = false;
  CloseProtFile();
  FreeDrivers();
  ResetGlobals();
  ui::resetAll();
}

KIVO_CTRL_CALLBACK(ExitProg) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  StopFlag = 1;  // a running check ends at its next poll
  ui::quitUserInterface(0);
  return 0;
}

KIVO_CTRL_CALLBACK(cfgp_OK) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  ui::removePopup(0);
  copyOptions();
  return 0;
}

KIVO_CTRL_CALLBACK(ClosePanelCallback) {
  (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event == ui::EVENT_COMMIT) ui::hidePanel(panel);
  return 0;
}

// ---- the check run ----

namespace {

constexpr int kRed = 0xFF0000;
constexpr int kDarkBlue = 0x000080;
enum { kImagePassed = 0, kImageFailed = 1 };

void showStartButton(const char* label, int colour) {
  ui::setCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_TEXT, label);
  ui::setCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_COLOR, colour);
  ui::setCtrlVal(MP, uir::MP_PROGRESS, 0);
  ui::processSystemEvents();
}

}  // namespace

int IsItemChecked(CheckNode* node) {
  int mark = 0;
  ui::getTreeItemAttribute(MP, uir::MP_TEST, node->treeItem, ui::ATTR_MARK_STATE, mark);
  ResetProgress(node);
  return mark;
}

void PrintCheckHeader(CheckNode* node) {
  if (node->proc) {
    prot_write("*** %s ********************  %s %s  ***", node->name.c_str(), util::dateStr().c_str(),
               util::timeStr().c_str());
    prot_write("%s", "");
  }
  ui::processSystemEvents();
  node->failed = 0;
}

void RunLeafCheck(CheckNode* check) {
  if (cfgErrOsc) ResetCheckInstruments(check);
  StopFlag = check->proc(check);
  if (cfgErrOsc) ResetCheckInstruments(check);
  for (CheckNode* up = check->parent; up; up = up->parent) up->failed |= check->failed;
}

void PrintCheckResult(CheckNode* node) {
  const std::string date = util::dateStr(), time = util::timeStr();
  if (StopFlag != 0 && node->failed == 0) {
    prot_write("\n*** \"%s\" прерван ********************  %s %s  ***\n\n", node->name.c_str(), date.c_str(),
               time.c_str());
  } else {
    const char* verdict = node->failed ? "НЕ НОРМА *****************  " : "НОРМА ********************  ";
    prot_write("\n*** \"%s\" - %s%s %s  ***\n\n", node->name.c_str(), verdict, date.c_str(), time.c_str());
  }
  ui::setTreeItemAttribute(MP, uir::MP_TEST, node->treeItem, ui::ATTR_IMAGE_INDEX,
                           StopFlag != 0 || node->failed ? kImageFailed : kImagePassed);
  ui::processSystemEvents();
}

int RunCheckList(CheckNode* node) {
  int count = 0;
  for (CheckNode* child : node->children) {
    if (StopFlag != 0) break;
    if (!IsItemChecked(child)) continue;  // skipped with everything below it
    ++count;
    ui::setCtrlIndex(MP, uir::MP_TEST, child->treeItem);
    PrintCheckHeader(child);
    if (child->proc)
      RunLeafCheck(child);
    else
      RunCheckList(child);
    PrintCheckResult(child);
  }
  if (count == 0) ui::messagePopup("Сообщение оператору", "Отсутствуют выбранные тесты.");
  return 0;
}

int UncheckChildren(CheckNode* node) {
  for (CheckNode* child : node->children)
    ui::setTreeItemAttribute(MP, uir::MP_TEST, child->treeItem, ui::ATTR_MARK_STATE, 0);
  return 0;
}

KIVO_CTRL_CALLBACK(StartTest) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  if (StopFlag == 0) {
    // A press during the run: the operator may stop it.
    if (AskOperator("Прервать проверку?") == 0) {
      StopFlag = 1;
      showStartButton("СТАРТ", kDarkBlue);
    }
    return 0;
  }
  if (runActive) return 0;
  runActive = true;
  if (cfgResetState) ResetInstruments();
  StopFlag = 0;
  showStartButton("СТОП", kRed);
  int items = 0;
  ui::getNumListItems(MP, uir::MP_TEST, items);
  for (int i = 0; i < items; ++i) ui::setTreeItemAttribute(MP, uir::MP_TEST, i, ui::ATTR_IMAGE_INDEX, -1);
  RunCheckList(&CheckRoot);
  StopFlag = 1;
  showStartButton("СТАРТ", kDarkBlue);
  if (cfgResetState) ResetInstruments();
  runActive = false;
  return 0;
}

KIVO_CTRL_CALLBACK(ResetCallback) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  if (runActive) return 0;  // the panel's settings stay as the run uses them
  ui::defaultPanel(MP);
  UncheckChildren(&CheckRoot);
  ui::setCtrlIndex(MP, uir::MP_TEST, -1);
  ResetInstruments();
  return 0;
}

KIVO_CTRL_CALLBACK(SelectCallbsck) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  int index = -1;
  if (ui::getCtrlIndex(panel, control, index) < 0 || index < 0) return 0;
  std::string label;
  ui::getLabelFromIndex(panel, control, index, label);
  if (label.empty()) return 0;
  for (int i = 0; i < NumOfInstrVXI; ++i)
    if (InstrTable[i].selmPanel == panel) OpenInstrument(i, label);
  return 0;
}

KIVO_MENU_CALLBACK(mnu_Config) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  ui::installPopup(CFGP);
}

KIVO_MENU_CALLBACK(about) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  ui::displayPanel(INFOP);
}

KIVO_MENU_CALLBACK(sel_instr) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  ui::displayPanel(SELP);
}

// Start-up calls it with no menu bar: it then opens vux.log in the program's
// directory without asking.
KIVO_MENU_CALLBACK(prot_file) {
  (void)menuItem, (void)callbackData, (void)panel;
  if (menuBar == 0) {
    ProtFile.fileName = (util::programDir() / "vux.log").string();
  } else {
    ui::FileSelectRequest request;
    request.defaultDir = protocolFolder();
    request.defaultFile = "vux.log";
    request.filter = "*.log";
    request.title = "Выбор файла протокола";
    request.save = true;
    request.allowMakeDir = true;
    std::filesystem::path chosen;
    if (ui::fileSelectPopup(request, chosen) <= 0) return;  // cancelled: nothing changes
    ProtFile.fileName = chosen.string();
  }
  OpenProtFile(false);
  UpdateLogMenuItem();
}

KIVO_MENU_CALLBACK(prot_clear) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  ui::resetTextBox(MP, uir::MP_LOG, "");
  if (!ProtFile.isOpen) return;
  // "Да" erases the file: a popup that cannot be shown keeps it.
  if (AskOperatorSafe("Очистить также файл протокола ?") == 0) OpenProtFile(true);
}

KIVO_MENU_CALLBACK(print_log) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  if (ProtFile.isOpen) CloseProtFile();
  launchWithFile("KIVO_PRINT", "lp", ProtFile.fileName, "печать");
  OpenProtFile(false);
}

KIVO_MENU_CALLBACK(file_view) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  ui::FileSelectRequest request;
  request.defaultDir = protocolFolder();
  request.defaultFile = "vux.log";
  request.filter = "*.log;*.txt";
  request.title = "Выбор файла для просмотра";
  std::filesystem::path chosen;
  if (ui::fileSelectPopup(request, chosen) <= 0) return;
  launchWithFile("KIVO_VIEWER", "xdg-open", chosen.string(), "программу просмотра");
}
