// Inside the control files of the Qt view: the small helpers they share
// (reading the model's values, texts as labels show them) and the names
// one file gives and another uses.
#pragma once

#include <QColor>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "ui/model.h"
#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

inline double num(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0;
}

inline std::string text(const Value& v) {
  const std::string* s = std::get_if<std::string>(&v);
  return s ? *s : std::string();
}

inline int clampInt(double d) {
  if (std::isnan(d)) return 0;
  return static_cast<int>(std::lround(std::clamp(d, double(INT_MIN), double(INT_MAX))));
}

inline QColor rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Qt reads '&' as a shortcut mark; labels mean it literally.
inline QString literal(const std::string& s) { return qs(s).replace('&', QStringLiteral("&&")); }

// A text with the blanks around it taken off: room on a face, not part of
// what it says.
inline std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n");
  return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

inline bool shownInModel(const Control& c) { return !c.discarded && c.intAttr(ATTR_VISIBLE, 1) != 0; }

// A selector without items whose range holds two whole values
// (qt_widgets.cpp).
bool twoPositions(const Control& c);

// The model's panel and control behind a control's widget, kept on the
// widget as it is built (qt_build.cpp).
constexpr const char* kPanelProperty = "modelPanel";
constexpr const char* kCtrlProperty = "modelCtrl";

// Names for assistive technology (qt_accessible_names.cpp): whether a panel
// is a toolbar strip, the name a screen reader gives a control, and the
// names of a tree's rows that show no text of their own.
bool isStrip(const Panel& p);
std::string accessibleNameOf(const Panel& p, const Control& c);
void nameRows(const Panel& p, const Control& c, const CtrlView& cv);

}  // namespace ui::qt::detail
