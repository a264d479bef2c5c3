// The controls and labels a window shows in offscreen Qt widgets, with what
// of each its panels leave in view: for the picture tests that look for
// overlaps and cut texts.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/model.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

// A control or a control's label that shows, in the coordinates of the
// window's widget, cut to what its panels show of it.
struct Shown {
  std::string name;
  int panel, ctrl;  // ctrl 0: the control's label
  QWidget* widget;
  QRect rect;
};

// What of the widget its panels show, in the coordinates of top.
inline QRect visibleIn(QWidget* w, QWidget* top) {
  QRect out(w->mapTo(top, QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
    out &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
  return out;
}

// Every shown control and label of the panel and its child panels but the
// decorations, which are drawn behind the others.
inline void collect(int panel, QWidget* top, std::vector<Shown>& out) {
  const ui::Panel* p = ui::findPanel(panel);
  if (!p || !ui::panelShown(panel)) return;
  for (const ui::Control& c : p->controls) {
    if (c.discarded || c.kind == ui::Kind::Decoration || !c.intAttr(ui::ATTR_VISIBLE, 1)) continue;
    QWidget* w = ui::qt::widgetForControl(panel, c.id);
    if (!w || !w->isVisibleTo(top)) continue;
    const std::string name = ui::panelConstant(panel) + "." + (c.constant.empty() ? std::to_string(c.id) : c.constant);
    if (const QRect r = visibleIn(w, top); !r.isEmpty()) out.push_back({name, panel, c.id, w, r});
    if (c.constant.empty()) continue;
    if (auto* label = w->parentWidget()->findChild<QLabel*>(QString::fromStdString(c.constant + "_LABEL"));
        label && label->isVisibleTo(top))
      if (const QRect r = visibleIn(label, top); !r.isEmpty()) out.push_back({name + " label", panel, 0, label, r});
  }
  for (int child : p->children) collect(child, top, out);
}
