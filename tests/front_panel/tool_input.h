// What a test types into a toolbar's number box and picks in a signal ring
// of a function window, as the operator does: the box's value set, the
// ring's item of the signal chosen and its commit sent.
#pragma once

#include <gtest/gtest.h>

#include "data/globals.h"
#include "data/toolbars.h"
#include "gp/pulse_window.h"
#include "gp/signals.h"
#include "ui/ui.h"

inline void setToolBox(const ToolItem& it, double v) {
  ASSERT_GT(it.valuePanel, 0);
  ASSERT_EQ(ui::setCtrlVal(it.valuePanel, it.valueCtrl, v), 0);
}

inline void chooseSignal(Globals* g, const ToolItem& ring, const SignalRec* s) {
  const int i = sgFindListIndex(g, ring.valuePanel, ring.valueCtrl, s, nullptr);
  ASSERT_GE(i, 0);
  ASSERT_EQ(ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, i), 0);
  PADDCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
}
