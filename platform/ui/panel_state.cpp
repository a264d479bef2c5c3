// Saving and restoring the values of a panel's controls in ini form:
//
//   [CFGP]
//   ERROSC=0
//   V=10240
//
// One entry per control that holds a value, named by its constant.  Each
// entry is restored on its own: an entry its control cannot take (out of
// range, not a number, no such item) leaves that control as it is, and the
// others are still restored, so one bad value never costs the rest.  A file
// that is not in ini form, or holds no section of the panel, changes
// nothing.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ini/ini.h"
#include "ui/model.h"

namespace ui {

namespace {

std::string valueText(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return std::get<std::string>(v);
}

bool parseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end && !s.empty();
}

bool parseDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end && !s.empty();
}

// The value the entry stands for, if the control would hold it unchanged.
bool acceptable(const Control& c, const std::string& text, Value& out) {
  // A selector with items holds the value of one of them, as a ring does.
  const Kind kind = c.kind == Kind::Selector && !c.items.empty() ? Kind::Ring : c.kind;
  switch (kind) {
    case Kind::CheckBox:
    case Kind::ToggleButton:
    case Kind::IndicatorLight: {
      int v;
      if (!parseInt(text, v) || (v != 0 && v != 1)) return false;
      out = v;
      return true;
    }
    case Kind::Numeric:
    case Kind::Slide:
    case Kind::Selector: {
      double v;
      if (c.type == VAL_INTEGER) {
        int i;
        if (!parseInt(text, i)) return false;
        v = i;
        out = i;
      } else {
        if (!parseDouble(text, v)) return false;
        out = v;
        if (std::isnan(v)) return true;
      }
      return v >= c.doubleAttr(ATTR_MIN_VALUE, -HUGE_VAL) && v <= c.doubleAttr(ATTR_MAX_VALUE, HUGE_VAL);
    }
    case Kind::Ring:
    case Kind::ListBox:
    case Kind::Tree: {
      for (const auto& it : c.items) {
        if (valueText(it.value) == text) {
          out = it.value;
          return true;
        }
      }
      return false;
    }
    case Kind::Tab: {
      int v;
      if (!parseInt(text, v) || v < 0 || v >= static_cast<int>(c.pages.size())) return false;
      out = v;
      return true;
    }
    case Kind::String:
    case Kind::TextBox: out = text; return true;
    default: return false;
  }
}

}  // namespace

int savePanelState(int panel, const std::filesystem::path& file) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  const std::string section = p->constant.empty() ? "PANEL" : p->constant;
  ini::IniText text;
  for (const auto& c : p->controls) {
    if (!c.holdsValue() || c.kind == Kind::TextBox || c.constant.empty()) continue;
    Value v;
    if (getCtrlVal(panel, c.id, v) < 0) continue;
    if (!text.putString(section, c.constant, valueText(v))) return UI_ERR_VALUE;
  }
  if (text.empty()) text.putString(section, "-", "");
  return text.writeToFile(file) == ini::kOk ? UI_OK : UI_ERR_FILE;
}

int recallPanelState(int panel, const std::filesystem::path& file) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  const std::string section = p->constant.empty() ? "PANEL" : p->constant;
  ini::IniText text;
  if (text.readFromFile(file) != ini::kOk || !text.hasSection(section)) return UI_ERR_FILE;
  int kept = 0;
  for (const auto& c : p->controls) {
    if (!c.holdsValue() || c.kind == Kind::TextBox || c.constant.empty()) continue;
    std::string raw;
    if (text.getRawString(section, c.constant, raw, 4096) != 1) continue;  // absent: keep
    Value v;
    if (!acceptable(c, raw, v) || setCtrlVal(panel, c.id, v) < 0) ++kept;
  }
  return kept;
}

}  // namespace ui
