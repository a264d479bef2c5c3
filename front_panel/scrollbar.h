// The graph scroll bar: a scroll bar drawn on a graph control with its own
// buttons, arrows, track and thumb, the mouse read from the graph's cursor
// 1, keys handled in the control's callback, and value changes reported to
// a callback of the caller's.  It knows nothing of what it scrolls.
//
// Everything runs on the thread that owns the panel.  Each bar has a lock of
// its own that its owner thread may take again, so that a scroll callback
// can read the bar or set its value from inside a notification.
#pragma once

#include <cstdint>
#include <mutex>

#include "ui/ui.h"

enum ScrollBarAttr {
  ATTR_SCROLLBAR_VALUE = 1,
  ATTR_SCROLLBAR_PAGE_SIZE = 2,
  ATTR_SCROLLBAR_MIN = 3,
  ATTR_SCROLLBAR_MAX = 4,
  ATTR_SCROLLBAR_COLOR = 5,
  ATTR_SCROLLBAR_WIDTH = 6,
  ATTR_SCROLLBAR_HEIGHT = 7,
  ATTR_SCROLLBAR_VERTICAL = 8,
  ATTR_SCROLLBAR_PROPORTIONAL_THUMB = 9,
};

// Reasons handed to the scroll callback (its event argument).
enum ScrollReason {
  SCROLL_LINE_BACK = 1,
  SCROLL_LINE_FORWARD = 2,
  SCROLL_PAGE_BACK = 3,
  SCROLL_PAGE_FORWARD = 4,
  SCROLL_SET = 5,  // thumb drag, Home, End
  SCROLL_END = 6,  // the interaction ended: mouse released, or a key changed the value
};

// Zones of a bar, as the hit test gives them.
enum ScrollZone {
  ZONE_FIRST_BUTTON = 0,   // top (vertical) or left button
  ZONE_SECOND_BUTTON = 1,  // bottom or right button
  ZONE_TRACK_BACK = 2,     // track toward the minimum
  ZONE_TRACK_FORWARD = 3,  // track toward the maximum
  ZONE_THUMB = 4,
  ZONE_NONE = 5,           // no thumb drawn, or nothing pressed
};

// The scroll callback: the control callback's shape, its last argument the
// address of an int that holds the proposed value.  For reasons 1 to 5 it is
// called before the value is stored: a non-zero result refuses the change,
// else the int (which it may rewrite) is stored, brought into the range.
// For SCROLL_END its result is ignored; a rewritten int is stored as it is.
using ScrollCallback = int (*)(int panel, int control, int reason, void* callbackData, int value, int* valueAddress);

enum {
  SCROLLBAR_FLAG_VERTICAL = 1,
  SCROLLBAR_FLAG_PROPORTIONAL = 2,
};

// The state of one bar, the control's callback data.
struct ScrollBarInfo {
  std::uint32_t flags = 0;
  int panel = 0;
  int control = 0;
  int height = 0;  // H
  int width = 0;   // W
  int colour = 0xC0C0C0;
  std::uint32_t page = 10;
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 100;
  std::uint32_t value = 0;
  int thumbUpper = -1;  // edge toward the graph's larger coordinate; -1: no thumb
  int thumbLower = -1;
  ScrollCallback callback = nullptr;
  int pressedZone = ZONE_NONE;
  ui::DeferredCallback repeat = nullptr;
  void* callbackData = nullptr;
  double trackLength = 0;  // free travel of the thumb centre, pixels
  double trackStart = 0;   // origin of that travel
  int clickOffset = 0;     // thumb middle minus the press coordinate
  int pressAt = 0;              // coordinate along the bar at the press
  std::uint32_t pressValue = 0;  // the value at the press
  std::uint32_t pressTime = 0;  // monotonic milliseconds at the press
  int valid = 0;
  std::recursive_mutex lock;
  // Bookkeeping of this implementation: the key of the bar in the registry
  // of live bars (what a pending repeat carries), whether a repeat is
  // posted, how deep the bar's own callback is running, and a discard that
  // waits for that callback to unwind.
  std::uint64_t serial = 0;
  bool repeatPosted = false;
  int depth = 0;
  bool discardPending = false;
};

// A new bar at (top, left) on the panel, its control id, or -1 with nothing
// left behind.  callback may be null.
int ScrollBar_Create(int panel, int top, int left, int vertical, ScrollCallback callback, void* callbackData);
// 0; -1 when the control has no live bar; -3 for a value outside what the
// attribute accepts (nothing changes); -4 for an attribute outside 1..9; a
// negative status when the bar's lock cannot be taken.
int ScrollBar_SetAttribute(int panel, int control, int attribute, int value);
int ScrollBar_GetAttribute(int panel, int control, int attribute, int* value);

// The bar's control callback (installed by ScrollBar_Create).
int ScrollBarGraphCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// How many bars are live (made and not yet freed), for tests.
int ScrollBar_LiveCount();
