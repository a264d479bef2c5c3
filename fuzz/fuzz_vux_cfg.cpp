// Fuzz target: vux.cfg, the options file that start-up restores into the
// options panel CFGP and shutdown writes back (ui::recallPanelState and
// ui::savePanelState, platform/ui/panel_state.cpp, through the ini layer).
//
// Each input is the file vux.cfg in a scratch folder, recalled into a freshly
// loaded CFGP. The program-wide state is put back (ResetProgramState) before
// each input.
//
// Checked: a file that is refused whole changes no control. Of one that is
// read, every control keeps its default unless the file has an entry for it,
// at least as many controls with an entry keep their defaults as the recall
// says it left, every control holds a value it can hold, and the file
// shutdown then writes is taken again at the next start, all of it, with the
// same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "P_kivo_uir.h"
#include "data.h"
#include "fuzz_support.h"
#include "ini/ini.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "util/dirs.h"
#include "vux.h"

namespace {

std::string text(const ui::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) return std::to_string(*d);
  return std::get<std::string>(v);
}

// The values of the panel's controls that hold one, by control.
std::vector<ui::Value> values(int panel) {
  std::vector<ui::Value> out;
  for (const ui::Control& c : ui::findPanel(panel)->controls) {
    ui::Value v;
    if (c.holdsValue() && ui::getCtrlVal(panel, c.id, v) >= 0) out.push_back(v);
  }
  return out;
}

void checkSame(const std::vector<ui::Value>& a, const std::vector<ui::Value>& b, const char* what) {
  FUZZ_CHECK(a.size() == b.size(), what);
  for (std::size_t i = 0; i < a.size(); ++i) FUZZ_CHECK(a[i] == b[i], std::string(what) + ": " + text(a[i]) + " / " + text(b[i]));
}

// Every control holds what it can take: boxes 0 or 1, numbers in range.
void checkHoldable(int panel) {
  for (const ui::Control& c : ui::findPanel(panel)->controls) {
    ui::Value v;
    if (!c.holdsValue() || ui::getCtrlVal(panel, c.id, v) < 0) continue;
    if (c.kind == ui::Kind::CheckBox) {
      FUZZ_CHECK(v == ui::Value(0) || v == ui::Value(1), c.constant + "=" + text(v));
    } else if (c.kind == ui::Kind::Numeric && c.type == ui::VAL_INTEGER) {
      const int* i = std::get_if<int>(&v);
      FUZZ_CHECK(i && *i >= c.doubleAttr(ui::ATTR_MIN_VALUE, -1e300) && *i <= c.doubleAttr(ui::ATTR_MAX_VALUE, 1e300),
                 c.constant + "=" + text(v));
    }
  }
}

// Of the panels start-up loads, the options panel alone (each input stays
// cheap).
void loadCfgp() {
  CFGP = ui::loadPanel(0, uir::resource(), "CFGP");
  FUZZ_CHECK(CFGP > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = [] {
    util::setProgramDir(fuzz::scratchDir());
    return fuzz::scratchDir() / "vux.cfg";
  }();
  static const std::filesystem::path written = fuzz::scratchDir() / "vux_written.cfg";
  fuzz::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

  ResetProgramState();
  loadCfgp();
  const std::vector<ui::Value> defaults = values(CFGP);
  const int rc = ui::recallPanelState(CFGP, file);
  const std::vector<ui::Value> recalled = values(CFGP);
  if (rc < 0) {
    FUZZ_CHECK(rc == ui::UI_ERR_FILE, std::to_string(rc));
    checkSame(defaults, recalled, "a refused file changed the panel");
    return 0;
  }
  // Each value on its own: a control changes only through an entry of its
  // own, and one whose entry was not taken keeps its default.
  ini::IniText entries;
  FUZZ_CHECK(entries.readFromFile(file) == ini::kOk, "a file the recall read is no ini file");
  int keptWithEntry = 0;
  std::size_t i = 0;
  for (const ui::Control& c : ui::findPanel(CFGP)->controls) {
    ui::Value v;
    if (!c.holdsValue() || ui::getCtrlVal(CFGP, c.id, v) < 0) continue;
    std::string raw;
    const bool hasEntry = c.kind != ui::Kind::TextBox && !c.constant.empty() &&
                          entries.getRawString("CFGP", c.constant, raw, 4096) == 1;
    const bool keptDefault = i < defaults.size() && defaults[i] == v;
    FUZZ_CHECK(hasEntry || keptDefault, c.constant + " changed without an entry of its own");
    if (hasEntry && keptDefault) ++keptWithEntry;
    ++i;
  }
  FUZZ_CHECK(rc <= keptWithEntry, std::to_string(rc) + " entries left, " + std::to_string(keptWithEntry) +
                                      " controls with an entry at their defaults");
  checkHoldable(CFGP);

  // Shutdown writes the state; the next start takes it back unchanged.
  FUZZ_CHECK(ui::savePanelState(CFGP, written) == ui::UI_OK);
  ResetProgramState();
  loadCfgp();
  FUZZ_CHECK(ui::recallPanelState(CFGP, written) == ui::UI_OK, fuzz::readBytes(written));
  checkSame(recalled, values(CFGP), "the written file read back otherwise");
  return 0;
}
