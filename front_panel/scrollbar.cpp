// The graph scroll bar.  Coordinates are axis units of the graph, one unit
// a pixel: X from 0 to W-3, Y from 1 to H-2 growing upward.  The whole bar
// is drawn again after every change.
#include "scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <unordered_map>

#include "ui/graph.h"
#include "util/clock.h"

namespace {

// The colour of the separators and arrow strokes.
constexpr int kBlack = 0;
// Upper bound for the width and height that ScrollBar_SetAttribute accepts.
constexpr int kMaxSide = 32767;
// A held button or track does nothing until this delay has passed since the press.
constexpr std::uint32_t kRepeatDelayMs = 500;

// Live bars by serial, so that a repeat posted before its bar went away
// finds nothing instead of the freed record (or a newer bar at its address).
std::unordered_map<std::uint64_t, ScrollBarInfo*>& registry() {
  // Built on first use, so it exists before any bar is registered.
  static std::unordered_map<std::uint64_t, ScrollBarInfo*> r;
  return r;
}
// Serials start at 1 and only grow, so a stale serial cannot match a bar created later.
std::uint64_t nextSerial = 1;

bool live(const ScrollBarInfo* info) {
  // Live means registered under its own serial with the entry pointing back at this record; a
  // discarded bar fails because discardInfo erases it at once.
  if (!info) return false;
  auto it = registry().find(info->serial);
  return it != registry().end() && it->second == info;
}

bool vertical(const ScrollBarInfo& b) { return (b.flags & SCROLLBAR_FLAG_VERTICAL) != 0; }

// x + 0.5 truncated toward zero.
int R(double x) { return static_cast<int>(std::trunc(x + 0.5)); }

// Milliseconds cut to 32 bits; the repeat check subtracts in unsigned arithmetic, so a wrap
// between press and repeat still yields the elapsed time.
std::uint32_t nowMs() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(util::timer() * 1000.0)); }

// Takes the bar's lock; 0, or a negative status when it cannot be taken.
int takeLock(ScrollBarInfo& b) {
  try {
    b.lock.lock();
    return 0;
  } catch (const std::system_error& e) {
    // A locking system_error becomes a negative status: its positive error code negated, or -1
    // otherwise.
    return e.code().value() > 0 ? -e.code().value() : -1;
  }
}

void freeInfo(ScrollBarInfo* b) {
  // Erased first so that no deferred repeat or lookup can find the bar during teardown.
  registry().erase(b->serial);
  // Nobody may still be inside the lock when the record goes.
  if (takeLock(*b) == 0) b->lock.unlock();
  // The control's callback is removed so that later events no longer carry the freed pointer.
  ui::installCtrlCallback(b->panel, b->control, nullptr, nullptr);
  delete b;
}

// Marks the bar's code as running on it: a discard that arrives meanwhile
// (from a scroll callback) is carried out when the outermost one ends.
class Busy {
 public:
  // Busy scopes nest: depth counts them, and only the outermost exit frees a pending discard.
  explicit Busy(ScrollBarInfo* b) : b_(b) { ++b_->depth; }
  ~Busy() {
    // This frees the bar after the code working on it has finished, e.g. when a scroll callback
    // discarded the control during a value change.
    if (--b_->depth == 0 && b_->discardPending) freeInfo(b_);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  ScrollBarInfo* b_;
};

void discardInfo(ScrollBarInfo* b) {
  // A null pointer or a bar already discarded is ignored through valid.
  if (!b || !b->valid) return;
  b->valid = 0;
  // The record is not freed here; the Busy scope open around the event frees it on exit.
  b->discardPending = true;
  registry().erase(b->serial);
}

// ---- drawing ----

struct Pen {
  // Draws on the bar's graph and remembers the first failure; later strokes are then skipped and
  // DrawScrollBar reports -1.
  const ScrollBarInfo& b;
  bool ok = true;
  void line(double x1, double y1, double x2, double y2, int colour) {
    if (ok && ui::plotLine(b.panel, b.control, x1, y1, x2, y2, colour) < 0) ok = false;
  }
  void rect(double x1, double y1, double x2, double y2, int colour) {
    if (ok && ui::plotRectangle(b.panel, b.control, x1, y1, x2, y2, colour, colour) < 0) ok = false;
  }
};

void GetHiliteAndShade(int colour, int& light, int& dark) {
  // The colour is packed as 0xRRGGBB.
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, bl = colour & 0xFF;
  // Light moves each channel three quarters of the way to 255, dark keeps three quarters of it:
  // for the default 0xC0C0C0, channel 192 gives (192+768)>>2 = 240 and (192>>2)*3 = 144.
  light = ui::makeColor((r + 768) >> 2, (g + 768) >> 2, (bl + 768) >> 2);
  dark = ui::makeColor((r >> 2) * 3, (g >> 2) * 3, (bl >> 2) * 3);
}

// Each of the seven arrow strokes runs across the bar from the offset in kArrowA to the offset in
// kArrowB; DrawButtonArrow steps one pixel along the bar per stroke.
constexpr int kArrowA[7] = {0, 0, 0, -2, -1, 0, 1};
constexpr int kArrowB[7] = {2, 2, 2, 4, 3, 2, 1};

void DrawButtonArrow(Pen& pen, const ScrollBarInfo& b, bool first) {
  const int W = b.width, H = b.height;
  for (int k = 0; k < 7; ++k) {
    const int a = kArrowA[k], c = kArrowB[k];
    if (vertical(b)) {
      const int x0 = W / 2 - 3;
      // Y grows upward, so the first button's arrow lies near the top and the second's near the
      // bottom, their strokes stepping in opposite directions.
      const int y = first ? H - 11 + k : 11 - k;
      pen.line(x0 + a, y, x0 + c, y, kBlack);
    } else {
      const int y0 = H / 2 + 1;
      // Horizontal bars put the first arrow at the left end and the second at the right end.
      const int x = first ? 9 - k : W - 13 + k;
      pen.line(x, y0 - a, x, y0 - c, kBlack);
    }
  }
}

// Raised: light on the top and left, dark on the bottom and right, a black
// separator toward the track; pressed: the colours exchanged, no separator.
void DrawButton(Pen& pen, const ScrollBarInfo& b, bool first, int light, int dark) {
  const int W = b.width, H = b.height;
  // A button is drawn pressed only while the pointer holds its zone.
  const bool pressed = b.pressedZone == (first ? ZONE_FIRST_BUTTON : ZONE_SECOND_BUTTON);
  const int lead = pressed ? dark : light, trail = pressed ? light : dark;
  struct L {
    int x1, y1, x2, y2;
  };
  L sep, lead1, lead2, trail1, trail2;
  if (vertical(b) && first) {
    sep = {0, H - 16, W, H - 16};
    lead1 = {0, H - 2, W, H - 2}, lead2 = {0, H, 0, H - 15};
    trail1 = {0, H - 15, W, H - 15}, trail2 = {W - 3, H, W - 3, H - 15};
  } else if (vertical(b)) {
    sep = {0, 15, W, 15};
    lead1 = {0, 14, W, 14}, lead2 = {0, 1, 0, 14};
    trail1 = {0, 1, W, 1}, trail2 = {W - 3, 1, W - 3, 14};
  } else if (first) {
    sep = {14, 0, 14, H};
    lead1 = {0, 0, 0, H}, lead2 = {0, H - 2, 13, H - 2};
    trail1 = {13, 0, 13, H}, trail2 = {0, 1, 13, 1};
  } else {
    sep = {W - 17, 0, W - 17, H};
    lead1 = {W - 16, 0, W - 16, H}, lead2 = {W - 16, H - 2, W, H - 2};
    trail1 = {W - 3, 0, W - 3, H}, trail2 = {W - 16, 1, W, 1};
  }
  if (!pressed) pen.line(sep.x1, sep.y1, sep.x2, sep.y2, kBlack);
  for (const L& l : {lead1, lead2}) pen.line(l.x1, l.y1, l.x2, l.y2, lead);
  for (const L& l : {trail1, trail2}) pen.line(l.x1, l.y1, l.x2, l.y2, trail);
  DrawButtonArrow(pen, b, first);
}

void DrawScrollBarThumb(Pen& pen, ScrollBarInfo& b, int light, int dark) {
  const int W = b.width, H = b.height;
  const bool v = vertical(b);
  if (v)
    pen.rect(0, 15, W - 2, H - 17, b.colour);
  else
    pen.rect(15, 0, W - 17, H - 2, b.colour);
  // The setters keep minimum below maximum, so the unsigned difference is positive after any
  // accepted change.
  const std::uint32_t range = b.maximum - b.minimum;
  // A page larger than the range is cut to the range, so the thumb never grows past the track.
  const std::uint32_t page = b.page > range ? range : b.page;
  // -1 marks that no thumb is drawn, which makes DoHitTest report ZONE_NONE.
  b.thumbUpper = b.thumbLower = -1;
  if (range == 0 || page == 0) return;
  // The track between the buttons: the bar's length less 33 pixels of buttons and separators.
  double L = v ? H - 33 : W - 33;
  int h = 8;
  // The proportional half-height is half of page/range of the track, never below 8: with H = 120
  // and page 10 of range 100, 10/100·87/2 = 4.35 rounds to 4, so h = 8.
  if (b.flags & SCROLLBAR_FLAG_PROPORTIONAL) h = std::max(8, R(double(page) / double(range) * L / 2));
  // L becomes the distance the thumb's middle can travel; s below is where the middle sits at the
  // minimum.
  L -= 2 * h;
  const double s = v ? h + 17 : h + 15;
  b.trackLength = L;
  b.trackStart = s;
  // The value's fraction of the range; a value at or below the minimum gives 0.
  const double f = b.value > b.minimum ? double(b.value - b.minimum) / double(range) : 0.0;
  // Vertical bars count from the top because Y grows upward: with H = 120, h = 8, L = 71 and s =
  // 25, value 50 of 0..100 gives f = 0.5 and m = R(120 − 25 − 35.5) = 60.
  int m = R(v ? H - s - f * L : s + f * L);
  if (v) {
    // Clamped so the thumb stays between the two buttons even when rounding or a value outside the
    // range would push it over.
    m = std::max(m, h + 16);
    m = std::min(m, (H - 17) - h);
  } else {
    m = std::max(m, h + 15);
    m = std::min(m, (W - 18) - h);
  }
  // The thumb's edges in axis units, kept for hit-testing and for finding its middle when pressed.
  b.thumbUpper = m + h;
  b.thumbLower = m - h;
  if (v) {
    pen.rect(0, m - h, W, m + h, b.colour);
    pen.line(0, m + h, W - 3, m + h, light);
    pen.line(0, m - h, 0, m + h, light);
    pen.line(0, m - h, W - 3, m - h, dark);
    pen.line(W - 3, m - h, W - 3, m + h, dark);
  } else {
    pen.rect(m - h, 0, m + h, H, b.colour);
    pen.line(m - h, 0, m - h, H - 2, light);
    pen.line(m - h, H - 2, m + h, H - 2, light);
    pen.line(m + h, 0, m + h, H - 2, dark);
    pen.line(m - h, 1, m + h, 1, dark);
  }
}

int DrawScrollBar(ScrollBarInfo& b) {
  // Every earlier plot is deleted without a redraw; the whole bar is rebuilt each time.
  if (ui::deleteGraphPlot(b.panel, b.control, -1, ui::VAL_NO_DRAW) < 0) return -1;
  Pen pen{b};
  pen.rect(0, 0, b.width, b.height, b.colour);
  int light = 0, dark = 0;
  GetHiliteAndShade(b.colour, light, dark);
  DrawButton(pen, b, true, light, dark);
  DrawButton(pen, b, false, light, dark);
  DrawScrollBarThumb(pen, b, light, dark);
  if (!pen.ok) return -1;
  // With graph refresh off, this single refresh shows the whole new drawing at once.
  return ui::refreshGraph(b.panel, b.control) < 0 ? -1 : 0;
}

// ---- geometry ----

void applyWidth(ScrollBarInfo& b, int w) {
  // The X axis becomes 0 to w−3 so that one axis unit stays one pixel.
  b.width = w;
  ui::setCtrlAttribute(b.panel, b.control, ui::ATTR_WIDTH, w);
  double x0, x1, y0, y1;
  ui::getAxisRange(b.panel, b.control, x0, x1, y0, y1);
  ui::setAxisRange(b.panel, b.control, 0, w - 3, y0, y1);
}

void applyHeight(ScrollBarInfo& b, int h) {
  b.height = h;
  ui::setCtrlAttribute(b.panel, b.control, ui::ATTR_HEIGHT, h);
  double x0, x1, y0, y1;
  ui::getAxisRange(b.panel, b.control, x0, x1, y0, y1);
  // The Y axis becomes 1 to h−2, keeping one unit a pixel.
  ui::setAxisRange(b.panel, b.control, x0, x1, 1, h - 2);
}

// ---- input ----

int alongBar(const ScrollBarInfo& b) {
  double x = 0, y = 0;
  // Cursor 1 follows the pointer; its coordinate along the bar is the position used for
  // hit-testing and dragging.
  ui::getGraphCursor(b.panel, b.control, 1, x, y);
  return R(vertical(b) ? y : x);
}

int DoHitTest(const ScrollBarInfo& b) {
  const int p = alongBar(b);
  const bool v = vertical(b);
  // With no thumb drawn (empty range or page) no zone is reported, not even the buttons.
  if (b.thumbUpper == -1 || b.thumbLower == -1) return ZONE_NONE;
  // The first button lies at the top of a vertical bar (large Y) and at the left of a horizontal
  // one.
  if (v ? p > b.height - 17 : p < 15) return ZONE_FIRST_BUTTON;
  if (v ? p < 16 : p > b.width - 18) return ZONE_SECOND_BUTTON;
  // Above the thumb of a vertical bar is toward the minimum, while right of the thumb of a
  // horizontal bar is toward the maximum.
  if (p > b.thumbUpper) return v ? ZONE_TRACK_BACK : ZONE_TRACK_FORWARD;
  if (p < b.thumbLower) return v ? ZONE_TRACK_FORWARD : ZONE_TRACK_BACK;
  return ZONE_THUMB;
}

int GetThumbClickOffsetFromMiddle(const ScrollBarInfo& b) {
  // Adding this offset to a later pointer position keeps the same point of the thumb under the
  // pointer while it is dragged.
  const int middle = b.thumbLower + (b.thumbUpper - b.thumbLower) / 2;
  return middle - alongBar(b);
}

void ScrollBarSetValue(ScrollBarInfo& b, int requested, int reason) {
  auto clampValue = [&b](int v) {
    // The clamp runs in 64 bits so a negative request is not compared as unsigned: at minimum 0, a
    // step to −1 clamps to 0 instead of wrapping.
    const std::int64_t r = std::clamp<std::int64_t>(v, b.minimum, b.maximum);
    return static_cast<int>(static_cast<std::uint32_t>(r));
  };
  int local = clampValue(requested);
  // The callback sees the clamped value and may rewrite it through the pointer; a nonzero return
  // cancels both the change and the redraw.
  if (b.callback && b.callback(b.panel, b.control, reason, b.callbackData, local, &local) != 0) return;
  if (!b.valid) return;  // the callback discarded the bar
  // Clamped again because the callback may write any value.
  b.value = static_cast<std::uint32_t>(clampValue(local));
  DrawScrollBar(b);
}

// SCROLL_END to the scroll callback; a value it writes back is stored as it is.
void notifyEnd(ScrollBarInfo& b) {
  int local = static_cast<int>(b.value);
  if (!b.callback) return;
  b.callback(b.panel, b.control, SCROLL_END, b.callbackData, local, &local);
  if (!b.valid) return;
  // The bar is redrawn only when the callback changed the value.
  if (static_cast<std::uint32_t>(local) != b.value) {
    b.value = static_cast<std::uint32_t>(local);
    DrawScrollBar(b);
  }
}

void UpdateScrollBarPosition(ScrollBarInfo& b, int zone) {
  // Buttons and track act only while the pointer stays over the pressed zone, so a held button
  // stops stepping once the pointer leaves it; the thumb follows the pointer anywhere.
  if (zone != ZONE_THUMB && DoHitTest(b) != zone) return;
  const int v = static_cast<int>(b.value), page = static_cast<int>(b.page);
  switch (zone) {
    case ZONE_FIRST_BUTTON: ScrollBarSetValue(b, v - 1, SCROLL_LINE_BACK); break;
    case ZONE_SECOND_BUTTON: ScrollBarSetValue(b, v + 1, SCROLL_LINE_FORWARD); break;
    case ZONE_TRACK_BACK: ScrollBarSetValue(b, v - page, SCROLL_PAGE_BACK); break;
    case ZONE_TRACK_FORWARD: ScrollBarSetValue(b, v + page, SCROLL_PAGE_FORWARD); break;
    case ZONE_THUMB: {
      // A thumb that fills the track leaves no travel to divide by.
      if (!(b.trackLength > 0)) return;
      // Where the pointer was pressed the value is the one it had then: a
      // pixel stands for several values (or part of one), so the value
      // read back from the thumb's drawn place is not always its own.
      const int p = alongBar(b);
      // On the press itself the pointer is still at pressAt, so the value stays what it was.
      std::uint32_t next = b.pressValue;
      if (p != b.pressAt) {
        // The thumb's middle goes under the pointer as the drawing places
        // it: s + f·L from the left, H − s − f·L from the bottom.
        const double middle = p + b.clickOffset;
        const double travel = vertical(b) ? b.height - b.trackStart - middle : middle - b.trackStart;
        // For a horizontal bar with W = 120 (trackStart 23, trackLength 71), pointer 58 with
        // offset 0 gives travel 35, f ≈ 0.493 and, over 0..100, next = 49.
        const double f = std::clamp(travel, 0.0, b.trackLength) / b.trackLength;
        const std::uint32_t range = b.maximum - b.minimum;
        next = static_cast<std::uint32_t>(std::trunc(double(b.minimum) + double(range) * f));
      }
      // SCROLL_SET reaches the callback only when the value would change.
      if (next != b.value) ScrollBarSetValue(b, static_cast<int>(next), SCROLL_SET);
      break;
    }
    default: break;
  }
}

void postRepeat(ScrollBarInfo& b);

// The held button or track: nothing for the first 500 ms after the press,
// then one step per dispatch until the release.  Takes no lock.
void ScrollBarDeferredCall(void* data) {
  // The deferred call carries the serial, not the pointer, so the bar is looked up afresh on each
  // dispatch.
  const auto serial = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
  auto it = registry().find(serial);
  if (it == registry().end()) return;  // the bar is gone
  ScrollBarInfo* b = it->second;
  // Cleared before any early exit so that a later press can post again.
  b->repeatPosted = false;
  // A release ends the cycle: no further repeat is posted.
  if (b->pressedZone == ZONE_NONE) return;
  Busy busy(b);
  const std::uint32_t elapsed = nowMs() - b->pressTime;
  if (elapsed > kRepeatDelayMs) UpdateScrollBarPosition(*b, b->pressedZone);
  // Keeps re-posting until release or discard; dispatches within the first 500 ms only re-post.
  if (b->valid) postRepeat(*b);
}

void postRepeat(ScrollBarInfo& b) {
  // At most one repeat is in flight per bar.
  if (b.repeatPosted) return;
  b.repeatPosted = true;
  ui::postDeferredCall(b.repeat, reinterpret_cast<void*>(static_cast<std::uintptr_t>(b.serial)));
}

int handleKey(ScrollBarInfo& b, int code) {
  // Tab and Shift+Tab return 0 so the panel can move focus; every other key returns 1.
  if (code == ui::VAL_TAB_VKEY || code == (ui::VAL_TAB_VKEY | ui::VAL_SHIFT_MODIFIER)) return 0;
  const std::uint32_t before = b.value;
  const int v = static_cast<int>(b.value), page = static_cast<int>(b.page);
  switch (code) {
    case ui::VAL_UP_ARROW_VKEY: ScrollBarSetValue(b, v - 1, SCROLL_LINE_BACK); break;
    case ui::VAL_DOWN_ARROW_VKEY: ScrollBarSetValue(b, v + 1, SCROLL_LINE_FORWARD); break;
    case ui::VAL_PAGE_UP_VKEY: ScrollBarSetValue(b, v - page, SCROLL_PAGE_BACK); break;
    case ui::VAL_PAGE_DOWN_VKEY: ScrollBarSetValue(b, v + page, SCROLL_PAGE_FORWARD); break;
    case ui::VAL_HOME_VKEY: ScrollBarSetValue(b, static_cast<int>(b.minimum), SCROLL_SET); break;
    case ui::VAL_END_VKEY: ScrollBarSetValue(b, static_cast<int>(b.maximum), SCROLL_SET); break;
    default: break;
  }
  // SCROLL_END follows only when the key actually changed the value.
  if (b.valid && b.value != before) notifyEnd(b);
  return 1;
}

ScrollBarInfo* barOf(int panel, int control) {
  // The control's callback data is accepted only if it is a live, valid bar record for this same
  // panel and control.
  auto* b = static_cast<ScrollBarInfo*>(ui::ctrlCallbackData(panel, control));
  return live(b) && b->valid && b->panel == panel && b->control == control ? b : nullptr;
}

}  // namespace

int ScrollBarGraphCallback(int panel, int control, int event, void* callbackData, int eventData1, int) {
  (void)panel, (void)control;
  auto* b = static_cast<ScrollBarInfo*>(callbackData);
  if (!live(b) || !b->valid) return 0;
  // The event is still handled when the lock cannot be taken; only the unlock is skipped.
  const bool locked = takeLock(*b) == 0;
  int result = 0;
  {
    Busy busy(b);
    switch (event) {
      case ui::EVENT_KEYPRESS: result = handleKey(*b, eventData1); break;
      case ui::EVENT_VAL_CHANGED:
        // The first value change of a press records the zone, grip offset, position and value;
        // later ones while the thumb is held drag it.
        if (b->pressedZone == ZONE_NONE) {
          b->pressTime = nowMs();
          b->pressedZone = DoHitTest(*b);
          b->clickOffset = GetThumbClickOffsetFromMiddle(*b);
          b->pressAt = alongBar(*b);
          b->pressValue = b->value;
          const int zone = b->pressedZone;
          UpdateScrollBarPosition(*b, zone);
          // Buttons and track start the repeat cycle; the thumb moves only with the pointer.
          if (b->valid && zone != ZONE_THUMB) postRepeat(*b);
        } else if (b->pressedZone == ZONE_THUMB) {
          UpdateScrollBarPosition(*b, ZONE_THUMB);
        }
        break;
      // A commit is the release: the press ends, the bar is redrawn unpressed and the callback
      // gets SCROLL_END.
      case ui::EVENT_COMMIT:
        ui::setGraphCursor(b->panel, b->control, 1, 1, 1);
        b->pressedZone = ZONE_NONE;
        DrawScrollBar(*b);
        notifyEnd(*b);
        break;
      case ui::EVENT_DISCARD: discardInfo(b); break;
      default: break;
    }
    // Unlocked inside the Busy scope so that freeInfo, run from Busy's destructor, can take and
    // release the lock itself.
    if (locked) b->lock.unlock();
  }  // a discard met on the way is carried out here, the lock released
  return result;
}

int ScrollBar_Create(int panel, int top, int left, int vertical, ScrollCallback callback, void* callbackData) {
  const int ctrl = ui::newCtrl(panel, ui::Kind::Graph, "scroll bar", top, left);
  if (ctrl < 0) return -1;
  auto* b = new ScrollBarInfo;
  // The new record's lock is held while it is set up; on failure it is released before the record
  // is deleted.
  std::unique_lock<std::recursive_mutex> hold(b->lock);
  b->valid = 1;
  b->serial = nextSerial++;
  registry()[b->serial] = b;
  b->panel = panel;
  b->control = ctrl;
  // The whole control is the drawing surface: no frame, labels or grid (the
  // graph draws none), changes shown once per drawing pass, cursor 1
  // invisible.
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_LABEL_VISIBLE, 0);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_REFRESH_GRAPH, 0);
  ui::setCursorColor(panel, ctrl, 1, ui::VAL_TRANSPARENT);
  ui::installCtrlCallback(panel, ctrl, ScrollBarGraphCallback, b);
  b->flags = SCROLLBAR_FLAG_PROPORTIONAL | (vertical ? SCROLLBAR_FLAG_VERTICAL : 0);
  // Height before width: each setter reads the other axis's range back and keeps it.
  applyHeight(*b, vertical ? 120 : 16);
  applyWidth(*b, vertical ? 16 : 120);
  b->callback = callback;
  b->callbackData = callbackData;
  b->colour = 0xC0C0C0;
  b->page = 10;
  b->minimum = 0;
  b->maximum = 100;
  b->value = 0;
  b->pressedZone = ZONE_NONE;
  b->repeat = ScrollBarDeferredCall;
  // A bar that cannot be drawn is undone entirely, registry entry, record, callback and control,
  // and -1 is returned.
  if (DrawScrollBar(*b) < 0) {
    hold.unlock();
    registry().erase(b->serial);
    delete b;
    ui::installCtrlCallback(panel, ctrl, nullptr, nullptr);
    ui::discardCtrl(panel, ctrl);
    return -1;
  }
  return ctrl;
}

int ScrollBar_SetAttribute(int panel, int control, int attribute, int value) {
  ScrollBarInfo* b = barOf(panel, control);
  if (!b) return -1;
  // The attributes form one contiguous range; anything outside it gives -4 before the lock is
  // taken.
  if (attribute < ATTR_SCROLLBAR_VALUE || attribute > ATTR_SCROLLBAR_PROPORTIONAL_THUMB) return -4;
  // A failed lock returns its negative status; otherwise the guard adopts the lock already held.
  if (int rc = takeLock(*b); rc < 0) return rc;
  std::lock_guard<std::recursive_mutex> hold(b->lock, std::adopt_lock);
  // The value is read as unsigned for the range attributes, so a negative value becomes a large
  // one.
  const auto u = static_cast<std::uint32_t>(value);
  const bool v = vertical(*b);
  switch (attribute) {
    case ATTR_SCROLLBAR_VALUE:
      // A value outside minimum..maximum is refused with -3, not clamped.
      if (u < b->minimum || u > b->maximum) return -3;
      b->value = u;
      break;
    case ATTR_SCROLLBAR_PAGE_SIZE: b->page = u; break;
    case ATTR_SCROLLBAR_MIN:
      // Minimum must stay below maximum and maximum above minimum; the stored value is left as it
      // is, while the drawn thumb stays clamped between the buttons.
      if (u >= b->maximum) return -3;
      b->minimum = u;
      break;
    case ATTR_SCROLLBAR_MAX:
      if (u <= b->minimum) return -3;
      b->maximum = u;
      break;
    case ATTR_SCROLLBAR_COLOR:
      if (value < 0 || value > 0xFFFFFF) return -3;
      b->colour = value;
      break;
    case ATTR_SCROLLBAR_WIDTH:
      // The bar's long side must be at least 64 and its short side at least 16.
      if (value < (v ? 16 : 64) || value > kMaxSide) return -3;
      applyWidth(*b, value);
      break;
    case ATTR_SCROLLBAR_HEIGHT:
      if (value < (v ? 64 : 16) || value > kMaxSide) return -3;
      applyHeight(*b, value);
      break;
    case ATTR_SCROLLBAR_VERTICAL: {
      // Asking for the orientation the bar already has returns 0 without a redraw.
      if ((value != 0) == v) return 0;
      b->flags ^= SCROLLBAR_FLAG_VERTICAL;
      const int w = b->width, h = b->height;
      // Width and height are swapped so that the bar turns in place.
      applyWidth(*b, h);
      applyHeight(*b, w);
      break;
    }
    case ATTR_SCROLLBAR_PROPORTIONAL_THUMB:
      if ((value != 0) == ((b->flags & SCROLLBAR_FLAG_PROPORTIONAL) != 0)) return 0;
      b->flags ^= SCROLLBAR_FLAG_PROPORTIONAL;
      break;
  }
  DrawScrollBar(*b);  // a failed redraw leaves the result as it is
  return 0;
}

int ScrollBar_GetAttribute(int panel, int control, int attribute, int* value) {
  ScrollBarInfo* b = barOf(panel, control);
  if (!b) return -1;
  if (attribute < ATTR_SCROLLBAR_VALUE || attribute > ATTR_SCROLLBAR_PROPORTIONAL_THUMB) return -4;
  if (int rc = takeLock(*b); rc < 0) return rc;
  std::lock_guard<std::recursive_mutex> hold(b->lock, std::adopt_lock);
  int out = 0;
  switch (attribute) {
    case ATTR_SCROLLBAR_VALUE: out = static_cast<int>(b->value); break;
    case ATTR_SCROLLBAR_PAGE_SIZE: out = static_cast<int>(b->page); break;
    case ATTR_SCROLLBAR_MIN: out = static_cast<int>(b->minimum); break;
    case ATTR_SCROLLBAR_MAX: out = static_cast<int>(b->maximum); break;
    case ATTR_SCROLLBAR_COLOR: out = b->colour; break;
    case ATTR_SCROLLBAR_WIDTH: out = b->width; break;
    case ATTR_SCROLLBAR_HEIGHT: out = b->height; break;
    case ATTR_SCROLLBAR_VERTICAL: out = vertical(*b) ? 1 : 0; break;
    case ATTR_SCROLLBAR_PROPORTIONAL_THUMB: out = b->flags & SCROLLBAR_FLAG_PROPORTIONAL ? 1 : 0; break;
  }
  // A null pointer still gets the return of 0.
  if (value) *value = out;
  return 0;
}

// Counts registered bars; a discarded bar leaves the registry at once, before its record is freed.
int ScrollBar_LiveCount() { return static_cast<int>(registry().size()); }
