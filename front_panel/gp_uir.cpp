// The front panel's panel resource. Positions and sizes are this panel's
// own layout (a flow of each panel's controls, left to right and row by row,
// so that no two shown controls overlap); constants, numbers, kinds, texts
// and callbacks are those the panel relies on.
#include "gp_uir.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "gp/gp.h"
#include "callbacks.h"
#include "ui/ui.h"

namespace gp_uir {

namespace {

using namespace ui;

// A control kind of the table; frames are decorations marked as frames.
struct K {
  constexpr K(Kind k, bool f = false) : kind(k), frame(f) {}
  Kind kind;
  bool frame;
};
constexpr K kFrame{Kind::Decoration, true};

struct Row {
  const char* constant;
  K kind;
  const char* text;      // the face text of a text message, else the label
  const char* callback;  // "" for none
};

int textWidth(std::string_view s) {
  int chars = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars * 7 + 8;
}


constexpr int kMargin = 4;
constexpr int kLabelHeight = 16;

// The size a control of this kind takes in a panel of the given width.
std::pair<int, int> controlSize(const CtrlDef& c, int panelWidth) {
  const int full = panelWidth - 2 * kMargin;
  const std::string text = c.kind == Kind::TextMessage ? std::get<std::string>(c.value) : c.label;
  int w = 0, h = 22;
  switch (c.kind) {
    case Kind::CommandButton: w = std::max(28, textWidth(text) + 8), h = 24; break;
    case Kind::PictureButton: w = 20, h = 20; break;
    case Kind::ToggleButton: w = std::max(28, textWidth(text)), h = 24; break;
    case Kind::Numeric: w = 88; break;
    case Kind::Ring: w = 100; break;
    case Kind::TextMessage: w = std::max(textWidth(text), c.width), h = 18; break;
    case Kind::String: w = 220; break;
    case Kind::Slide: w = 100, h = 20; break;
    case Kind::Selector: w = c.items.empty() ? 50 : 100; break;
    case Kind::IndicatorLight: w = 16, h = 16; break;
    case Kind::Picture: w = 32, h = 32; break;
    case Kind::Decoration: w = 24, h = 12; break;
    case Kind::Splitter: w = 60, h = 6; break;
    case Kind::Graph: w = full, h = 240; break;
    case Kind::Table: w = full, h = 160; break;
    case Kind::TextBox: w = full, h = 200; break;
    case Kind::Tree: w = panelWidth >= 300 ? full : 60, h = panelWidth >= 300 ? 300 : 120; break;
    default: w = 60; break;
  }
  return {std::min(w, full), h};
}

// Lays the controls out left to right, starting a new row where one does
// not fit; a hidden control takes the place of the shown one before it.
// Returns the height the panel needs.
int flow(std::vector<CtrlDef>& controls, int width, int top = 0) {
  int x = kMargin, y = top + kMargin, rowHeight = 0;
  const CtrlDef* previous = nullptr;
  for (auto& c : controls) {
    const bool hidden = std::any_of(c.attrs.begin(), c.attrs.end(), [](const auto& a) {
      return a.first == ATTR_VISIBLE && a.second == Value(0);
    });
    if (hidden && previous) {
      c.top = previous->top, c.left = previous->left, c.width = previous->width, c.height = previous->height;
      continue;
    }
    auto [w, h] = controlSize(c, width);
    const int above = !ui::labelOnControl(c.kind) && !c.label.empty() ? kLabelHeight : 0;
    const int box = std::min(std::max(w, above ? textWidth(c.label) : 0), width - 2 * kMargin);
    if (x > kMargin && x + box > width - kMargin) {
      x = kMargin;
      y += rowHeight + kMargin;
      rowHeight = 0;
    }
    c.left = x, c.top = y + above, c.width = w, c.height = h;
    x += box + kMargin;
    rowHeight = std::max(rowHeight, above + h);
    previous = &c;
  }
  return y + rowHeight + kMargin;
}

// The band a toolbar strip takes at the top of a function window.
constexpr int kStripBand = 23;

// The control panel's band where the window assembly lays the channel
// buttons at run time: two, from top 403, 20 apart, 28 wide at left 52.
constexpr int kChannelBandTop = 403;
constexpr int kChannelBandBottom = 443;
constexpr int kChannelButtonsLeft = 52;
constexpr int kChannelButtonsRight = 80;

// The generator's mode panels are parts of the generator window, shown
// under its toolbar strip: no title bar of their own, and each value box
// with its unit right of it (the voltage boxes under their heading), where
// the flow would set the units apart in a row of their own. The texts are
// given room beyond textWidth, which runs short for wide letters.
struct Place {
  const char* constant;
  int top, left, width;  // width 0: the control keeps its own
};
void placeGeneratorPanel(PanelDef& p) {
  constexpr int kBox = 88, kBoxHeight = 22, kHeading = 100, kHeadingHeight = 18, kUnitWidth = 24;
  constexpr int kUnit = kMargin + kBox + kMargin;              // a unit's left, from its box's left
  constexpr int kColumn = kUnit + kUnitWidth + 2 * kMargin;    // one box with its unit and the gap after
  constexpr int kRow = kLabelHeight + kBoxHeight + kMargin;    // one labelled box and the gap under it
  std::vector<Place> places;
  int height = 0;
  if (p.constant == "GNR_GNPT") {
    constexpr int box = kMargin + kHeadingHeight + kMargin;  // under the heading
    places = {{"TEXTS_6", kMargin, kMargin, kHeading},
              {"U0", box, kMargin, 0},
              {"TEXTS_3", box + 2, kUnit, kUnitWidth}};
    height = box + kBoxHeight + kMargin;
  } else if (p.constant == "GNR_GIPF") {
    // The level boxes, their labels under the heading; the period under them.
    constexpr int levels = kMargin + kHeadingHeight + kMargin + kLabelHeight;
    constexpr int period = levels + kRow;
    places = {{"TEXTS_6", kMargin, kMargin, kHeading},
              {"U0", levels, kMargin, 0},
              {"TEXTS_3", levels + 2, kUnit, kUnitWidth},
              {"UP", levels, kMargin + kColumn, 0},
              {"TEXTS_4", levels + 2, kUnit + kColumn, kUnitWidth},
              {"UN", levels, kMargin + 2 * kColumn, 0},
              {"TEXTS_5", levels + 2, kUnit + 2 * kColumn, kUnitWidth},
              {"F", period, kMargin, 0},
              {"TEXTS_2", period + 2, kUnit, kUnitWidth}};
    height = period + kBoxHeight + kMargin;
    p.width = std::max(p.width, kMargin + 3 * kColumn);
  } else if (p.constant == "GNR_GLN") {
    constexpr int box = kMargin + kLabelHeight;
    places = {{"S", box, kMargin, 0}, {"TEXTS_2", box + 2, kUnit, kUnitWidth}};
    height = box + kBoxHeight + kMargin;
  } else {
    return;
  }
  for (const Place& at : places)
    for (CtrlDef& c : p.controls)
      if (c.constant == at.constant) {
        c.top = at.top;
        c.left = at.left;
        if (at.width > 0) c.width = at.width;
      }
  p.height = height;
  p.attrs.insert(p.attrs.end(), {{ATTR_TITLEBAR_VISIBLE, 0}});
}

// The temperature window under its toolbar strip: its three groups side by
// side, each a heading over a frame drawn behind the group's two labelled
// boxes, and the poll button apart under them. Each box has its unit right
// of it. The degree sign of "°С" is a text message of its own, a small "о"
// that stands raised before the "С"; the flow would set it after the "С"
// on the same line ("С о"), and the units apart from their boxes.
void placeTemperaturePanel(PanelDef& p) {
  if (p.constant != "TMP") return;
  constexpr int kBox = 88, kBoxHeight = 22, kHeadingHeight = 18, kButtonHeight = 24, kExit = 20;
  // The degree sign's "о" in a text line of 9 pixels, its "С" in the panel's own.
  constexpr int kDegree = 6, kDegreeHeight = 10, kDegreeSize = 9, kLetter = 12;
  constexpr int kGroup = kMargin + kBox + kMargin + kDegree + kLetter + kMargin;  // a frame's width
  constexpr int heading = kStripBand + kMargin;
  constexpr int frame = heading + kHeadingHeight + kMargin / 2;
  constexpr int boxTops[2] = {frame + kMargin + kLabelHeight,
                              frame + kMargin + 2 * kLabelHeight + kBoxHeight + kMargin};
  constexpr int frameHeight = boxTops[1] + kBoxHeight + kMargin - frame;
  constexpr int button = frame + frameHeight + 3 * kMargin;
  struct Group {
    const char* heading;
    const char* frame;
    const char* boxes[2];
    const char* degrees[2];
    const char* letters[2];
  };
  constexpr Group groups[3] = {
      {"TEXTMSG", "DECORATION", {"RING1_1", "RING1_2"}, {"TEXTMSG_7", "TEXTMSG_9"}, {"TEXTMSG_6", "TEXTMSG_8"}},
      {"TEXTMSG_2", "DECORATION_2", {"RING2_1", "RING2_2"}, {"TEXTMSG_11", "TEXTMSG_13"}, {"TEXTMSG_10", "TEXTMSG_12"}},
      {"TEXTMSG_3", "DECORATION_3", {"RING3_1", "RING3_2"}, {"TEXTMSG_15", "TEXTMSG_17"}, {"TEXTMSG_14", "TEXTMSG_16"}},
  };
  // width and height 0: the control keeps its own.
  auto put = [&](const char* constant, int top, int left, int width = 0, int height = 0) -> CtrlDef* {
    for (CtrlDef& c : p.controls)
      if (c.constant == constant) {
        c.top = top, c.left = left;
        if (width > 0) c.width = width;
        if (height > 0) c.height = height;
        return &c;
      }
    return nullptr;
  };
  for (int g = 0; g < 3; ++g) {
    const Group& at = groups[g];
    const int left = kMargin + g * (kGroup + kMargin), box = left + kMargin, unit = box + kBox + kMargin;
    put(at.heading, heading, left);
    put(at.frame, frame, left, kGroup, frameHeight);
    for (int i = 0; i < 2; ++i) {
      put(at.boxes[i], boxTops[i], box);
      if (CtrlDef* degree = put(at.degrees[i], boxTops[i] + 2, unit, kDegree, kDegreeHeight))
        degree->attrs.insert(degree->attrs.end(), {{ATTR_TEXT_POINT_SIZE, kDegreeSize}});
      put(at.letters[i], boxTops[i] + 2, unit + kDegree, kLetter);
    }
  }
  put("EXIT", heading, p.width - kMargin - kExit);
  put("OPROS_TEMPERATURY", button, kMargin);
  p.height = button + kButtonHeight + kMargin;
}

// Puts the panel's control `constant` at top, left; a width or height of 0
// keeps the control's own.
CtrlDef* place(PanelDef& p, const char* constant, int top, int left, int width = 0, int height = 0) {
  for (CtrlDef& c : p.controls)
    if (c.constant == constant) {
      c.top = top, c.left = left;
      if (width > 0) c.width = width;
      if (height > 0) c.height = height;
      return &c;
    }
  return nullptr;
}

// The control panel, 120 pixels wide, in groups from top to bottom, each in
// its frame: the run (ПУСК, Чтение, the measuring interval in ms), the
// lights "ЗАПУСК" (record taken) and "ОЖИД" (waiting for the trigger) with
// the sweep's switches (ЦИКЛ.; АВТО above ЖДУЩ), the channels' range
// ("УСИЛЕНИЕ": the range ring in volts mode, in its place the two switches
// of the amplitude-and-phase mode), the channels, whose buttons the window
// assembly lays into the band from top 403 at run time, and the trigger
// (source, level, pretrigger, time knob and time). Under them the clear
// and reset buttons with their captions, print and exit. The arrow buttons
// stand at the left edge, whole in the 10 pixels the collapsed panel keeps.
// The flow would run the captions into rows of their own apart from their
// controls, and cut the texts at the panel's right edge.
void placeControlPanel(PanelDef& p) {
  if (p.constant != "ARM") return;
  constexpr int kArrow = 10, kFrame = 2, kFrameWidth = 120 - 2 * kFrame;
  constexpr int kLeft = kFrame + kMargin, kWide = kFrameWidth - 2 * kMargin;  // inside a frame
  constexpr int kButton = 24, kBox = 22, kText = 18, kSwitch = 40, kSlide = 20, kLight = 16;
  constexpr int kRow = kMargin;  // the gap between rows
  auto frame = [&](const char* constant, int top, int bottom) {
    place(p, constant, top, kFrame, kFrameWidth, bottom - top);
  };
  auto heading = [&](const char* constant, int top) { place(p, constant, top, kLeft, kWide, kText); };

  place(p, "mRIGHT", kMargin, 0, kArrow, 20);
  place(p, "mLEFT", kMargin, 0, kArrow, 20);
  place(p, "PICTURE", kMargin, kArrow + 2, 12, 20);
  place(p, "D", 3, 120 - kMargin - 88, 88, kBox);

  // The run: ПУСК and Чтение side by side; the interval box under its
  // caption, which takes two lines, with its unit.
  constexpr int run = 30, goTop = run + kMargin, intTop = goTop + kButton + 2 * kLabelHeight - 2;
  constexpr int half = (kWide - kMargin) / 2;
  place(p, "GO", goTop, kLeft, half, kButton);
  place(p, "GO_3", goTop, kLeft + half + kMargin, half, kButton);
  place(p, "INT", intTop, kLeft, 80, kBox);
  place(p, "STRING_17", intTop + 2, kLeft + 80 + kMargin, kWide - 80 - kMargin, kText);
  constexpr int runEnd = intTop + kBox + kMargin;
  frame("DECORATION_6", run, runEnd);

  // The lights, then the sweep under its heading.
  constexpr int sweep = runEnd + kRow, trg = sweep + kMargin, wait = trg + kText + 2;
  constexpr int textLeft = kLeft + kLight + kMargin;
  place(p, "TRG", trg + 1, kLeft + 2, kLight, kLight);
  place(p, "STRING", trg, textLeft, kLeft + kWide - textLeft, kText);
  place(p, "WAIT", wait + 1, kLeft + 2, kLight, kLight);
  place(p, "STRING_16", wait, textLeft, kLeft + kWide - textLeft, kText);
  constexpr int sweepHeading = wait + kText + 6, cycle = sweepHeading + kText + kRow;
  heading("STRING_2", sweepHeading);
  constexpr int switchText = kLeft + kSwitch + kMargin, switchTextWidth = kLeft + kWide - switchText;
  place(p, "AUTO", cycle, kLeft, kSwitch, kBox);
  place(p, "STRING_18", cycle + 2, switchText, switchTextWidth, kText);
  // АВТО by the switch's upper arrow (on), ЖДУЩ by its lower one.
  constexpr int autoTop = cycle + kBox + kRow, autoSwitch = autoTop + 7;
  place(p, "STRING_13", autoTop, switchText, switchTextWidth, 16);
  place(p, "AUTOTRIG", autoSwitch, kLeft, kSwitch, kBox);
  place(p, "STRING_14", autoTop + 18, switchText, switchTextWidth, 16);
  constexpr int sweepEnd = autoTop + 18 + 16 + kMargin;
  frame("DECORATION_4", sweep, sweepEnd);

  // The range: the ring in volts mode, in the middle of the group; the two
  // switches of the other mode one under the other in its place.
  constexpr int range = sweepEnd + kRow, rangeHeading = range + kMargin;
  constexpr int slot1 = rangeHeading + kText + 2 + kLabelHeight, slot2 = slot1 + kBox + kMargin + kLabelHeight;
  heading("STRING_3", rangeHeading);
  // The panel starts in volts mode: the switches stay hidden until the
  // working mode changes.
  place(p, "VOLT", (slot1 + slot2) / 2, kLeft, 50, kBox);
  for (const char* s : {"B1", "B2"})
    if (CtrlDef* c = place(p, s, s[1] == '1' ? slot1 : slot2, kLeft, 50, kBox))
      c->attrs.insert(c->attrs.end(), {{ATTR_VISIBLE, 0}});
  constexpr int rangeEnd = slot2 + kBox + kMargin;
  static_assert(rangeEnd + kRow <= kChannelBandTop - kText - 2 * kMargin - 2, "the range runs into the channels");
  frame("DECORATION", range, rangeEnd);

  // The channels: the heading over the band of their buttons, which the
  // two empty pictures flank.
  constexpr int channels = kChannelBandTop - kText - 2 * kMargin - 2, channelsEnd = kChannelBandBottom + kMargin + 1;
  heading("STRING_19", channels + kMargin);
  place(p, "PICTURE_2", kChannelBandTop + 4, kLeft + 4, kChannelButtonsLeft - kLeft - 2 * 4, 32);
  place(p, "PICTURE_3", kChannelBandTop + 4, kChannelButtonsRight + 4,
        kLeft + kWide - kChannelButtonsRight - 2 * 4, 32);
  frame("DECORATION_7", channels, channelsEnd);

  // The trigger: its source under the heading "ЗАПУСК", the level and the
  // pretrigger (both dimmed for the program trigger), the time knob and
  // the measuring time.
  constexpr int trigger = channelsEnd + kRow, source = trigger + kMargin + kText + 2;
  heading("WORK", trigger + kMargin);
  place(p, "REJIM", source, kLeft, kWide, kBox);
  int slide = source + kBox + kMargin;
  for (const char* s : {"LEVEL", "T0", "TIME_2", "TIME"}) {
    place(p, s, slide, kLeft, kWide, kSlide);
    slide += kSlide + kMargin;
  }
  const int triggerEnd = slide;
  frame("DECORATION_5", trigger, triggerEnd);

  // Clear the screen and the reset, each a button with its caption; print
  // and exit.
  const int clear = triggerEnd + kRow + 2, captionLeft = kMargin + kButton + kMargin;
  place(p, "TOGGLEBUTTON_8", clear, kMargin, kButton, kButton);
  place(p, "STRING_10", clear - 2, captionLeft, 120 - kMargin - captionLeft, 14);
  place(p, "STRING_9", clear + 12, captionLeft, 120 - kMargin - captionLeft, 14);
  const int reset = clear + kButton + 2 * kRow;
  place(p, "TOGGLEBUTTON_7", reset, kMargin, kButton, kButton);
  place(p, "STRING_8", reset + 3, captionLeft, 36, kText);
  place(p, "STRING_6", reset + 3, captionLeft + 36 + 2, 36, kText);
  const int last = reset + kButton + 2 * kRow;
  place(p, "TOGGLEBUTTON_9", last, kMargin, kButton, kButton);
  place(p, "EXIT", last, 120 - kMargin - 60, 60, kButton);
  p.height = last + kButton + kMargin;
}

// The cursor-binding window, wide enough for its title: its heading
// "Привязка курсоров" in two lines with the close button at its right, and
// in the panel PK that the window assembly lays under them at top 30 the
// lists of the two cursors side by side, one row per signal and "Экран",
// each row's label left of it. The tree's rows are 14 pixels high, under a
// frame of one.
constexpr int kCursorWindowWidth = 156;
void placeCursorBinding(PanelDef& p) {
  constexpr int kList = 48, kRows = 7, kRowHeight = 14, kListTop = 2;
  if (p.constant == "PCRS") {
    // The heading in two lines, which reads the same in both languages.
    place(p, "STRING_26", 1, 2 * kMargin, 80, 14);
    place(p, "STRING_27", 15, 2 * kMargin, 80, 14);
    place(p, "Q", 5, kCursorWindowWidth - kMargin - 20, 20, 20);
    p.height = 133;  // the window's height, PK under the heading included
  } else if (p.constant == "PK") {
    const char* labels[kRows] = {"STRING1", "STRING2", "STRING3", "STRING4", "STRING5", "STRING6", "STRING7"};
    for (int i = 0; i < kRows; ++i) place(p, labels[i], kListTop + 1 + i * kRowHeight, 2 * kMargin, 40, kRowHeight);
    const int second = kCursorWindowWidth - kMargin - kList, first = second - kMargin - kList;
    place(p, "RADIOGROUP1", kListTop, first, kList, kRows * kRowHeight + 2);
    place(p, "RADIOGROUP2", kListTop, second, kList, kRows * kRowHeight + 2);
    // The window closes by its own button Q: this one stays hidden.
    if (CtrlDef* exit = place(p, "EXIT", kListTop, 2 * kMargin, 20, 20))
      exit->attrs.insert(exit->attrs.end(), {{ATTR_VISIBLE, 0}});
    p.height = kListTop + kRows * kRowHeight + 2 + 1;
  } else {
    return;
  }
  p.width = kCursorWindowWidth;
}

CtrlDef control(const Row& r) {
  CtrlDef c{.constant = r.constant, .kind = r.kind.kind, .callback = r.callback};
  switch (c.kind) {
    case Kind::TextMessage: c.value = std::string(r.text); break;
    case Kind::String: c.label = r.text, c.value = std::string(); break;
    case Kind::Numeric: c.label = r.text, c.value = 0.0; break;
    case Kind::Slide:
      c.value = 0.0;
      c.attrs = {{ATTR_MIN_VALUE, 0.0}, {ATTR_MAX_VALUE, 100.0}};
      break;
    default: c.label = r.text; break;
  }
  if (r.kind.frame) c.attrs.insert(c.attrs.end(), {{ATTR_FRAME_ROLE, 1}});
  return c;
}

// The items of the rings and selectors, the ranges of the control panel's
// switches and its time knob, and the library's glyphs, by panel and
// control.
void fill(const std::string& panel, CtrlDef& c) {
  auto items = [&](std::vector<ItemDef> list) { c.items = std::move(list); };
  if (panel == "ARM") {
    if (c.constant == "REJIM") items({{"Программа", 0}, {"Канал 1", 1}, {"Канал 2", 2}, {"ЗАПУСК ВХ", 3}});
    // Two-position switches: continuous mode and the automatic trigger (off,
    // on), the range (ring index 0 or 1).
    if (c.constant == "AUTO" || c.constant == "AUTOTRIG" || c.constant == "VOLT")
      c.attrs.insert(c.attrs.end(), {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 1}});
    // The time knob stands on whole positions.
    if (c.constant == "TIME_2") c.value = 0, c.attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 100}};
  }
  if (panel == "FRM1" && c.constant == "FORMAT") items({{"с плав.запятой", 0}, {"научный", 1}, {"инженерный", 2}});
  if (panel == "IMAGES" && c.constant == "RING22") items({{"Вольты", 0}, {"ИРаиФ", 1}});
  // The temperature window's group headings are longer in English
  // ("Channel 1"): they keep room for that.
  if (panel == "TMP" && (c.constant == "TEXTMSG" || c.constant == "TEXTMSG_2" || c.constant == "TEXTMSG_3"))
    c.width = textWidth("Channel 1");
  // The generator's modes and connections.
  if (panel == "GMOD" && c.constant == "MODE") items({{"откл.", 0}, {"ГНПТ", 1}, {"ГИПФ", 2}, {"ГЛН", 3}});
  if (panel == "GCMM" && c.constant == "COMM")
    items({{"на 1-ый канал", 0}, {"на 2-ой канал", 1}, {"на выход", 2}, {"на все", 3}});
  // The formula keypad's functions: each item's value is the text it inserts.
  if (panel == "CLC" && c.constant == "F")
    items({{"Синус (sin)", "sin(2*Pi*t*10e+6)"},
           {"Косинус (cos)", "cos(2*Pi*t*10e+6)"},
           {"Тангенс (tg)", "0.01*tg(1+2*Pi*t*10e+6)"},
           {"Котангенс (ctg)", "0.01*ctg(1+2*Pi*t*10e+6)"},
           {"Натуральный логарифм (ln)", "ln(1+2*Pi*t*10e+6)"},
           {"Логарифм (log)", "log(1+2*Pi*t*10e+6)"},
           {"Експонента (exp)", "exp(t*1e+6)"},
           {"Дельта - функция Дирака (D)", "D(<имя сигнала>)"},
           {"Единичная функция Хевисайда (E)", "E(<имя сигнала>)"},
           {"Преобразование Фурье (FFT)", "FFT(<имя сигнала>)"},
           {"Обратное преобразование Фурье (IFFT)", "IFFT(<имя сигнала>)"},
           {"Абсциссы точки (T)", "T(i)*10e6"}});
  // The duty factor: the period over the pulse length, so at least 1 (a
  // duty cycle within 0 to 100 %).
  if (panel == "CLC2" && c.constant == "D") c.attrs.insert(c.attrs.end(), {{ATTR_MIN_VALUE, 1.0}});
  // The number format's precision is a count of digits: shown without a
  // fraction, so it fits its narrow box.
  if (panel == "FRM2" && c.constant == "D") c.attrs.insert(c.attrs.end(), {{ATTR_PRECISION, 0}});
  // The spectrum's reference boxes (volts, ohms): start value, minimum,
  // maximum, step.  The count box PIMN starts at 5 intervals, at least 1;
  // the window that lays it out gives it its maximum.
  auto box = [&](double start, double min, double max, double step) {
    c.value = start;
    c.attrs.insert(c.attrs.end(), {{ATTR_MIN_VALUE, min}, {ATTR_MAX_VALUE, max}, {ATTR_INCR_VALUE, step}});
  };
  if (panel == "PFFTU" && c.constant == "FFTU") box(0.707, 0.001, 150, 0.001);
  if (panel == "PMSRR" && c.constant == "MSRR") box(50, 1, 1000, 1);
  if (panel == "PIMN" && c.constant == "NUM") {
    c.value = 5.0;
    c.attrs.insert(c.attrs.end(), {{ATTR_MIN_VALUE, 1.0}, {ATTR_INCR_VALUE, 1.0}});
  }
  // The graph window's progress slide only shows how far a long operation
  // has come.
  if (panel == "GP" && c.constant == "SLIDE") c.attrs.insert(c.attrs.end(), {{ATTR_CTRL_MODE, VAL_INDICATOR}});
  // The measurements of the measurement table, named as the table's first
  // column shows them.
  if (panel == "PMSRP" && c.constant == "MSRP")
    items({{"-", 0},
           {"Средн.знач, В", 1},
           {"Макс.знач, В", 2},
           {"Мин.знач, В", 3},
           {"X макс.знач, с", 4},
           {"X мин.знач, с", 5},
           {"Размах, В", 6},
           {"Период, с", 7},
           {"Частота, Гц", 8},
           {"Фаза, град.", 9},
           {"Фаза, рад.", 10},
           {"Коэф.гармоник, %", 11},
           {"Площадь, В*с", 12},
           {"Перем.составл, В", 13},
           {"Пост.составл, В", 14},
           {"Ст.отклонение, В", 15},
           {"Действ.знач.U, В", 16},
           {"Мощность, Вт", 17},
           {"SNR, дБ", 18},
           {"SFDR, дб", 19},
           {"SINAD, дБ", 20},
           {"THD. дБ", 21}});
  // Every picture of the library shows a glyph drawn for its name.
  auto glyph = [&](const std::string& name) {
    c.attrs.emplace_back(std::piecewise_construct, std::forward_as_tuple(ATTR_IMAGE_NAME),
                         std::forward_as_tuple(std::in_place_type<std::string>, "icon:" + name));
  };
  if (panel == "IMAGES" && (c.kind == Kind::Picture || c.kind == Kind::PictureButton)) glyph(c.constant);
  // The close buttons of the parameter and cursor-binding windows show the
  // close glyph, the graph window's jump and scroll buttons their arrows.
  if (c.kind == Kind::PictureButton && ((panel == "PQ" || panel == "PCRS") && c.constant == "Q")) glyph("EXIT");
  if (c.kind == Kind::PictureButton && panel == "PK" && c.constant == "EXIT") glyph("EXIT");
  // The control panel's print button shows the print glyph.
  if (panel == "ARM" && c.constant == "TOGGLEBUTTON_9") glyph("PRINT");
  if (c.kind == Kind::PictureButton && panel == "GP") {
    const std::string& k = c.constant;
    const bool start = k.rfind("START", 0) == 0, across = k.find('W') != std::string::npos;
    glyph(across ? (start ? "LEFT" : "RIGHT") : (start ? "UP" : "DOWN"));
  }
  // The tool tips of the controls that show no text of their own and have
  // none beside them: what the operator reads on pointing at them, and the
  // name assistive technology gives them.
  struct Tip {
    const char* panel;
    const char* constant;
    const char* tip;
  };
  static constexpr Tip tips[] = {
      {"ARM", "mRIGHT", "Свернуть панель управления"},
      {"ARM", "mLEFT", "Развернуть панель управления"},
      {"ARM", "D", "Делитель БПФ"},
      {"ARM", "LEVEL", "Уровень запуска"},
      {"ARM", "T0", "Предыстория запуска"},
      {"ARM", "TIME_2", "Шаг времени измерения"},
      {"ARM", "TIME", "Время измерения"},
      {"ARM", "TOGGLEBUTTON_9", "Печать"},
      {"ARM", "REJIM", "Источник запуска"},
      {"GP", "STARTH", "К верху"},
      {"GP", "ENDH", "К низу"},
      {"GP", "STARTW", "К началу записи"},
      {"GP", "ENDW", "К концу записи"},
      {"GP", "STARTW2", "Прокрутка влево"},
      {"GP", "STARTH2", "Прокрутка вверх"},
      {"GP", "ENDH2", "Прокрутка вниз"},
      {"GP", "ENDW2", "Прокрутка вправо"},
      {"IMAGES", "EXIT", "Закрыть окно"},
      {"GNR", "EXIT", "Закрыть окно"},
      {"HST", "EXIT", "Закрыть окно"},
      {"PK", "EXIT", "Закрыть окно"},
      {"TMP", "EXIT", "Закрыть окно"},
      {"PQ", "Q", "Закрыть окно"},
      {"PCRS", "Q", "Закрыть окно"},
      {"PK", "RADIOGROUP1", "Курсор 1"},
      {"PK", "RADIOGROUP2", "Курсор 2"},
  };
  for (const Tip& t : tips)
    if (panel == t.panel && c.constant == t.constant)
      c.attrs.emplace_back(std::piecewise_construct, std::forward_as_tuple(ATTR_TOOLTIP_TEXT),
                           std::forward_as_tuple(std::in_place_type<std::string>, t.tip));
}

struct Builder {
  Resource res;

  PanelDef& add(int number, const char* constant, const char* title, const char* callback, int width,
                std::vector<Row> rows) {
    PanelDef p{.constant = constant, .title = title, .top = 40, .left = 40, .width = width, .callback = callback,
               .number = number};
    for (const auto& r : rows) {
      p.controls.push_back(control(r));
      fill(p.constant, p.controls.back());
    }
    // The control panel shows the arrow that moves it to the left; the one
    // that moves it back stays hidden in the same place until then.
    if (p.constant == "ARM")
      for (auto& c : p.controls)
        if (c.constant == "mLEFT") c.attrs.insert(c.attrs.end(), {{ATTR_VISIBLE, 0}});
    // The run button starts in its idle colour: its callback tells a run
    // from a stop by the colour.
    if (p.constant == "ARM")
      for (auto& c : p.controls)
        if (c.constant == "GO") c.attrs.insert(c.attrs.end(), {{ATTR_BACK_COLOR, 0x66CC}});
    // The function windows carry a toolbar strip in their top band: the
    // temperature window's controls stand under it, and the one control of
    // the measurement, pulse, check and log windows fills the window under
    // it (the window fits it to its size at run time).
    const bool underStrip = p.constant == "TMP" || p.constant == "MSR" || p.constant == "IMP" ||
                            p.constant == "TST" || p.constant == "LOG";
    p.height = p.controls.empty() ? 60 : flow(p.controls, width, underStrip ? kStripBand : 0);
    if (underStrip && p.constant != "TMP") {
      CtrlDef& only = p.controls.front();
      only.top = kStripBand;
      only.left = 0;
      only.width = width;
    }
    // The graph window's scroll arrows stand 16 pixels apart at run time,
    // each in its frame: 14-pixel buttons in 16-pixel frames.
    if (p.constant == "GP")
      for (auto& c : p.controls) {
        const bool frame = std::any_of(c.attrs.begin(), c.attrs.end(),
                                       [](const auto& a) { return a.first == ATTR_FRAME_ROLE; });
        if (c.kind == Kind::PictureButton || frame) c.width = c.height = frame ? 16 : 14;
      }
    placeGeneratorPanel(p);
    placeTemperaturePanel(p);
    placeControlPanel(p);
    placeCursorBinding(p);
    res.panels.push_back(std::move(p));
    return res.panels.back();
  }

  void bar(int number, const char* constant, std::vector<MenuDef> menus) {
    qualify(constant, constant, menus);
    res.menuBars.push_back({.constant = constant, .menus = std::move(menus), .number = number});
  }

  // An entry's full constant joins the bar's, the constant of the menu that
  // holds it and its own; a menu of the bar joins only the bar's and its own.
  static void qualify(const std::string& bar, const std::string& menu, std::vector<MenuDef>& entries) {
    for (auto& e : entries) {
      const std::string own = e.constant;
      e.constant = menu + "_" + own;
      if (e.type == MenuType::Menu)
        qualify(bar, bar + "_" + own, e.items);
      else
        qualify(bar, menu, e.items);  // the submenu an item opens
    }
  }
};

MenuDef menu(const char* constant, const char* label, std::vector<MenuDef> items) {
  return {.constant = constant, .type = MenuType::Menu, .label = label, .items = std::move(items)};
}
MenuDef menu(const char* constant, const char* label, const char* callback, std::vector<MenuDef> items) {
  return {.constant = constant, .type = MenuType::Menu, .label = label, .callback = callback,
          .items = std::move(items)};
}
MenuDef item(const char* constant, const char* label, const char* callback = "") {
  return {.constant = constant, .type = MenuType::Item, .label = label, .callback = callback};
}
// An item that opens a submenu.
MenuDef item(const char* constant, const char* label, const char* callback, MenuDef submenu) {
  return {.constant = constant, .type = MenuType::Item, .label = label, .callback = callback,
          .items = {std::move(submenu)}};
}
MenuDef item(const char* constant, const char* label, MenuDef submenu) {
  return item(constant, label, "", std::move(submenu));
}
MenuDef sep(const char* constant) { return {.constant = constant, .type = MenuType::Separator, .label = "m-"}; }

// The picture library: never shown; toolbars and windows copy its controls
// or take their bitmaps. Every picture shows a glyph drawn for its name.
void images(Builder& b) {
  struct Entry {
    int number;
    Row row;
  };
  std::vector<Entry> entries = {
      {2, {"RING22", Kind::Ring, "", "ProcREJIM"}},
      {3, {"EXIT", Kind::PictureButton, "", "bp_ClosePanelCallback"}},
      {23, {"CH", Kind::ToggleButton, "1", "CHCallback"}},
      {103, {"CHH", Kind::CommandButton, "ch", "ARMXCallback"}},
      {104, {"OSN2", Kind::Picture, "", ""}},
      {105, {"SPLITTER", Kind::Splitter, "", "sgDrvrCallback"}},
      {108, {"RING", Kind::Ring, "Untitled Control", ""}},
  };
  const std::pair<const char*, int> pictures[] = {
      {"CIKL", 4},        {"ARM", 5},       {"STOP", 6},     {"GO", 7},         {"FILTR", 8},   {"IMP", 9},
      {"D0", 10},         {"OPT", 11},      {"CRM", 12},     {"NO", 13},        {"POINT", 14},  {"PIK", 15},
      {"RIGHT", 16},      {"LEFT", 17},     {"GNR_2", 18},   {"UP", 19},        {"DOWN", 20},   {"XY", 21},
      {"SREZ", 22},       {"RS1", 24},      {"GIMP", 25},    {"GST", 26},       {"FFT", 27},    {"TMP", 28},
      {"LOG", 29},        {"TST", 30},      {"CFG", 31},     {"CBR", 32},       {"KGNR", 33},   {"GNR", 34},
      {"Nk", 35},         {"N", 36},        {"V0_2", 37},    {"V0", 38},        {"Up", 39},     {"SCV", 40},
      {"ALL", 41},        {"MIN", 42},      {"DISKRET", 43}, {"PRIVJAZKA_2", 44}, {"PRIVJAZKA", 45},
      {"EDIT", 46},       {"DEL", 47},      {"HELP", 48},    {"RD", 49},        {"WR", 50},     {"K4", 51},
      {"K3", 52},         {"K2", 53},       {"UNDO", 54},    {"K1", 55},        {"ADD", 56},    {"PLU", 57},
      {"DRP", 58},        {"FLS", 59},      {"DELI", 60},    {"Tp", 61},        {"T0", 62},     {"dT", 63},
      {"L2", 64},         {"L1", 65},       {"dU", 66},      {"dF", 67},        {"U", 68},      {"F", 69},
      {"T", 70},          {"mDOWN", 71},    {"mUP", 72},     {"FRONT", 73},     {"MENU", 74},   {"DELTA", 75},
      {"MEAS2", 76},      {"MSR", 77},      {"PIXEL", 78},   {"CLOSE", 79},     {"FNC", 80},    {"FSQV", 81},
      {"FTRG", 82},       {"FSIN", 83},     {"FORM", 84},    {"PRINT", 85},     {"SAVEF", 86},  {"SAVE", 87},
      {"OPENF", 88},      {"RS50", 89},     {"OPEN", 90},    {"OSN1_", 91},     {"INP0", 92},   {"INP", 93},
      {"RESET", 94},      {"HST", 95},      {"MOVE0_2", 96}, {"MOVE0", 97},     {"LINZA", 98},  {"Y", 99},
      {"RSCR", 100},      {"OSC", 101},     {"X", 102},      {"FZI", 106},      {"PRD", 107},
  };
  for (const auto& [constant, number] : pictures) entries.push_back({number, {constant, Kind::Picture, "", ""}});
  std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.number < y.number; });
  std::vector<Row> rows;
  for (const auto& e : entries) rows.push_back(e.row);
  b.add(IMAGES, "IMAGES", "Картинки", "", 400, rows);
}

void panels(Builder& b) {
  // ABOUT
  b.add(1, "ABOUT", "  Версии программы  ", "ClosePanel", 360,
      {
          {"SOFT_VERSION", Kind::String, "панели КИВО", ""},
          {"PICTURE_2", Kind::Picture, "", ""},
          {"CERT_MSG", Kind::String, "Метрологически значимая часть", ""},
          {"DRVR_VERSION_2", Kind::String, "драйвера НЕСТ", ""},
          {"DRVR_VERSION", Kind::String, "драйвера КИВО", ""},
          {"TEXTMSG_3", Kind::TextMessage, "", ""},
          {"PICTURE", Kind::Picture, "", ""},
      });
  // ARM
  b.add(2, "ARM", "Панель управления", "", 120,
      {
          {"mRIGHT", Kind::PictureButton, "", "MoveLRCallback"},
          {"mLEFT", Kind::PictureButton, "", "MoveLRCallback"},
          {"D", Kind::Numeric, "", ""},
          {"GO_3", Kind::CommandButton, "Чтение", "GO2Callback"},
          {"GO", Kind::CommandButton, "ПУСК", "GOCallback"},
          {"INT", Kind::Numeric, "Интервал\nизмерений", ""},
          {"PICTURE_2", Kind::Picture, "", ""},
          {"DECORATION_6", Kind::Decoration, "", ""},
          {"STRING_19", Kind::TextMessage, "КАНАЛЫ", ""},
          {"STRING_3", Kind::TextMessage, "УСИЛЕНИЕ", ""},
          {"STRING_17", Kind::TextMessage, "мс", ""},
          {"STRING_9", Kind::TextMessage, "ЭКРАНА", ""},
          {"PICTURE_3", Kind::Picture, "", ""},
          {"STRING_10", Kind::TextMessage, "ОЧИСТ", ""},
          {"STRING_8", Kind::TextMessage, " УСТ.", ""},
          {"STRING_6", Kind::TextMessage, "НАЧ.", ""},
          {"STRING", Kind::TextMessage, "ЗАПУСК", ""},
          {"TRG", Kind::IndicatorLight, "", ""},
          {"STRING_2", Kind::TextMessage, "РАЗВЕРТКА", ""},
          {"WAIT", Kind::IndicatorLight, "", ""},
          {"AUTO", Kind::Selector, "", "AutoCallback"},
          {"AUTOTRIG", Kind::Selector, "", "AutoTrigCallback"},
          {"STRING_18", Kind::TextMessage, "ЦИКЛ.", ""},
          {"EXIT", Kind::CommandButton, "ВЫХОД", "ExitCallback"},
          {"TOGGLEBUTTON_7", Kind::CommandButton, "", ""},
          {"STRING_13", Kind::TextMessage, "АВТО", ""},
          {"STRING_14", Kind::TextMessage, "ЖДУЩ", ""},
          {"PICTURE", Kind::Picture, "", ""},
          {"STRING_16", Kind::TextMessage, "ОЖИД", ""},
          {"WORK", Kind::TextMessage, "ЗАПУСК", ""},
          {"REJIM", Kind::Selector, "", "RejimCallback"},
          {"LEVEL", Kind::Slide, "", "ARMCallback"},
          {"TIME_2", Kind::Slide, "", "ARMCallback"},
          {"TIME", Kind::Slide, "", "ARMCallback"},
          {"B2", Kind::Selector, "Вход АЦП", "ProcParamRejim1"},
          {"DECORATION_4", Kind::Decoration, "", ""},
          {"B1", Kind::Selector, "Выход ИРАиФ", "ProcParamRejim1"},
          {"DECORATION", Kind::Decoration, "", ""},
          {"VOLT", Kind::Selector, "Диапазон, дБм", "ARMCallback"},
          {"DECORATION_7", Kind::Decoration, "", ""},
          {"T0", Kind::Slide, "", "ARMCallback"},
          {"DECORATION_5", Kind::Decoration, "", ""},
          {"TOGGLEBUTTON_9", Kind::CommandButton, "", "PrintCallback"},
          {"TOGGLEBUTTON_8", Kind::CommandButton, "", "ClearCallback"},
      });
  // CLC
  b.add(8, "CLC", "Ввод формулы", "", 260,
      {
          {"F", Kind::Ring, "", "CLCCallback"},
          {"SO", Kind::CommandButton, "(", "CLCCallback"},
          {"K", Kind::Numeric, "Точки усредн.", ""},
          {"N", Kind::Numeric, "Шум, %", ""},
          {"SC", Kind::CommandButton, ")", "CLCCallback"},
          {"PL", Kind::CommandButton, "+", "CLCCallback"},
          {"MN", Kind::CommandButton, "-", "CLCCallback"},
          {"AST", Kind::CommandButton, "*", "CLCCallback"},
          {"SLS", Kind::CommandButton, "/", "CLCCallback"},
          {"PW", Kind::CommandButton, "^", "CLCCallback"},
          {"X", Kind::CommandButton, "t", "CLCCallback"},
          {"I", Kind::CommandButton, "i", "CLCCallback"},
          {"PI", Kind::CommandButton, "pi", "CLCCallback"},
          {"E", Kind::CommandButton, "e", "CLCCallback"},
          {"C1", Kind::CommandButton, "1", "CLCCallback"},
          {"C2", Kind::CommandButton, "2", "CLCCallback"},
          {"C3", Kind::CommandButton, "3", "CLCCallback"},
          {"C4", Kind::CommandButton, "4", "CLCCallback"},
          {"C5", Kind::CommandButton, "5", "CLCCallback"},
          {"C6", Kind::CommandButton, "6", "CLCCallback"},
          {"C7", Kind::CommandButton, "7", "CLCCallback"},
          {"C8", Kind::CommandButton, "8", "CLCCallback"},
          {"C9", Kind::CommandButton, "9", "CLCCallback"},
          {"C0", Kind::CommandButton, "0", "CLCCallback"},
          {"PM", Kind::CommandButton, "±", "CLCCallback"},
          {"PNT_2", Kind::CommandButton, ".", "CLCCallback"},
      });
  // CLC2
  b.add(9, "CLC2", "Ввод формулы", "", 280,
      {
          {"U", Kind::Numeric, "Амплитуда, В", "fnCLCallback"},
          {"F", Kind::Numeric, "Частота, Гц", "fnCLCallback"},
          {"K", Kind::Numeric, "Точки усредн.", ""},
          {"N", Kind::Numeric, "Шум, %", ""},
          {"P", Kind::Numeric, "Фаза, град", "fnCLCallback"},
          {"D", Kind::Numeric, "Скважность", "fnCLCallback"},
      });
  // FRM1
  b.add(11, "FRM1", "Формат и точность", "", 100,
      {
          {"FORMAT", Kind::Ring, "", "FRMCallback"},
      });
  // FRM2
  b.add(12, "FRM2", "Формат и точность", "", 100,
      {
          {"D", Kind::Numeric, "", "FRMCallback"},
      });
  // GCMM
  b.add(13, "GCMM", "Формат и точность", "", 100,
      {
          {"COMM", Kind::Ring, "", ""},
      });
  // GMOD
  b.add(15, "GMOD", "Режим генератора", "", 100,
      {
          {"MODE", Kind::Ring, "", "MGnrCallback"},
      });
  // GNR
  b.add(16, "GNR", "Генератор сигнала", "CloseGPanel", 400,
      {
          {"EXIT", Kind::PictureButton, "", "bp_ClosePanelCallback"},
      });
  // GNR_GIPF
  b.add(17, "GNR_GIPF", "Генератор сигнала", "", 300,
      {
          {"UN", Kind::Numeric, "-", ""},
          {"F", Kind::Numeric, "Период", ""},
          {"UP", Kind::Numeric, "+", ""},
          {"U0", Kind::Numeric, "0", ""},
          {"TEXTS_5", Kind::TextMessage, "В", ""},
          {"TEXTS_4", Kind::TextMessage, "В", ""},
          {"TEXTS_3", Kind::TextMessage, "В", ""},
          {"TEXTS_2", Kind::TextMessage, "с", ""},
          {"TEXTS_6", Kind::TextMessage, "Напряжение", ""},
      });
  // GNR_GLN
  b.add(18, "GNR_GLN", "Генератор сигнала", "", 300,
      {
          {"TEXTS_2", Kind::TextMessage, "с", ""},
          {"S", Kind::Numeric, "Период", ""},
      });
  // GNR_GNPT
  b.add(19, "GNR_GNPT", "Генератор сигнала", "", 300,
      {
          {"U0", Kind::Numeric, "", ""},
          {"TEXTS_3", Kind::TextMessage, "В", ""},
          {"TEXTS_6", Kind::TextMessage, "Напряжение", ""},
      });
  // GP
  b.add(20, "GP", "График", "CloseGPanel", 640,
      {
          {"TEXT", Kind::TextMessage, "", ""},
          {"STARTH", Kind::PictureButton, "", "ScrolCallback"},
          {"SLIDE", Kind::Slide, "", ""},
          {"GRAPH", Kind::Graph, "", "gpGraphCallback"},
          {"ENDH", Kind::PictureButton, "", "ScrolCallback"},
          {"STARTW", Kind::PictureButton, "", "ScrolCallback"},
          {"ENDW", Kind::PictureButton, "", "ScrolCallback"},
          {"STARTW2", Kind::PictureButton, "", "MoveScrolCallback"},
          {"STARTH2", Kind::PictureButton, "", "MoveScrolCallback"},
          {"ENDH2", Kind::PictureButton, "", "MoveScrolCallback"},
          {"ENDW2", Kind::PictureButton, "", "MoveScrolCallback"},
          {"HW", kFrame, "", ""},
          {"EH2", kFrame, "", ""},
          {"EH", kFrame, "", ""},
          {"SH2", kFrame, "", ""},
          {"SH", kFrame, "", ""},
          {"EW2", kFrame, "", ""},
          {"EW", kFrame, "", ""},
          {"SW2", kFrame, "", ""},
          {"SW", kFrame, "", ""},
          {"PCH", Kind::Decoration, "", ""},
      });
  // HST
  b.add(21, "HST", "Оконный навигатор", "", 400,
      {
          {"EXIT", Kind::PictureButton, "", "bp_ClosePanelCallback"},
          {"GRAPH", Kind::Graph, "", "gpGraphCallback"},
      });
  // IMP: the pulse table, its cells the texts of the measured values.
  b.add(23, "IMP", "Измерение импульсов", "CloseGPanel", 500,
       {
           {"TABLE", Kind::Table, "", ""},
       })
      .controls[0]
      .columns = {{"Уровень, В"}, {"Длит. 50%, с"}, {"t 50%, с"}, {"Фронт, с"},
                  {"Спад, с"},    {"Выброс, В"},    {"t выброса, с"}};
  // LOG
  b.add(24, "LOG", "Протокол проверки", "CloseGPanel", 500,
      {
          {"LOG", Kind::TextBox, "", ""},
      });
  // MAIN
  b.add(25, "MAIN", "КИВО", "CloseMainPanel", 1100, {});
  // MSR: the measurement table; names and results are texts, the interval
  // numbers and the count of evaluations an integer.
  b.add(26, "MSR", "Измерение сигналов", "CloseGPanel", 500,
       {
           {"TABLE", Kind::Table, "", "MSRTableCallback"},
       })
      .controls[0]
      .columns = {{"Параметр"},         {"Сигнал"},         {"Текущее знач."}, {"Среднее знач."},
                  {"от t1, с", 0.0},   {"до t2, с", 0.0},  {"Измерений", 0}};
  // PADD
  b.add(27, "PADD", "Параметр", "", 100,
      {
          {"PADD", Kind::Ring, "", "PADDCallback"},
      });
  // PANEL
  b.add(28, "PANEL", "Untitled Panel", "", 320,
      {
          {"TEXTMSG", Kind::TextMessage, "Ждите, идет самоконтроль!", ""},
      });
  // PCRS
  b.add(30, "PCRS", "Привязка курсоров", "", 160,
      {
          {"Q", Kind::PictureButton, "", "ClosePCRSPanel"},
          {"STRING_27", Kind::TextMessage, "курсоров", ""},
          {"STRING_26", Kind::TextMessage, "Привязка", ""},
      });
  // PDF
  b.add(31, "PDF", "Параметр", "", 100,
      {
          {"DF", Kind::Numeric, "", "TimeCallback"},
      });
  // PDT
  b.add(32, "PDT", "Параметр", "", 100,
      {
          {"DT", Kind::Numeric, "", "TimeCallback"},
      });
  // PFFTU
  b.add(37, "PFFTU", "Параметр", "", 100,
      {
          {"FFTU", Kind::Numeric, "", ""},
      });
  // PIM0
  b.add(38, "PIM0", "Параметр", "", 100,
      {
          {"OFF", Kind::Numeric, "", ""},
      });
  // PIMN
  b.add(39, "PIMN", "Параметр", "", 100,
      {
          {"NUM", Kind::Numeric, "", ""},
      });
  // PIMP
  b.add(40, "PIMP", "Параметр", "", 100,
      {
          {"IMP", Kind::Numeric, "", ""},
      });
  // PIMU
  b.add(41, "PIMU", "Параметр", "", 100,
      {
          {"PU", Kind::Numeric, "", ""},
      });
  // PK
  b.add(42, "PK", "  Привязка курсоров  ", "", 160,
      {
          {"EXIT", Kind::PictureButton, "", "bp_ClosePanelCallback"},
          {"RADIOGROUP2", Kind::Tree, "", "CollbakPriwjazCursor"},
          {"RADIOGROUP1", Kind::Tree, "", "CollbakPriwjazCursor"},
          {"STRING1", Kind::TextMessage, "C1", ""},
          {"STRING7", Kind::TextMessage, "Экран", ""},
          {"STRING6", Kind::TextMessage, "M2", ""},
          {"STRING5", Kind::TextMessage, "M1", ""},
          {"STRING4", Kind::TextMessage, "F2", ""},
          {"STRING3", Kind::TextMessage, "F1", ""},
          {"STRING2", Kind::TextMessage, "C2", ""},
      });
  // PLV1
  b.add(43, "PLV1", "Параметр", "", 100,
      {
          {"LEVEL", Kind::Numeric, "", "LevelCallback"},
      });
  // PMSRP
  b.add(45, "PMSRP", "Параметр", "", 100,
      {
          {"MSRP", Kind::Ring, "", "MSRPCallback"},
      });
  // PMSRR
  b.add(46, "PMSRR", "Параметр", "", 100,
      {
          {"MSRR", Kind::Numeric, "", "PMSRRCallback"},
      });
  // PN
  b.add(47, "PN", "Параметр", "", 100,
      {
          {"NUM", Kind::Numeric, "", ""},
      });
  // PQ
  b.add(51, "PQ", "Параметры", "", 240,
      {
          {"Q", Kind::PictureButton, "", "CloseQPanel"},
          {"TOP", Kind::TextMessage, "", ""},
      });
  // PT
  b.add(52, "PT", "Параметр", "", 100,
      {
          {"TIME", Kind::Numeric, "", "TimeCallback"},
      });
  // PT0
  b.add(53, "PT0", "Параметр", "", 100,
      {
          {"TIME", Kind::Numeric, "", "TimeCallback"},
      });
  // PTTR
  b.add(54, "PTTR", "Параметр", "", 100,
      {
          {"TIME", Kind::Numeric, "", "TimeCallback"},
      });
  // PX1
  b.add(55, "PX1", "Параметр", "", 100,
      {
          {"X1", Kind::Numeric, "", ""},
      });
  // PX2
  b.add(56, "PX2", "Параметр", "", 100,
      {
          {"X2", Kind::Numeric, "", ""},
      });
  // TMP
  b.add(59, "TMP", "  Опрос температуры  ", "CloseGPanel", 380,
      {
          {"EXIT", Kind::PictureButton, "", "bp_ClosePanelCallback"},
          {"DECORATION_3", Kind::Decoration, "", ""},
          {"DECORATION_2", Kind::Decoration, "", ""},
          {"DECORATION", Kind::Decoration, "", ""},
          {"TEXTMSG_16", Kind::TextMessage, "С", ""},
          {"TEXTMSG_17", Kind::TextMessage, "о", ""},
          {"TEXTMSG_14", Kind::TextMessage, "С", ""},
          {"TEXTMSG_15", Kind::TextMessage, "о", ""},
          {"TEXTMSG_12", Kind::TextMessage, "С", ""},
          {"TEXTMSG_13", Kind::TextMessage, "о", ""},
          {"TEXTMSG_10", Kind::TextMessage, "С", ""},
          {"TEXTMSG_11", Kind::TextMessage, "о", ""},
          {"TEXTMSG_8", Kind::TextMessage, "С", ""},
          {"TEXTMSG_9", Kind::TextMessage, "о", ""},
          {"TEXTMSG_6", Kind::TextMessage, "С", ""},
          {"TEXTMSG_7", Kind::TextMessage, "о", ""},
          {"OPROS_TEMPERATURY", Kind::CommandButton, "Опрос температуры", "CollbakTemper"},
          {"RING3_2", Kind::Numeric, "Плата", ""},
          {"RING3_1", Kind::Numeric, "АЦП", ""},
          {"RING2_2", Kind::Numeric, "Плата", ""},
          {"RING2_1", Kind::Numeric, "АЦП", ""},
          {"RING1_2", Kind::Numeric, "Плата", ""},
          {"RING1_1", Kind::Numeric, "Контроллер", ""},
          {"TEXTMSG", Kind::TextMessage, "Альтера", ""},
          {"TEXTMSG_2", Kind::TextMessage, "Канал 1", ""},
          {"TEXTMSG_3", Kind::TextMessage, "Канал 2", ""},
      });
  // TOOL
  b.add(60, "TOOL", "Подложка", "", 400, {});
  // TOOL2
  b.add(61, "TOOL2", "Подложка", "", 400, {});
  // TST
  b.add(63, "TST", "Проверка", "CloseGPanel", 400,
      {
          {"TEST", Kind::Tree, "", ""},
      });}

void menuBars(Builder& b) {
  b.bar(1, "MADD",
      {
           menu("CH", "Каналы", "MADDCallback",
           {
               sep("S0"),
               item("MT", "Добавить реальный сигнал"),
               item("OS", "Добавить математический сигнал", "MADDCallback"),
               item("FL", "Добавить сигнал из файла", "MADDCallback"),
               sep("S1"),
               item("DEL", "Удалить все сигналы", "MADDCallback"),
               sep("SEPARATOR"),
           }),
      });
  b.bar(2, "MADD1",
      {
           menu("CH", "Каналы",
           {
               sep("S0"),
               item("ALL", "Выбрать все сигналы", "MADDCallback"),
               item("CANCEL", "Отменить выбор", "MADDCallback"),
               sep("SEPARATOR"),
           }),
      });
  b.bar(5, "MENU",
      {
           menu("FILE", "Файл",
           {
               item("OPEN", "Открыть конфигурацию панели", "RUXCallback"),
               item("SAVE", "Сохранить конфигурацию панели", "RUXCallback"),
               item("PRINT", "Печать", "RUXCallback", menu("SUBMENU", "",
                   {
                   item("OSC", "Осциллограммы", "RUXCallback"),
                   item("FFT", "Спектрограммы", "RUXCallback"),
                   item("GST", "Гистограммы", "RUXCallback"),
                   item("MSR", "Параметров сигнала", "RUXCallback"),
                   item("IMP", "Параметров импульсов", "RUXCallback"),
                   })),
               sep("SEPARATOR_2"),
               item("CLOSE", "Выход", "RUXCallback"),
           }),
           menu("INSTR", "Утилиты",
           {
               item("RESET", "Сброс", "MInstrCallback"),
               item("CNFG", "Конфигурация", "MInstrCallback"),
               item("PROVERKA", "Проверка", "MInstrCallback", menu("SUBMENU_2", "",
                   {
                   item("SELF", "Самоконтроль", "MInstrCallback"),
                   item("OK1", "ОК отключен 1", "MInstrCallback"),
                   item("OK2", "ОК отключен 2", "MInstrCallback"),
                   item("OK3", "ОК отключен 3", "MInstrCallback"),
                   })),
               sep("SEPARATOR"),
               item("TEST", "Тестовый режим", "MInstrCallback"),
               item("FLTR", "Фильтр", "MInstrCallback"),
               item("ITP", "Интерполяция", "MInstrCallback"),
               item("SNH", "Синхроподстройка", "MInstrCallback"),
           }),
           menu("TOOL", "Опции",
           {
               item("DT", "Данные", menu("SUBMENU_3", "",
                   {
                   item("R64", "Real64", "RUXCallback"),
                   item("R32", "Real32", "RUXCallback"),
                   item("I16", "Int16", "RUXCallback"),
                   })),
               item("LAN", "Язык ", menu("SUBMENU_4", "",
                   {
                   item("RUS", "Русский", "RUXCallback"),
                   item("ENG", "Английский (США)", "RUXCallback"),
                   })),
           }),
           menu("HLP", "Справка",
           {
               item("VRS", "Версия", "MInstrCallback"),
               item("HLP", "О панели...", "MInstrCallback"),
           }),
      });
  b.bar(7, "MFFTW",
      {
           menu("SP", "Окна",
           {
               item("None", "None", "MFFTWCallback"),
               item("Hanning", "Hanning", "MFFTWCallback"),
               item("Hamming", "Hamming", "MFFTWCallback"),
               item("BlackHarris", "BlackHarris", "MFFTWCallback"),
               item("ExactBlack", "ExactBlack", "MFFTWCallback"),
               item("Blackman", "Blackman", "MFFTWCallback"),
               item("FlatTop", "FlatTop", "MFFTWCallback"),
           }),
      });
  b.bar(8, "MFFTY",
      {
           menu("SP", "Y",
           {
               item("0", " В", "MFFTYCallback"),
               item("1", "дБ", "MFFTYCallback"),
               item("2", "дБм", "MFFTYCallback"),
           }),
      });
  b.bar(9, "MFNC",
      {
           menu("RANG", "Диапазон",
           {
               item("0", "1 ГГц", "MFNCCallback"),
               item("1", "470 МГц", "MFNCCallback"),
           }),
      });
  b.bar(10, "MFUNC",
      {
           menu("1", "Дополнительные функции", "MFUNCallback",
           {
               item("FFT", "Спектрограмма", "MFUNCallback"),
               item("GST", "Гистограмма", "MFUNCallback"),
               item("MSR", "Измерение сигналов", "MFUNCallback"),
               item("IMP", "Измерение импульсов", "MFUNCallback"),
               item("GNR", "Генератор сигнала", "MFUNCallback"),
               item("TMP", "Опрос температуры", "MFUNCallback"),
               item("TST", "Проверка", "MFUNCallback"),
               item("LOG", "Протокол проверки", "MFUNCallback"),
           }),
      });
  b.bar(11, "MIMP",
      {
           menu("MENU", "Menu 1",
           {
               item("1", "Положит.импульсы", "MIMPCallback"),
               item("2", "Отрицат.импульсы", "MIMPCallback"),
               item("3", "Все импульсы", "MIMPCallback"),
           }),
      });
  b.bar(12, "MMSTR",
      {
           menu("MSTR", "Мастер",
           {
           }),
      });
  b.bar(13, "MMT",
      {
           menu("MENU", "Menu 1",
           {
               item("1", "Синусоидальная форма", "MIMPCallback"),
               item("2", "Прямоугольная форма", "MIMPCallback"),
               item("3", "Треугольная форма", "MIMPCallback"),
               item("4", "Введите формулу", "MIMPCallback"),
           }),
      });
  b.bar(14, "MRNG",
      {
           menu("RANG", "Диапазон",
           {
               item("0", "0 дБм", "MRNGCallback"),
               item("1", "10 дБм", "MRNGCallback"),
           }),
      });
  b.bar(16, "MSAVE",
      {
           menu("CH", "Каналы", "MSAVECallback",
           {
               sep("SEPARATOR"),
               item("ALL", "Сохранить все сигналы", "MSAVECallback"),
           }),
      });
  b.bar(17, "MSRC",
      {
           menu("SRCE", "Источник",
           {
               item("0", "Программа", "MSRCCallback"),
               item("1", "Канал 1", "MSRCCallback"),
               item("2", "Канал 2", "MSRCCallback"),
               item("3", "ЗАПУСК ВХ", "MSRCCallback"),
           }),
      });
  b.bar(18, "MSRCG",
      {
           menu("SRCE", "Источник ОЧ",
           {
               item("0", "внутр.", "MSRCGCallback"),
               item("1", "внутр.->", "MSRCGCallback"),
               item("2", "внешн.", "MSRCGCallback"),
               item("3", "внешн.->", "MSRCGCallback"),
           }),
      });
  b.bar(19, "MSRCM",
      {
           menu("SRCE", "Режим запуска",
           {
               item("0", "Перепад", "MSRCMCallback"),
               item("1", "Рант", "MSRCMCallback"),
               item("2", "Окно", "MSRCMCallback"),
               item("3", "Уровни", "MSRCMCallback"),
               item("4", "Импульс", "MSRCMCallback"),
               item("5", "Интервал", "MSRCMCallback"),
           }),
      });
  b.bar(20, "MTRG",
      {
           menu("SRCE", "Режим длительности запуска",
           {
               item("0", "<", "MTRGCallback"),
               item("1", ">", "MTRGCallback"),
               item("2", "< >", "MTRGCallback"),
           }),
      });
  b.bar(21, "MXX",
      {
           menu("MENU", "Menu 1",
           {
               item("1", "Вся область", "MIMPCallback"),
               item("2", "Область экрана", "MIMPCallback"),
               item("3", "Область между курсорами", "MIMPCallback"),
               item("4", "Область отрезка", "MIMPCallback"),
           }),
      });}

Callbacks callbacks() {
  Callbacks c;
  c.panels = {
      {"ClosePanel", ClosePanel},
      {"CloseGPanel", CloseGPanel},
      {"CloseMainPanel", CloseMainPanel},
  };
  c.controls = {
      {"ARMCallback", ARMCallback},
      {"ARMXCallback", ARMXCallback},
      {"AutoCallback", AutoCallback},
      {"AutoTrigCallback", AutoTrigCallback},
      {"CHCallback", CHCallback},
      {"CLCCallback", CLCCallback},
      {"ClearCallback", ClearCallback},
      {"ClosePCRSPanel", ClosePCRSPanel},
      {"CloseQPanel", CloseQPanel},
      {"CollbakPriwjazCursor", CollbakPriwjazCursor},
      {"CollbakTemper", CollbakTemper},
      {"ExitCallback", ExitCallback},
      {"FRMCallback", FRMCallback},
      {"GO2Callback", GO2Callback},
      {"GOCallback", GOCallback},
      {"LevelCallback", LevelCallback},
      {"MGnrCallback", MGnrCallback},
      {"MSRPCallback", MSRPCallback},
      {"MSRTableCallback", MSRTableCallback},
      {"MoveLRCallback", MoveLRCallback},
      {"MoveScrolCallback", MoveScrolCallback},
      {"PADDCallback", PADDCallback},
      {"PMSRRCallback", PMSRRCallback},
      {"PrintCallback", PrintCallback},
      {"ProcParamRejim1", ProcParamRejim1},
      {"ProcREJIM", ProcREJIM},
      {"RejimCallback", RejimCallback},
      {"ScrolCallback", ScrolCallback},
      {"TimeCallback", TimeCallback},
      {"bp_ClosePanelCallback", bp_ClosePanelCallback},
      {"fnCLCallback", fnCLCallback},
      {"gpGraphCallback", gpGraphCallback},
      {"sgDrvrCallback", sgDrvrCallback},
  };
  c.menus = {
      {"MADDCallback", MADDCallback},
      {"MFFTWCallback", MFFTWCallback},
      {"MFFTYCallback", MFFTYCallback},
      {"MFNCCallback", MFNCCallback},
      {"MFUNCallback", MFUNCallback},
      {"MIMPCallback", MIMPCallback},
      {"MInstrCallback", MInstrCallback},
      {"MRNGCallback", MRNGCallback},
      {"MSAVECallback", MSAVECallback},
      {"MSRCCallback", MSRCCallback},
      {"MSRCGCallback", MSRCGCallback},
      {"MSRCMCallback", MSRCMCallback},
      {"MTRGCallback", MTRGCallback},
      {"RUXCallback", RUXCallback},
  };
  return c;
}

Resource build() {
  Builder b;
  b.res.name = "gp.uir";
  panels(b);
  images(b);
  menuBars(b);
  b.res.callbacks = callbacks();
  return std::move(b.res);
}

}  // namespace

const Resource& resource() {
  static const Resource res = build();
  return res;
}

const char* kindName(const CtrlDef& c) {
  for (const auto& [attr, value] : c.attrs)
    if (attr == ATTR_FRAME_ROLE && value == Value(1)) return "frame";
  switch (c.kind) {
    case Kind::CommandButton: return "command button";
    case Kind::PictureButton: return "picture button";
    case Kind::ToggleButton: return "toggle button";
    case Kind::CheckBox: return "check box";
    case Kind::Numeric: return "numeric";
    case Kind::Ring: return "ring";
    case Kind::ListBox: return "list box";
    case Kind::TextBox: return "text box";
    case Kind::TextMessage: return "text message";
    case Kind::String: return "string";
    case Kind::Slide: return "slide";
    case Kind::Tree: return "tree";
    case Kind::Tab: return "tab";
    case Kind::Picture: return "picture";
    case Kind::Decoration: return "decoration";
    case Kind::Splitter: return "splitter";
    case Kind::IndicatorLight: return "indicator light";
    case Kind::Selector: return "selector";
    case Kind::Timer: return "timer";
    case Kind::Graph: return "graph";
    case Kind::Table: return "table";
  }
  return "";
}

std::string controlText(const CtrlDef& c) {
  if (c.kind == Kind::TextMessage && std::holds_alternative<std::string>(c.value))
    return std::get<std::string>(c.value);
  return c.label;
}

}  // namespace gp_uir
