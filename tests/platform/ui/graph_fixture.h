// The fixture of the graph control's tests: a shown panel with one graph,
// X from 0 to 100 and Y from -1 to 1, whose callback records every event
// with where cursor 1 stood.
#pragma once

#include <vector>

#include "headless_fixture.h"
#include "ui/graph.h"
#include "ui/model.h"

namespace uigraph {

struct Event {
  int event, d1;
  double x, y;
  bool operator==(const Event&) const = default;
};
inline std::vector<Event>& events() {
  static std::vector<Event> e;
  return e;
}
inline int consumeResult = 0;

inline int RecordGraph(int panel, int ctrl, int event, void*, int d1, int) {
  double x = 0, y = 0;
  ui::getGraphCursor(panel, ctrl, 1, x, y);
  events().push_back({event, d1, x, y});
  return event == ui::EVENT_KEYPRESS ? consumeResult : 0;
}

// The recorded events with the pixel row of each click left out (tests
// that look at cursor positions in axis units).
inline std::vector<Event> withoutClickRows() {
  std::vector<Event> out = events();
  for (Event& e : out)
    if (e.event == ui::EVENT_LEFT_CLICK) e.d1 = 0;
  return out;
}

}  // namespace uigraph

class UiGraph : public HeadlessTest {
 protected:
  void SetUp() override {
    uigraph::events().clear();
    uigraph::consumeResult = 0;
    panel = ui::newPanel(0, "Графики", 0, 0, 300, 400);
    ui::displayPanel(panel);
    graph = ui::newCtrl(panel, ui::Kind::Graph, "", 10, 10);
    ASSERT_GT(graph, 0);
    ASSERT_EQ(ui::setAxisRange(panel, graph, 0, 100, -1, 1), 0);
    ui::installCtrlCallback(panel, graph, uigraph::RecordGraph, nullptr);
  }
  int panel = 0, graph = 0;
};
