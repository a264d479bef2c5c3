#include "common.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "P_kivo_uir.h"
#include "drivers/driver_text.h"
#include "drivers/kivodrv.h"
#include "visa/visa.h"
#include "data.h"
#include "ui/ui.h"
#include "util/clock.h"
#include "util/text.h"

namespace {

const char* const kProgramTitle = "Панель калибровки модуля КИВО";

std::string vformat(const char* format, va_list args, std::size_t maxChars) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  // Cut on a character boundary: a line never ends in half a letter.
  return util::utf8Truncate(std::string_view(buf.data(), static_cast<std::size_t>(n)), maxChars);
}

// Bytes of protocol lines the file has not taken yet (a write failed): they
// go to the file first at the next line. Beyond the limit further lines are
// kept in the protocol box only.
std::string pendingBytes;
constexpr std::size_t kPendingLimit = 1 << 20;
// The operator has been told that the file does not take the lines; told
// again only after the file has taken them once more.
bool writeFailureTold = false;

// Writes the pending bytes to the protocol file; on a failure keeps what
// was not written and returns the error number, else 0.
int writePending() {
  const int fd = ::fileno(ProtFile.handle);
  std::size_t done = 0;
  int err = 0;
  while (done < pendingBytes.size()) {
    const ssize_t n = ::write(fd, pendingBytes.data() + done, pendingBytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  pendingBytes.erase(0, done);
  return err;
}

// Each line of the text (a text may hold several) ends with CR LF in the
// file, which is cp1251 like every file the program writes. Each text goes
// to the file at once (a crash mid-run must not lose lines), straight to the
// descriptor, so that a failure tells exactly what did not reach the file.
// Returns 0, or the error number of a failed write.
int writeToFile(const std::string& text) {
  std::string bytes;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    bytes += util::utf8ToCp1251(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    bytes += "\r\n";
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (pendingBytes.size() + bytes.size() <= kPendingLimit) pendingBytes += bytes;
  return writePending();
}

void writeLine(const std::string& text) {
  int err = 0;
  if (ProtFile.isOpen == 1 && ProtFile.handle) err = writeToFile(text);
  ui::appendTextBoxLine(MP, uir::MP_LOG, text);
  int lines = 0, visible = 0;
  ui::getNumTextBoxLines(MP, uir::MP_LOG, lines);
  ui::getCtrlAttribute(MP, uir::MP_LOG, ui::ATTR_VISIBLE_LINES, visible);
  ui::setCtrlAttribute(MP, uir::MP_LOG, ui::ATTR_FIRST_VISIBLE_LINE, std::max(0, lines - visible));
  if (err == 0) {
    if (pendingBytes.empty()) writeFailureTold = false;
    return;
  }
  // Once, after the line is in the box: a line written while the message is
  // up is not told again.
  if (writeFailureTold) return;
  writeFailureTold = true;
  ui::messagePopup("Сообщение оператору",
                   "Ошибка записи в файл протокола " + ProtFile.fileName + ": " + WriteFailureReason(err));
}

int ask(bool failureMeansNo, const std::string& question) {
  const int b = ui::genericMessagePopup(kProgramTitle, question, "Да", "Нет", "", 1, 1, 2);
  if (b < 0) return failureMeansNo ? 1 : 0;
  return b == 2 ? 1 : 0;
}

}  // namespace

void prot_write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = vformat(format, args, kProtLineChars);
  va_end(args);
  writeLine(line);
}

void prot_write_ev(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = vformat(format, args, kProtLineChars);
  va_end(args);
  writeLine(line);
  ui::processSystemEvents();
}

std::string WriteFailureReason(int err) {
  switch (err) {
    case ENOSPC: return "нет места на диске";
    case EDQUOT: return "превышена дисковая квота";
    case EFBIG: return "превышен допустимый размер файла";
    case EROFS: return "диск доступен только для чтения";
    case EACCES:
    case EPERM: return "нет доступа к файлу";
    case EISDIR: return "на месте файла находится папка";
    case ENOENT:
    case ENOTDIR: return "папка не найдена";
    case EIO: return "ошибка ввода-вывода";
    default: return "ошибка записи на диск";
  }
}

void CloseProtFile() {
  // What the file did not take is tried once more; then it is given up.
  if (ProtFile.handle && ProtFile.isOpen == 1 && !pendingBytes.empty()) writePending();
  pendingBytes.clear();
  writeFailureTold = false;
  if (ProtFile.handle) std::fclose(ProtFile.handle);
  ProtFile.handle = nullptr;
  ProtFile.isOpen = 0;
}

void OpenProtFile(bool truncate) {
  CloseProtFile();
  ProtFile.handle = std::fopen(ProtFile.fileName.c_str(), truncate ? "w+b" : "a+b");
  if (!ProtFile.handle) {
    ProtFile.isOpen = 0;
    prot_write("Ошибка открытия файла протокола");
    return;
  }
  ProtFile.isOpen = 1;
}

void UpdateLogMenuItem() {
  if (LogMenuItem != -1) ui::discardMenuItem(MNU, LogMenuItem);
  LogMenuText = "Файл протокола: " + ProtFile.fileName;
  LogMenuItem = ui::newMenuItem(MNU, uir::MNU_LOG, LogMenuText, -1, nullptr, nullptr);
}

int AskOperator(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string q = vformat(format, args, kQuestionChars);
  va_end(args);
  return ask(false, q);
}

int AskOperatorSafe(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string q = vformat(format, args, kQuestionChars);
  va_end(args);
  return ask(true, q);
}

void ShowWaitMessage(const std::string& line1, const std::string& line2) {
  ui::setCtrlVal(MSGP, uir::MSGP_MSG1, line1);
  ui::setCtrlVal(MSGP, uir::MSGP_MSG2, line2);
  ui::installPopup(MSGP);
  // The caller goes on working without processing events (discovery, a
  // reset of the instruments): let the window paint its text first.
  ui::processSystemEvents();
}

void HideWaitMessage() { ui::removePopup(0); }

void TickProgress_(int value, int maximum) {
  // The bar never shows more than full, whatever the caller's count.
  maximum = std::max(maximum, 1);
  ui::setCtrlAttribute(MP, uir::MP_PROGRESS, ui::ATTR_MAX_VALUE, maximum);
  ui::setCtrlVal(MP, uir::MP_PROGRESS, std::clamp(value, 0, maximum));
  ui::processSystemEvents();
}

void ResetProgress(CheckNode* node) {
  node->progress = 0;
  ui::setCtrlVal(MP, uir::MP_PROGRESS, 0);
  ui::processSystemEvents();
}

std::string DateDMY() {
  std::string d = util::dateStr();  // MM-DD-YYYY
  std::swap(d[0], d[3]);
  std::swap(d[1], d[4]);
  return d;
}

void OperatorMessage(const std::string& text) { ui::messagePopup(kProgramTitle, text); }

std::string DriverText(std::uint32_t session, std::int32_t status) {
  ViChar message[KIVODRV_TEXT_SIZE] = {};
  const ViStatus asked = kivodrv_error_message(session, status, message);
  return drivers::statusText(asked, message, sizeof message, status);
}

CheckNode* AddCheckNode(CheckNode* parent, const CheckNode& templ, CheckProc proc) {
  auto node = std::make_unique<CheckNode>(templ);
  node->proc = proc;
  node->parent = parent;
  node->depth = static_cast<std::int16_t>(parent->depth + 1);
  node->index = static_cast<std::int16_t>(parent->children.size());
  parent->children.push_back(node.get());
  node->number = parent->depth == 0 ? "Тест " + std::to_string(node->index + 1)
                                    : parent->number + "." + std::to_string(node->index + 1);
  CheckNodes.push_back(std::move(node));
  return CheckNodes.back().get();
}

// ---- driver binding ----

namespace {

void* bindIn(dynlib::Handle lib, const std::string& prefix, const char* op) {
  if (!lib) return nullptr;
  const std::string name = prefix + "_" + op;
  return dynlib::symbol(lib, name.c_str());
}

using InitFn = ViStatus (*)(ViConstRsrc, ViBoolean, ViBoolean, ViPSession);
using SessionFn = ViStatus (*)(ViSession);
using RevisionFn = ViStatus (*)(ViSession, ViChar*, ViChar*);
using TypeQueryFn = ViStatus (*)(ViSession, ViInt16, ViPInt16, ViPInt16);

// Closes an instrument's session through its driver (a driver without
// "close" counts as closed).
void closeSession(InstrRecord& r) {
  if (auto close = reinterpret_cast<SessionFn>(GetDrvFunc(r, "close"))) close(r.session);
  r.session = 0;
}

void closeCarrier(InstrRecord& r) {
  if (auto close = reinterpret_cast<SessionFn>(GetCarrierDrvFunc(r, "close"))) close(r.carrierSession);
  r.carrierSession = 0;
}

void addCandidate(int index, const std::string& label) {
  InstrRecord& r = InstrTable[index];
  ui::insertListItem(r.selmPanel, uir::SELM_SELM, -1, label, index);
}

}  // namespace

void* GetDrvFunc(const InstrRecord& r, const char* op) { return bindIn(r.driverLib, r.prefix, op); }
void* GetCarrierDrvFunc(const InstrRecord& r, const char* op) { return bindIn(r.driverbLib, r.prefixB, op); }

// ---- discovery ----

void MatchResource(std::int32_t modelCode, const std::string& resource) {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    InstrRecord& r = InstrTable[i];
    if (r.mezonin != 0) {
      if (r.carrierSession != 0) continue;  // keeps the carrier found earlier
      auto init = reinterpret_cast<InitFn>(GetCarrierDrvFunc(r, "init"));
      if (!init) continue;
      ViSession carrier = 0;
      DrvStatus = init(resource.c_str(), 1, 1, &carrier);
      if (DrvStatus < 0) continue;
      r.carrierSession = carrier;
      auto typeQuery = reinterpret_cast<TypeQueryFn>(GetCarrierDrvFunc(r, "m_type_q"));
      bool found = false;
      for (ViInt16 position = 1; position <= 4 && typeQuery; ++position) {
        ViInt16 present = 0, type = 0;
        if (typeQuery(carrier, position, &present, &type) < 0 || present == 0 || type != r.modelCode) continue;
        addCandidate(i, resource + ":" + std::to_string(position));
        r.resource = resource;
        ++ModulesFound;
        found = true;
      }
      if (!found) closeCarrier(r);  // a later resource is tried for this record
    } else if (r.modelCode == modelCode) {
      addCandidate(i, resource);
      r.resource = resource;
    }
  }
}

namespace {

// The model code a resource answers for, or -1 (matching no record) when it
// names none.
std::int32_t modelCodeOf(ViSession s) {
  ViUInt16 code = 0;
  if (viGetAttribute(s, VI_ATTR_MODEL_CODE, &code) < 0) return -1;
  return code & 0xFFF;
}

void examineResource(const std::string& resource) {
  ViSession s = 0;
  if (viOpen(ResourceManager, resource.c_str(), VI_NULL, VI_NULL, &s) < 0) return;
  ViUInt16 intf = 0;
  if (viGetAttribute(s, VI_ATTR_INTF_TYPE, &intf) >= 0) {
    if (intf == VI_INTF_VXI || intf == VI_INTF_GPIB_VXI) {
      ViUInt16 maker = 0;
      if (viGetAttribute(s, VI_ATTR_MANF_ID, &maker) >= 0 && maker == kModuleMaker) {
        const std::int32_t code = modelCodeOf(s);
        if (code >= 0) MatchResource(code, resource);
      }
    } else if (intf == VI_INTF_TCPIP || intf == VI_INTF_USB) {
      if (viLock(s, VI_EXCLUSIVE_LOCK, 2000, VI_NULL, VI_NULL) >= 0) {
        // The reply is read into a buffer of its own size and not used.
        char identity[256] = {};
        const bool answered = viQueryf(s, "*IDN?\n", "%255t", identity) >= 0;
        viUnlock(s);
        if (answered) MatchResource(modelCodeOf(s), resource);
      }
    }
  }
  viClose(s);
}

}  // namespace

void FindInstruments() {
  ViSession rm = 0;
  if (viOpenDefaultRM(&rm) < 0) return;
  ResourceManager = rm;
  ViFindList list = 0;
  ViUInt32 count = 0;
  char desc[VI_FIND_BUFLEN] = {};
  if (viFindRsrc(ResourceManager, "?*INSTR", &list, &count, desc) < 0) {
    viClose(ResourceManager);
    ResourceManager = 0;
    return;
  }
  for (ViUInt32 k = 0; k < count; ++k) {
    examineResource(desc);
    if (k + 1 < count && viFindNext(list, desc) < 0) {
      // The search broke off: nothing is opened; the rings keep what they got.
      viClose(list);
      viClose(ResourceManager);  // closed here once, and never again at exit
      ResourceManager = 0;
      return;
    }
  }
  viClose(list);
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    int items = 0;
    ui::getNumListItems(InstrTable[i].selmPanel, uir::SELM_SELM, items);
    if (items < 1) continue;
    ui::Value value;
    std::string label;
    ui::getValueFromIndex(InstrTable[i].selmPanel, uir::SELM_SELM, 0, value);
    ui::getLabelFromIndex(InstrTable[i].selmPanel, uir::SELM_SELM, 0, label);
    if (!label.empty() && std::holds_alternative<int>(value)) OpenInstrument(std::get<int>(value), label);
  }
}

void OpenInstrument(int index, const std::string& candidate) {
  InstrRecord& r = InstrTable[index];
  if (r.session != 0) closeSession(r);
  if (r.mezonin != 0) {
    const auto colon = candidate.rfind(':');
    if (colon == std::string::npos) return;
    const int position = std::atoi(candidate.c_str() + colon + 1);
    const std::string carrierResource = candidate.substr(0, colon);
    ViSession s = 0;
    DrvStatus = kivodrv_init(carrierResource.c_str(), 1, 1, &s);
    if (DrvStatus < 0) {
      r.session = 0;
      --ModulesFound;
      return;
    }
    DrvStatus = kivodrv_connect(s, r.carrierSession, static_cast<ViInt16>(position), 1, 1);
    if (DrvStatus < 0) {
      kivodrv_close(s);  // the session init opened does not stay behind
      r.session = 0;
      --ModulesFound;
      return;
    }
    r.session = s;
  } else {
    auto init = reinterpret_cast<InitFn>(GetDrvFunc(r, "init"));
    if (!init) return;  // no "init": the instrument stays closed
    ViSession s = 0;
    DrvStatus = init(candidate.c_str(), 1, 1, &s);
    if (DrvStatus < 0) {
      r.session = 0;
      return;
    }
    r.session = s;
  }
  UpdateVersionList();
}

void UpdateVersionList() {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    InstrRecord& r = InstrTable[i];
    char driver[256] = "не найден";
    char state[256] = "не найден ";
    if (auto revision = reinterpret_cast<RevisionFn>(GetDrvFunc(r, "revision_query"))) {
      revision(r.session, driver, state);
      driver[255] = state[255] = '\0';
    }
    std::string stateText = r.session != 0 ? "определен" : state;
    ui::replaceListItem(INFOP, uir::INFOP_LIST, i, r.name + "\t" + driver + "\t" + stateText, i);
  }
}

void ResetInstruments() {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    InstrRecord& r = InstrTable[i];
    if (r.session <= kNoModuleSession) continue;
    if (auto reset = reinterpret_cast<SessionFn>(GetDrvFunc(r, "reset"))) reset(r.session);
  }
}

void ResetCheckInstruments(CheckNode* node) {
  for (InstrRecord* r : node->instr) {
    if (!r || r->session <= kNoModuleSession) continue;
    if (auto reset = reinterpret_cast<SessionFn>(GetDrvFunc(*r, "reset"))) reset(r->session);
  }
}

void CloseInstruments() {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    InstrRecord& r = InstrTable[i];
    if (r.session != 0) closeSession(r);
    // A carrier stays open while its module's opening failed: it is closed too.
    if (r.mezonin != 0 && r.carrierSession != 0) closeCarrier(r);
  }
  if (ResourceManager != 0) {
    viClose(ResourceManager);
    ResourceManager = 0;
  }
}
