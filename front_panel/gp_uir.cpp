// Positions and sizes are this panel's own layout; constants, numbers,
// kinds, texts and callbacks are those the panel relies on.
#include "gp_uir.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gp/gp.h"

namespace gp_uir {

namespace {

using namespace ui;

// The picture library: never shown; toolbars and windows copy its controls
// or take their bitmaps. Controls are numbered from 2 in list order, so the
// list is built in number order.
PanelDef images() {
  struct Entry {
    int number;
    CtrlDef def;
  };
  std::vector<Entry> entries = {
      {2, {.constant = "RING22", .kind = Kind::Ring}},
      {3, {.constant = "EXIT", .kind = Kind::PictureButton}},
      {23, {.constant = "CH", .kind = Kind::ToggleButton, .label = "1"}},
      {103, {.constant = "CHH", .kind = Kind::CommandButton, .label = "ch"}},
      {104, {.constant = "OSN2", .kind = Kind::Picture}},
      {105, {.constant = "SPLITTER", .kind = Kind::Splitter}},
      {108, {.constant = "RING", .kind = Kind::Ring, .label = "Untitled Control"}},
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
  for (const auto& [constant, number] : pictures)
    entries.push_back({number, {.constant = constant, .kind = Kind::Picture, .width = 16, .height = 16}});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
  PanelDef p{.constant = "IMAGES", .title = "Картинки", .top = 0, .left = 0, .height = 200, .width = 400,
             .number = IMAGES};
  for (auto& e : entries) p.controls.push_back(std::move(e.def));
  return p;
}

Resource build() {
  Resource res;
  res.name = "gp.uir";
  res.panels.push_back(images());
  res.panels.push_back({.constant = "MAIN", .title = "КИВО", .top = 40, .left = 40, .height = 700, .width = 1100,
                        .callback = "CloseMainPanel", .number = MAIN});
  res.panels.push_back({.constant = "PANEL",
                        .title = "Untitled Panel",
                        .top = 200, .left = 300, .height = 80, .width = 320,
                        .controls = {{.constant = "TEXTMSG", .kind = Kind::TextMessage,
                                      .value = std::string("Ждите, идет самоконтроль!"), .top = 30, .left = 20,
                                      .width = 280, .height = 20}},
                        .number = PANEL});
  res.callbacks.panels = {{"CloseMainPanel", CloseMainPanel}};
  return res;
}

}  // namespace

const Resource& resource() {
  static const Resource res = build();
  return res;
}

}  // namespace gp_uir
