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

#include "../platform/ui_qt/drawn_texts.h"
#include "ui/graph.h"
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

// What is wrong with the texts in a graph's margins (its tick labels and
// axis names): one that stands out of the control, or two that run into
// each other.  Nothing for a graph that is not shown.
inline std::vector<std::string> axisTextFaults(int panel, int ctrl) {
  std::vector<std::string> out;
  QWidget* w = ui::qt::widgetForControl(panel, ctrl);
  if (!w || !w->isVisible()) return out;
  int l = 0, t = 0, pw = 0, ph = 0;
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_PLOT_AREA_LEFT, l);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_PLOT_AREA_TOP, t);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_PLOT_AREA_WIDTH, pw);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_PLOT_AREA_HEIGHT, ph);
  const QRectF plot(l, t, pw, ph), whole(QPointF(0, 0), QSizeF(w->size()));
  std::vector<drawn_texts::Drawn> margin;
  for (const drawn_texts::Drawn& d : drawn_texts::textsOf(w))
    if (!d.text.trimmed().isEmpty() && !plot.contains(d.box.center())) margin.push_back(d);
  auto where = [](const drawn_texts::Drawn& d) {
    return "\"" + d.text.toStdString() + "\" at (" + std::to_string(int(d.box.x())) + "," +
           std::to_string(int(d.box.y())) + " " + std::to_string(int(d.box.width())) + "x" +
           std::to_string(int(d.box.height())) + ")";
  };
  for (std::size_t i = 0; i < margin.size(); ++i) {
    if (!whole.adjusted(-0.5, -0.5, 0.5, 0.5).contains(margin[i].box)) out.push_back(where(margin[i]) + " is cut");
    for (std::size_t k = i + 1; k < margin.size(); ++k) {
      const QRectF both = margin[i].box & margin[k].box;
      if (both.width() > 0.5 && both.height() > 0.5)
        out.push_back(where(margin[i]) + " and " + where(margin[k]) + " overlap");
    }
  }
  return out;
}

// The faults of every graph's margin texts on the panel and its child panels.
inline std::vector<std::string> axisTextFaultsIn(int panel) {
  std::vector<std::string> out;
  const ui::Panel* p = ui::findPanel(panel);
  if (!p || !ui::panelShown(panel)) return out;
  for (const ui::Control& c : p->controls)
    if (!c.discarded && c.kind == ui::Kind::Graph && c.intAttr(ui::ATTR_VISIBLE, 1))
      for (std::string& f : axisTextFaults(panel, c.id))
        out.push_back(ui::panelConstant(panel) + "." + c.constant + ": " + std::move(f));
  for (int child : p->children)
    for (std::string& f : axisTextFaultsIn(child)) out.push_back(std::move(f));
  return out;
}
