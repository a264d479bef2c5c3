#include "common.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "P_kivo_uir.h"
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

// Each line of the text (a text may hold several) ends with CR LF in the
// file, which is cp1251 like every file the program writes.
void writeToFile(const std::string& text) {
  std::string bytes;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    bytes += util::utf8ToCp1251(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    bytes += "\r\n";
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), ProtFile.handle);
  std::fflush(ProtFile.handle);  // a crash mid-run must not lose lines
}

void writeLine(const std::string& text) {
  if (ProtFile.isOpen == 1 && ProtFile.handle) writeToFile(text);
  ui::appendTextBoxLine(MP, uir::MP_LOG, text);
  int lines = 0, visible = 0;
  ui::getNumTextBoxLines(MP, uir::MP_LOG, lines);
  ui::getCtrlAttribute(MP, uir::MP_LOG, ui::ATTR_VISIBLE_LINES, visible);
  ui::setCtrlAttribute(MP, uir::MP_LOG, ui::ATTR_FIRST_VISIBLE_LINE, std::max(0, lines - visible));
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

void CloseProtFile() {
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

// Discovery finds nothing until the instruments' drivers are bound: the
// program then starts in demo mode.
void FindInstruments() { ModulesFound = 0; }
void UpdateVersionList() {}
void ResetInstruments() {}
void ResetCheckInstruments(CheckNode* node) { (void)node; }
void CloseInstruments() {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    InstrTable[i].session = 0;
    InstrTable[i].carrierSession = 0;
  }
}
