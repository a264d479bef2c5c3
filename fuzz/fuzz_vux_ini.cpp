// Fuzz target: vux.ini, the instrument configuration, read by
// ReadInstrConfig (calibration_program/vux.cpp) through the ini layer.
//
// Each input is the file vux.ini in a scratch folder, read as start-up reads
// it: the panels it fills loaded, then ReadInstrConfig. The program-wide
// state is put back (ResetProgramState) before each input.
//
// Checked: the counts stay within their tables whatever happens (FreeDrivers
// and the run walk the tables by them); a fault names a section the counts
// reach; a file that loads gives names, prefixes and model codes within their
// limits, one selection line and one version row per instrument.
//
// Driver libraries are not loaded: this file stands in for dynlib (load,
// symbol, unload), so a fuzzed "Driver=" value never reaches the system
// loader (a name such as /dev/stdin would block it; another would run a
// foreign library's start-up code). load() gives no library, which the
// program takes as a driver that did not load.
#include <cstddef>
#include <cstdint>
#include <string>

#include "P_kivo_uir.h"
#include "data.h"
#include "dynlib/dynlib.h"
#include "fuzz_support.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "util/dirs.h"
#include "util/text.h"
#include "vux.h"

namespace dynlib {

Handle load(std::string_view, std::string* error) {
  if (error) *error = "not loaded while fuzzing";
  return nullptr;
}
void* symbol(Handle, const char*, std::string* error) {
  if (error) *error = "no library loaded";
  return nullptr;
}
int unload(Handle h, std::string* error) {
  if (!h && error) *error = "no library loaded";
  return h ? 0 : -1;
}

}  // namespace dynlib

namespace {

// "INSTRVXI7" and the like: the number when the name is prefix + 1..count.
bool namesEntry(const std::string& fault, const std::string& prefix, int count) {
  if (fault.rfind(prefix, 0) != 0) return false;
  const std::string digits = fault.substr(prefix.size());
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int n = std::stoi(digits);
  return n >= 1 && n <= count && digits == std::to_string(n);
}

void checkCounts() {
  FUZZ_CHECK(NumOfInstrVXI >= 0 && NumOfInstrVXI <= kMaxInstrVXI, std::to_string(NumOfInstrVXI));
  FUZZ_CHECK(NumOfInstrEXT >= 0 && NumOfInstrEXT <= kMaxInstrEXT, std::to_string(NumOfInstrEXT));
  FUZZ_CHECK(NumOfCable >= 0 && NumOfCable <= kMaxCable, std::to_string(NumOfCable));
}

void checkLoaded() {
  for (int i = 0; i < NumOfInstrVXI; ++i) {
    const InstrRecord& r = InstrTable[i];
    FUZZ_CHECK(r.modelCode >= 0 && r.modelCode <= 0xFFF, std::to_string(r.modelCode));
    FUZZ_CHECK(util::utf8Length(r.name) <= std::size_t(kNameChars), r.name);
    FUZZ_CHECK(r.name == util::utf8Truncate(r.resource, kNameChars), r.name + " / " + r.resource);
    FUZZ_CHECK(r.resource.find_first_of(" \t") == std::string::npos, r.resource);
    FUZZ_CHECK(util::utf8Length(r.prefix) <= std::size_t(kPrefixChars), r.prefix);
    FUZZ_CHECK(util::utf8Length(r.prefixB) <= std::size_t(kPrefixChars), r.prefixB);
    const ui::Panel* selm = ui::findPanel(r.selmPanel);
    FUZZ_CHECK(selm && selm->parent == SELP, "instrument " + std::to_string(i + 1));
    std::string shown;
    ui::getCtrlVal(r.selmPanel, uir::SELM_NAME, shown);
    FUZZ_CHECK(shown == r.name, shown + " / " + r.name);
  }
  int rows = -1;
  ui::getNumListItems(INFOP, uir::INFOP_LIST, rows);
  FUZZ_CHECK(rows == NumOfInstrVXI, std::to_string(rows));
  for (int i = 0; i < NumOfInstrEXT; ++i)
    FUZZ_CHECK(util::utf8Length(ExtInstrNames[i]) <= std::size_t(kLongNameChars), ExtInstrNames[i]);
  for (int i = 0; i < NumOfCable; ++i)
    FUZZ_CHECK(util::utf8Length(CableNames[i]) <= std::size_t(kLongNameChars), CableNames[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = [] {
    util::setProgramDir(fuzz::scratchDir());
    return fuzz::scratchDir() / "vux.ini";
  }();
  fuzz::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

  // Start-up loads every panel first; of them the file fills SELP (a line
  // per instrument) and INFOP (a version row per instrument), so only those
  // two are loaded here, which keeps each input cheap.
  ResetProgramState();
  SELP = ui::loadPanel(0, uir::resource(), "SELP");
  INFOP = ui::loadPanel(0, uir::resource(), "INFOP");
  FUZZ_CHECK(SELP > 0 && INFOP > 0);
  const auto fault = ReadInstrConfig(file);
  checkCounts();
  if (!fault) {
    checkLoaded();
  } else if (!fault->empty()) {
    FUZZ_CHECK(namesEntry(*fault, "INSTRVXI", NumOfInstrVXI) || namesEntry(*fault, "INSTR", NumOfInstrEXT) ||
                   namesEntry(*fault, "CABLE", NumOfCable),
               *fault);
  }
  FreeDrivers();
  return 0;
}
