// The panels, controls and menu bar of P_kivo.  Positions and sizes are this
// program's own layout; constants, numbers, kinds, texts, defaults, ranges and
// callbacks are those the program relies on.
#include "P_kivo_uir.h"

#include "calibr_step.h"
#include "calibration.h"
#include "common.h"
#include "tests.h"
#include "vux.h"

namespace uir {

namespace {

using namespace ui;

// Used once, as the text colour of the column heading line on the module configuration panel
// (SELP).
constexpr int kBlack = 0x000000;
// Used once, as the text colour of the large title line on the main panel (MP).
constexpr int kNavy = 0x000080;

// Data-generation types of the memory test, in the ring's order.
const std::vector<ItemDef> kRamTestTypes = {
    {"прямой шахматный", 1},
    {"обратный шахматный", 2},
    {"потетрадно-шахматный", 3},
    {"0xFF21 и 0x21FF", 4},
    {"0x0F5F и  0xFAF0", 5},
    {"нули, единицы", 6},
    {"единицы, нули", 7},
    {"все единицы", 8},
    {"все нули", 9},
    {"бегущая единица", 10},
    {"бегущий ноль", 11},
    {"адресный, 16-разрядный", 12},
    {"метла", 13},
    {"обратно-адресный, 16-разрядный", 14},
    {"бегущая единица,  все единицы", 15},
    {"все единицы,  бегущая единица", 16},
    {"бегущий ноль,  все нули", 17},
    {"все нули,  бегущий ноль", 18},
    {"все  тесты", 0},
};

// ---- the calibration panel and its pages ----

constexpr int kMax16 = 0xFFFF;
// The four ADC cores' colours, in core order. The ADC offset page's indicators use the first two,
// one per core. The DES page's strips and the calibration panel's four colour fields use all four.
// Sharing the constants gives a core the same starting colour everywhere it appears.
constexpr int kColour1 = 0xFF0033, kColour2 = 0x0000FF, kColour3 = 0x00CCFF, kColour4 = 0x9933CC;

// Builds a static label. The shown text travels as the control's string value rather than as a
// label, and the height is fixed at 18. Constants such as "TEXTMSG" and "TEXTMSG_2" recur from
// page to page; each page is pushed as a panel of its own.
CtrlDef text(const char* constant, const char* shown, int top, int left, int width) {
  return {.constant = constant, .kind = Kind::TextMessage, .value = std::string(shown), .top = top, .left = left,
          .width = width, .height = 18};
}

// The manual generator's fields of the modes other than the one chosen
// first (ГНПТ) start hidden.
CtrlDef hidden(CtrlDef c) {
  // Appends to the attributes the control already has instead of replacing them. A hidden
  // limited() field therefore keeps its minimum, maximum, increment and precision.
  c.attrs.insert(c.attrs.end(), {{ATTR_VISIBLE, 0}});
  return c;
}

// A control that shows no text of its own and has none beside it: its tool
// tip, which assistive technology reads as its name.
CtrlDef tipped(CtrlDef c, const char* tip) {
  // Appends the tool tip after any attributes the control was built with, so a code() field keeps
  // its range.
  c.attrs.insert(c.attrs.end(), {{ATTR_TOOLTIP_TEXT, std::string(tip)}});
  return c;
}

// A control whose own text is only its unit: the name assistive technology
// gives it.
CtrlDef named(CtrlDef c, const char* name) {
  // Appends the accessible name after the existing attributes. For result() fields, whose only
  // label is ",В", this name is what tells the four core averages apart.
  c.attrs.insert(c.attrs.end(), {{ATTR_ACCESSIBLE_NAME, std::string(name)}});
  return c;
}

// Every calibration step box starts unchecked (value 0), is 20 high and reports to CallbackCheck.
// The label is the step's name shown beside the box.
CtrlDef stepBox(const char* constant, const char* label, int top, int left, int width) {
  return {.constant = constant, .kind = Kind::CheckBox, .label = label, .value = 0, .top = top, .left = left,
          .width = width, .height = 20, .callback = "CallbackCheck"};
}

// A 16-bit code field: signed (-32768 to 32767) or unsigned (0 to 0xFFFF)
// unless the page limits it further.
CtrlDef code(const char* constant, int value, int lo, int hi, int top, int left, int width, const char* callback,
             const char* label = "") {
  // An integer field whose minimum, maximum and increment of 1 come in that order; no precision is
  // set. Example: code("kNUM11", 0x800, 0, 0xFFF, ...) starts at 0x800 and can move in steps of 1
  // between 0 and 0xFFF.
  return {.constant = constant, .kind = Kind::Numeric, .label = label, .value = value, .top = top, .left = left,
          .width = width, .height = 22, .callback = callback,
          .attrs = {{ATTR_MIN_VALUE, lo}, {ATTR_MAX_VALUE, hi}, {ATTR_INCR_VALUE, 1}}};
}

// attrs is taken by value, so the caller's list is copied and the precision is appended after
// whatever the caller passed. Without extra attrs the field has no minimum or maximum of its own.
CtrlDef number(const char* constant, double value, int top, int left, int width, const char* callback,
               const char* label, int precision, std::vector<std::pair<int, Value>> attrs = {}) {
  // Precision goes last, after any range attributes that limited() supplies.
  attrs.insert(attrs.end(), {{ATTR_PRECISION, precision}});
  return {.constant = constant, .kind = Kind::Numeric, .label = label, .value = value, .top = top, .left = left,
          .width = width, .height = 22, .callback = callback, .attrs = std::move(attrs)};
}

// Range-limited floating field built on number(). Minimum, maximum and increment go in first, then
// precision. Example: kKD starts at 500.0, runs from 0.0 to 10000.5 in steps of 1.0 and shows 4
// digits.
CtrlDef limited(const char* constant, double value, double lo, double hi, double incr, int top, int left, int width,
                const char* callback, const char* label, int precision) {
  return number(constant, value, top, left, width, callback, label, precision,
                {{ATTR_MIN_VALUE, lo}, {ATTR_MAX_VALUE, hi}, {ATTR_INCR_VALUE, incr}});
}

// A colour field: its value is the colour (0xRRGGBB), shown as its face.
CtrlDef colour(const char* constant, int rgb, int top, int left, int width, int height, bool indicator,
               const char* callback = "") {
  // The starting value and the back colour are the same 0xRRGGBB number. The range 0 to 0xFFFFFF
  // admits any such value in steps of 1.
  CtrlDef c{.constant = constant, .kind = Kind::Numeric, .value = rgb, .top = top, .left = left, .width = width,
            .height = height, .callback = callback,
            .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 0xFFFFFF}, {ATTR_INCR_VALUE, 1},
                      {ATTR_BACK_COLOR, rgb}}};
  // An indicator is a plain patch of colour.
  if (indicator) c.attrs.insert(c.attrs.end(), {{ATTR_CTRL_MODE, VAL_INDICATOR}, {ATTR_TEXT_COLOR, rgb}});
  return c;
}

// A read-only-style result: starts at 0.0, step 1.0, width 84, no callback, label ",В", 4 digits.
// Only the range and the position vary. Example: kRngMS5 accepts -100 to 4095.
CtrlDef result(const char* constant, double lo, double hi, int top, int left) {
  return limited(constant, 0.0, lo, hi, 1.0, top, left, 84, "", ",В", 4);
}

PanelDef page(const char* constant, const char* title, std::vector<CtrlDef> controls) {
  // Every tab page is placed at 0,0 with the same 310 by 876 size and marked as a tab page. The
  // Tab control on CALIBR refers to these pages by their constants.
  return {.constant = constant, .title = title, .top = 0, .left = 0, .height = 310, .width = 876,
          .controls = std::move(controls), .tabPage = true};
}

// Pushes the seven pages in the order TBL5, TBL1, TBL2, TBL3, TBL4, TBL6, TBL7, then the CALIBR
// panel. That is also the order listed in the Tab control's pages, which is why the comments below
// number them 0 to 6.
void addCalibrPanels(Resource& res) {
  // Page 0 "ГНПТ": the levels of generator range 1 and 2, and the entry of
  // the voltage the operator measures.
  res.panels.push_back(page("TBL5", "ГНПТ",
                            {
                                stepBox("kCHECK1", "Ноль", 40, 10, 100),
                                stepBox("kCHECK2", "+0,3 В", 84, 10, 100),
                                stepBox("kCHECK3", "-0,3 В", 128, 10, 100),
                                stepBox("kCHECK4", "Ноль", 40, 290, 100),
                                stepBox("kCHECK5", "+1 В", 84, 290, 100),
                                stepBox("kCHECK6", "-1 В", 128, 290, 100),
                                number("kD1", 0.0, 40, 120, 130, "", "dD0", 4),
                                number("kD2", 0.0, 84, 120, 130, "", "dK +", 6),
                                number("kD3", 0.0, 128, 120, 130, "", "dK -", 6),
                                number("kD4", 0.0, 40, 400, 130, "", "dD0", 4),
                                number("kD5", 0.0, 84, 400, 130, "", "dK +", 6),
                                number("kD6", 0.0, 128, 400, 130, "", "dK -", 6),
                                {.constant = "TEXTBOX", .kind = Kind::TextBox, .top = 172, .left = 10, .width = 560,
                                 .height = 66,
                                 .attrs = {{ATTR_ACCESSIBLE_NAME, std::string("Подсказка оператору")}}},
                                number("kINPUT", 0.0, 196, 680, 100, "CallbackInput", " В", 4),
                                {.constant = "INPUT", .kind = Kind::CommandButton, .label = "Ввод", .top = 232,
                                 .left = 680, .width = 100, .height = 26, .callback = "CallbackInput"},
                                text("TEXTMSG", "350 мВ", 8, 10, 100),
                                text("TEXTMSG_2", "1,25  В", 8, 290, 100),
                                text("TEXTMSG_3", "Напряжение", 198, 590, 86),
                            }));

  // Page 1 "Смещение нуля ": one zero-offset code per path, channel, level
  // and filter.
  auto zeroRow = [](const char* box, const char* label, const char* num, int row, int col) {
    // Row r sits 40 pixels below row r-1, and column c is 290 pixels right of column c-1. The code
    // field sits one pixel above its box. Example: kCHECK23 (row 2, column 1) puts the box at top
    // 116, left 300 and kNUM23 at top 115, left 486. Each code field starts at 0x800 within 0 to
    // 0xFFF.
    return std::vector<CtrlDef>{stepBox(box, label, 36 + 40 * row, 10 + 290 * col, 180),
                                code(num, 0x800, 0, 0xFFF, 35 + 40 * row, 196 + 290 * col, 80, "CallbackOfs")};
  };
  // Collects this page's controls: two per step, then the three column headings.
  std::vector<CtrlDef> zero;
  // One entry per step: the check box constant, its label, the code field constant, and its grid
  // row and column.
  const struct {
    const char *box, *label, *num;
    int row, col;
  } zeroSteps[] = {
      {"kCHECK11", "10 дБм, фильтр выкл.", "kNUM11", 0, 0}, {"kCHECK12", "10 дБм, фильтр вкл.", "kNUM12", 1, 0},
      {"kCHECK13", "0 дБм, фильтр выкл.", "kNUM13", 2, 0},  {"kCHECK14", "0 дБм, фильтр вкл.", "kNUM14", 3, 0},
      {"kCHECK21", "10 дБм, фильтр выкл.", "kNUM21", 0, 1}, {"kCHECK22", "10 дБм, фильтр вкл.", "kNUM22", 1, 1},
      {"kCHECK23", "0 дБм, фильтр выкл.", "kNUM23", 2, 1},  {"kCHECK24", "0 дБм, фильтр вкл.", "kNUM24", 3, 1},
      {"kCHECK31", "Амплитуда", "kNUM31", 0, 2},             {"kCHECK32", "Фаза", "kNUM32", 1, 2},
  };
  // Ten steps yield twenty controls. Channel 1 fills column 0 and channel 2 column 1, four rows
  // each; column 2 holds two rows.
  for (const auto& z : zeroSteps)
    for (CtrlDef& c : zeroRow(z.box, z.label, z.num, z.row, z.col)) zero.push_back(std::move(c));
  // The headings sit at top 8 above the columns. Their lefts 10, 300 and 590 equal 10 + 290 times
  // the column index.
  zero.push_back(text("TEXTMSG", "1 канал", 8, 10, 180));
  zero.push_back(text("TEXTMSG_2", "2 канал", 8, 300, 180));
  zero.push_back(text("TEXTMSG_3", "ИРаиФ", 8, 590, 180));
  // Page 1 goes second, so it lands as the Tab control's second page.
  res.panels.push_back(page("TBL1", "Смещение нуля ", std::move(zero)));

  // Page 2 "Смещение нуля и диапазона АЦП": OFFSET and RANGE of both ADC
  // cores per set-up, each core beside its legend colour.
  std::vector<CtrlDef> adc;
  // One entry per set-up: the step box, its label, the four code constants (OFFSET A, RANGE A,
  // OFFSET B, RANGE B) and the two colour indicator constants.
  const struct {
    const char* box;
    const char* label;
    const char *n1, *n2, *n3, *n4, *clrA, *clrB;
  } adcSteps[] = {
      {"kCHECK11", "10 дБм", "kNUM11", "kNUM12", "kNUM13", "kNUM14", "kCLR11", "kCLR12"},
      {"kCHECK12", "0 дБм", "kNUM15", "kNUM16", "kNUM17", "kNUM18", "kCLR13", "kCLR14"},
      {"kCHECK21", "10 дБм", "kNUM21", "kNUM22", "kNUM23", "kNUM24", "kCLR21", "kCLR22"},
      {"kCHECK22", "0 дБм", "kNUM25", "kNUM26", "kNUM27", "kNUM28", "kCLR23", "kCLR24"},
      {"kCHECK31", "Амплитуда", "kNUM31", "kNUM32", "kNUM33", "kNUM34", "kCLR31", "kCLR32"},
      {"kCHECK32", "Фаза", "kNUM35", "kNUM36", "kNUM37", "kNUM38", "kCLR33", "kCLR34"},
  };
  // Counts the set-ups; the post-increment below gives the first set-up top 34 and the sixth top
  // 234.
  int row = 0;
  for (const auto& a : adcSteps) {
    // Each set-up row is 40 pixels below the previous one. Example: the fourth set-up (row 3) is
    // at top 154.
    const int top = 34 + 40 * row++;
    // The step box sits one pixel below the code fields of its row.
    adc.push_back(stepBox(a.box, a.label, top + 1, 96, 110));
    // OFFSET of core A: 0 to 0x1FFF, starting at 0.
    adc.push_back(code(a.n1, 0, 0, 0x1FFF, top, 240, 90, "CallbackOfs"));
    // RANGE of core A: 0 to 0x7FFF, starting at 0x4000, reporting to CallbackRng3 rather than
    // CallbackOfs.
    adc.push_back(code(a.n2, 0x4000, 0, 0x7FFF, top, 336, 90, "CallbackRng3"));
    adc.push_back(code(a.n3, 0, 0, 0x1FFF, top, 470, 90, "CallbackOfs"));
    adc.push_back(code(a.n4, 0x4000, 0, 0x7FFF, top, 566, 90, "CallbackRng3"));
    // The 18 by 18 indicators sit two pixels lower than the codes, just left of each core's OFFSET
    // field. Core A's is at 214 before the field at 240; core B's is at 444 before the field at
    // 470.
    adc.push_back(colour(a.clrA, kColour1, top + 2, 214, 18, 18, true));
    adc.push_back(colour(a.clrB, kColour2, top + 2, 444, 18, 18, true));
  }
  // The four column headings share top 10, and their lefts equal those of the code columns below:
  // 240, 336, 470 and 566.
  adc.push_back(text("TEXTMSG", "OFFSET A", 10, 240, 90));
  adc.push_back(text("TEXTMSG_2", "RANGE A", 10, 336, 90));
  adc.push_back(text("TEXTMSG_3", "OFFSET B", 10, 470, 90));
  adc.push_back(text("TEXTMSG_4", "RANGE B", 10, 566, 90));
  // The labels at tops 36, 116 and 196 sit two pixels below rows 0, 2 and 4. Each label therefore
  // heads the pair of set-ups of its channel, or of ИРаиФ.
  adc.push_back(text("TEXTMSG_5", "1 канал", 36, 10, 80));
  adc.push_back(text("TEXTMSG_6", "2 канал", 116, 10, 80));
  adc.push_back(text("TEXTMSG_7", "ИРаиФ", 196, 10, 80));
  // Page 2 is pushed third, matching TBL2's place in the tab list.
  res.panels.push_back(page("TBL2", "Смещение нуля и диапазона АЦП", std::move(adc)));

  // Page 3 "DES   АЦП": code and value of each of the four ADC cores per
  // channel, under the colour of the core.
  std::vector<CtrlDef> des = {stepBox("kCHECK1", "1 канал", 10, 10, 120), stepBox("kCHECK2", "2 канал", 146, 10, 120)};
  // The code field constants, indexed by channel and then by core.
  const char* desCodes[2][4] = {{"kNUM11", "kNUM12", "kNUM13", "kNUM14"}, {"kNUM21", "kNUM22", "kNUM23", "kNUM24"}};
  // The value field constants, in the same channel and core order as the codes.
  const char* desValues[2][4] = {{"kNUM15", "kNUM16", "kNUM17", "kNUM18"}, {"kNUM25", "kNUM26", "kNUM27", "kNUM28"}};
  // Each channel occupies a band 136 pixels tall: channel 1 starts at 10 and channel 2 at 146.
  for (int ch = 0; ch < 2; ++ch) {
    // Every position in the band is measured from this top.
    const int top = 10 + 136 * ch;
    for (int core = 0; core < 4; ++core) {
      // Signed 16-bit codes, starting at 0, placed 44 below the band top. Cores are spaced 110
      // apart from left 140. Example: channel 2, core 3 sits at top 190, left 470.
      des.push_back(code(desCodes[ch][core], 0, -32768, 32767, top + 44, 140 + 110 * core, 100, "CallbackOfs"));
    }
    // The value fields start at 1.0 with 4 digits, 82 below the band top, and report to
    // CallbackRng3.
    for (int core = 0; core < 4; ++core)
      des.push_back(number(desValues[ch][core], 1.0, top + 82, 140 + 110 * core, 100, "CallbackRng3", "", 4));
  }
  // The constants of these strips follow no single pattern, so each one is listed with its colour,
  // channel and core.
  const struct {
    const char* constant;
    int rgb, ch, core;
  } desColours[] = {
      {"kCLR11", kColour1, 0, 0},   {"kCLR12", kColour2, 0, 1},   {"kCLR12_3", kColour3, 0, 2},
      {"kCLR12_4", kColour4, 0, 3}, {"kCLR11_2", kColour1, 1, 0}, {"kCLR12_2", kColour2, 1, 1},
      {"kCLR12_6", kColour3, 1, 2}, {"kCLR12_5", kColour4, 1, 3},
  };
  // A 100 by 10 strip placed 26 below the band top, over its core's column. Example: kCLR12_6
  // (channel 2, core 2) sits at top 172, left 360.
  for (const auto& d : desColours)
    des.push_back(colour(d.constant, d.rgb, 10 + 136 * d.ch + 26, 140 + 110 * d.core, 100, 10, true));
  // The row headings sit two pixels below the fields of their band: OFFSET at 56 and 192 against
  // the codes at 54 and 190, RANGE at 94 and 230 against the values at 92 and 228.
  des.push_back(text("TEXTMSG", "OFFSET ", 56, 10, 120));
  des.push_back(text("TEXTMSG_2", "RANGE", 94, 10, 120));
  des.push_back(text("TEXTMSG_3", "OFFSET ", 192, 10, 120));
  des.push_back(text("TEXTMSG_4", "RANGE", 230, 10, 120));
  // Page 3 is pushed fourth, matching TBL3's place in the tab list.
  res.panels.push_back(page("TBL3", "DES   АЦП", std::move(des)));

  // Page 4 "АЦП DES_TIME": the DES_TIME, AP_DELAY and AUTOSYNC words.
  res.panels.push_back(page("TBL4", "АЦП DES_TIME",
                            {
                                stepBox("kCHECK1", "1 канал", 62, 10, 100),
                                stepBox("kCHECK2", "2 канал", 102, 10, 100),
                                stepBox("kCHECK3", "", 10, 330, 22),
                                tipped(code("kNUM1", 0, 0, kMax16, 61, 120, 100, "CallbackOfs"), "DES_TIME, 1 канал"),
                                tipped(code("kNUM2", 0, 0, kMax16, 101, 120, 100, "CallbackOfs"), "DES_TIME, 2 канал"),
                                code("kNUM3", 0, 0, kMax16, 61, 430, 100, "CallbackOfs", "AP_DELAY"),
                                code("kNUM4", 0, 0, kMax16, 61, 540, 100, "CallbackOfs", "AUTOSYNC"),
                                code("kNUM3_2", 0, 0, kMax16, 117, 430, 100, "CallbackOfs", "AP_DELAY"),
                                code("kNUM4_2", 0, 0, kMax16, 117, 540, 100, "CallbackOfs", "AUTOSYNC"),
                                text("TEXTMSG", " АЦП  DES_TIME", 10, 10, 220),
                                text("TEXTMSG_2", "Подстройка задержки между каналами", 11, 354, 300),
                                text("TEXTMSG_3", "Подстройка задержки между входами", 30, 10, 280),
                                text("TEXTMSG_4", "1 канал", 63, 354, 70),
                                text("TEXTMSG_5", "2 канал", 119, 354, 70),
                            }));

  // Page 5 "ГИПФ".
  res.panels.push_back(page(
      "TBL6", "ГИПФ",
      {
          {.constant = "kDI", .kind = Kind::Ring, .label = "Диапазон", .top = 34, .left = 10, .width = 130,
           .height = 22, .callback = "CallbackDi",
           .attrs = {{ATTR_CTRL_INDEX, 1}},
           .items = {{"+- 350 мВ", 0}, {"+- 1 В", 1}, {"+- 2,5 В", 2}}},
          code("kDACS", 0x8000, 0, kMax16, 34, 170, 100, "CallbackDacS", "ЦАП  С"),
          code("kDACGN", 0x2CFE, 0, kMax16, 34, 290, 100, "CallbackDacGN", "ЦАП  У"),
          limited("kKD", 500.0, 0.0, 10000.5, 1.0, 34, 410, 110, "CallbackKD", "Kd", 4),
          code("kState", 0x800, 0, kMax16, 94, 170, 100, "", "Код"),
          limited("kSUM", 1.0, -100.0, 100.0, 0.1, 94, 290, 110, "", "U, В", 5),
      }));

  // Page 6 "Калибровка уровней ": Np and Kp of both comparators, one row per
  // trigger source and input level.
  std::vector<CtrlDef> levels;
  // Np and Kp constants share an index: cell n holds kNP(n+1) and kKP(n+1).
  const char* np[] = {"kNP1", "kNP2", "kNP3", "kNP4", "kNP5", "kNP6", "kNP7", "kNP8", "kNP9", "kNP10"};
  const char* kp[] = {"kKP1", "kKP2", "kKP3", "kKP4", "kKP5", "kKP6", "kKP7", "kKP8", "kKP9", "kKP10"};
  // The ten cells form five rows of two. The row is n / 2, and the column is n % 2, at lefts 160
  // or 390. Example: n = 7 gives top 190, left 390, with Kp at 490.
  for (int n = 0; n < 10; ++n) {
    const int top = 46 + 48 * (n / 2), left = 160 + 230 * (n % 2);
    // Np starts at 0x800 within 0 to 0xFFFF. Kp runs from -10 to 10 in steps of 0.01 with 6
    // digits. Both report to CallbackLV.
    levels.push_back(code(np[n], 0x800, 0, kMax16, top, left, 90, "CallbackLV", "Np"));
    levels.push_back(limited(kp[n], 0.0, -10.0, 10.0, 0.01, top, left + 100, 110, "CallbackLV", "Kp", 6));
  }
  // The flags word reports to CallbackLV like the cells; the code below it reports to CallbackCV.
  levels.push_back(code("kFL1", 0, 0, kMax16, 46, 660, 90, "CallbackLV", "Флаги"));
  levels.push_back(code("kCODE", 0, 0, kMax16, 106, 660, 90, "CallbackCV", "Код"));
  // The L1 and L2 headings start at the lefts of the two cell columns, 160 and 390.
  levels.push_back(text("TEXTMSG", "L1", 6, 160, 200));
  levels.push_back(text("TEXTMSG_2", "L2", 6, 390, 200));
  // Row labels in cell-row order, indexed together with rowConstants.
  const char* rows[] = {"1 канал, 10 дБм", "1 канал, 0 дБм", "2 канал, 10 дБм", "2 канал, 0 дБм", "СВ"};
  const char* rowConstants[] = {"TEXTMSG_3", "TEXTMSG_4", "TEXTMSG_5", "TEXTMSG_6", "TEXTMSG_7"};
  // Each row label sits two pixels below its row of cells: 48 + 48r against 46 + 48r.
  for (int r = 0; r < 5; ++r) levels.push_back(text(rowConstants[r], rows[r], 48 + 48 * r, 10, 140));
  // Page 6 is pushed last, matching TBL7's place at the end of the tab list.
  res.panels.push_back(page("TBL7", "Калибровка уровней ", std::move(levels)));

  // The panel: the pages, the start and memory buttons, the results with
  // the colour legend, and the manual generator.
  res.panels.push_back({
      .constant = "CALIBR",
      .title = "Калибровка",
      .top = 86, .left = 5, .height = 550, .width = 890,
      .controls =
          {
              {.constant = "CLOSE", .kind = Kind::CommandButton, .label = "Закрыть", .top = 512, .left = 750,
               .width = 130, .height = 30, .callback = "CloseCalibrCallback"},
              {.constant = "kStart", .kind = Kind::ToggleButton, .label = "Запуск", .value = 0, .top = 512,
               .left = 10, .width = 140, .height = 30, .callback = "CStartCallback",
               .attrs = {{ATTR_OFF_TEXT, std::string("Запуск")}, {ATTR_ON_TEXT, std::string("калибровка...")}}},
              {.constant = "TAB", .kind = Kind::Tab, .top = 4, .left = 4, .width = 882, .height = 340,
               .callback = "TabCallback", .pages = {"TBL5", "TBL1", "TBL2", "TBL3", "TBL4", "TBL6", "TBL7"}},
              {.constant = "kCIKL", .kind = Kind::CheckBox, .label = "Цикл.", .value = 0, .top = 517, .left = 162,
               .width = 80, .height = 20},
              {.constant = "kREAD", .kind = Kind::ToggleButton, .label = "Чтение РПЗУ", .value = 0, .top = 512,
               .left = 260, .width = 140, .height = 30, .callback = "EEPROMCalibrCallback",
               .attrs = {{ATTR_OFF_TEXT, std::string("Чтение РПЗУ")}, {ATTR_ON_TEXT, std::string("чтение...")}}},
              {.constant = "kWRITE", .kind = Kind::ToggleButton, .label = "Запись РПЗУ", .value = 0, .top = 512,
               .left = 410, .width = 140, .height = 30, .callback = "EEPROMCalibrCallback",
               .attrs = {{ATTR_OFF_TEXT, std::string("Запись РПЗУ")}, {ATTR_ON_TEXT, std::string("запись...")}}},
              // manual generator; the fields of the modes other than ГНПТ start hidden
              {.constant = "kR1", .kind = Kind::Ring, .top = 382, .left = 476, .width = 80, .height = 22,
               .callback = "CallbackR1", .attrs = {{ATTR_ACCESSIBLE_NAME, std::string("Режим генератора")}},
               .items = {{"ГНПТ", 1}, {"ГИПФ", 2}, {"ГЛН", 3}}},
              {.constant = "kR2", .kind = Kind::Ring, .top = 382, .left = 566, .width = 140, .height = 22,
               .attrs = {{ATTR_CTRL_INDEX, 2}, {ATTR_ACCESSIBLE_NAME, std::string("Выход генератора")}},
               .items = {{"На 1-й канал", 0}, {"На 2-й канал", 1}, {"На выход", 2}, {"На все", 3}}},
              limited("kU0", 0.0, -1.25, 1.25, 0.01, 430, 566, 80, "CallbackU0", "В", 3),
              hidden(limited("kU1", 0.0, -2.5, 2.5, 0.01, 430, 580, 74, "CallbackU", "В", 3)),
              hidden(limited("kU2", 0.0, -2.5, 2.5, 0.01, 430, 680, 74, "CallbackU", "В", 3)),
              hidden(limited("kU3", 0.0, -2.5, 2.5, 0.01, 430, 780, 74, "CallbackU", "В", 3)),
              hidden(limited("kFREQ", 8e-8, 8e-8, 1e-3, 4e-8, 476, 566, 120, "CallbackFreq", "с", 8)),
              hidden(limited("kNM", 1e-5, 1e-5, 1e-3, 1e-5, 430, 566, 100, "CallbackNM", "с", 5)),
              {.constant = "kSTARTG", .kind = Kind::ToggleButton, .label = "Включить ", .value = 0, .top = 380,
               .left = 716, .width = 150, .height = 26, .callback = "CallbackStartGen",
               .attrs = {{ATTR_OFF_TEXT, std::string("Включить ")}, {ATTR_ON_TEXT, std::string("выключить")}}},
              text("TXTGN_1", "Напряжение", 432, 476, 86),
              hidden(text("TXTGN_2", "0", 432, 565, 14)),
              hidden(text("TXTGN_3", "+", 432, 665, 14)),
              hidden(text("TXTGN_4", "-", 432, 765, 14)),
              hidden(text("TXTGN_5", "Период", 432, 476, 86)),
              hidden(text("TXTGN_6", "Период", 478, 476, 86)),
              // results and the colour legend
              named(result("kRngMEAS1", -500, 500, 376, 34), "Среднее ядра 1, В"),
              named(result("kRngMEAS2", -500, 500, 376, 148), "Среднее ядра 2, В"),
              named(result("kRngMEAS3", -500, 500, 376, 262), "Среднее ядра 3, В"),
              named(result("kRngMEAS4", -500, 500, 376, 376), "Среднее ядра 4, В"),
              result("kRngMS5", -100, 4095, 430, 54),
              result("kRngMS6", -100, 4095, 430, 196),
              text("TXT1", "Q-Qd", 432, 10, 40),
              text("TXT2", "I-Id", 432, 160, 32),
              tipped(colour("kCLR1", kColour1, 378, 10, 20, 18, false, "CallbackCLR"), "Цвет ядра 1"),
              tipped(colour("kCLR2", kColour2, 378, 124, 20, 18, false, "CallbackCLR"), "Цвет ядра 2"),
              tipped(colour("kCLR3", kColour3, 378, 238, 20, 18, false, "CallbackCLR"), "Цвет ядра 3"),
              tipped(colour("kCLR4", kColour4, 378, 352, 20, 18, false, "CallbackCLR"), "Цвет ядра 4"),
              {.constant = "DECORATION", .kind = Kind::Decoration, .top = 352, .left = 466, .width = 418,
               .height = 150},
              text("TEXTMSG", "Генератор сигналов", 356, 476, 200),
          },
  });
}

// Fills one resource in order: the calibration pages and panel, the other panels, the menu bar,
// and then the two tables. The tables pair each callback name written as a string in the
// definitions above with its function.
ui::Resource build() {
  Resource res;
  // The name of the resource being described.
  res.name = "P_kivo.uir";

  // The calibration pages go first, so they precede the CALIBR panel that refers to them.
  addCalibrPanels(res);

  // Default parameters panel. ERROSC and ENABLEOSC start hidden, RESET_STATE starts checked, and V
  // starts at 10240 within 1 to 51200.
  res.panels.push_back({
      .constant = "CFGP",
      .title = "Параметры по умолчанию",
      .top = 160, .left = 200, .height = 250, .width = 440,
      .controls =
          {
              {.constant = "COMMANDBUTTON_2", .kind = Kind::CommandButton, .label = "Применить",
               .top = 205, .left = 160, .width = 120, .height = 28, .callback = "cfgp_OK"},
              {.constant = "ERROSC", .kind = Kind::CheckBox, .label = "Просмотр данных осциллографа в случае ошибки",
               .value = 0, .top = 150, .left = 16, .width = 400, .height = 20, .attrs = {{ATTR_VISIBLE, 0}}},
              {.constant = "ENABLEOSC", .kind = Kind::CheckBox,
               .label = "Просмотр данных осциллографа при каждом измерении", .value = 0, .top = 172, .left = 16,
               .width = 400, .height = 20, .attrs = {{ATTR_VISIBLE, 0}}},
              {.constant = "TYPLOG", .kind = Kind::CheckBox, .label = "Ведение протокола без детализации ошибок проверки",
               .value = 0, .top = 16, .left = 16, .width = 410, .height = 20},
              {.constant = "RESET_STATE", .kind = Kind::CheckBox, .label = "Сброс", .value = 1, .top = 44, .left = 16,
               .width = 410, .height = 20},
              {.constant = "OUTLOG", .kind = Kind::CheckBox, .label = "Выход из проверки по первой обнаруженоой ошибке",
               .value = 0, .top = 72, .left = 16, .width = 410, .height = 20},
              {.constant = "V", .kind = Kind::Numeric, .label = "Размер  блока  ", .value = 10240, .top = 124,
               .left = 16, .width = 110, .height = 22, .callback = "VCallback",
               .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 51200}, {ATTR_INCR_VALUE, 1}}},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage, .value = std::string(",К отсч."), .top = 127,
               .left = 132, .width = 80, .height = 18},
          },
  });

  // GNR and HELP are defined with a title and size but no controls.
  res.panels.push_back({.constant = "GNR", .title = "Сообщение оператору", .top = 200, .left = 200, .height = 160,
                        .width = 420});
  res.panels.push_back({.constant = "HELP", .title = "О панели...", .top = 200, .left = 200, .height = 200,
                        .width = 400});

  // The versions panel has its close item shown. PRG and LIST have no callback; only the button
  // reports, through ClosePanelCallback.
  res.panels.push_back({
      .constant = "INFOP",
      .title = "Версии  программы, драйверов и модулей изделия",
      .top = 120, .left = 120, .height = 330, .width = 620,
      .attrs = {{ATTR_CLOSE_ITEM_VISIBLE, 1}},
      .controls =
          {
              {.constant = "PRG", .kind = Kind::TextBox, .top = 12, .left = 140, .width = 120, .height = 24},
              {.constant = "LIST", .kind = Kind::ListBox, .top = 70, .left = 12, .width = 596, .height = 200},
              {.constant = "COMMANDBUTTON", .kind = Kind::CommandButton, .label = "Закрыть", .top = 285,
               .left = 250, .width = 120, .height = 28, .callback = "ClosePanelCallback"},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage,
               .value = std::string("Инстр.(Кр.,Сл.)                   Драйвер              Модуль"), .top = 48,
               .left = 12, .width = 596, .height = 18},
              {.constant = "TEXTMSG", .kind = Kind::TextMessage, .value = std::string("Версия программы:"), .top = 15,
               .left = 12, .width = 124, .height = 18},
          },
  });

  // The main panel. PROGRESS is an indicator from 0 to 400, FARAM and IARAM are range-limited
  // address fields, TYPE lists kRamTestTypes, and CHAN is limited to 1 or 2.
  res.panels.push_back({
      .constant = "MP",
      .title = "Калибровка модуля  КИВО",
      .top = 40, .left = 40, .height = 640, .width = 900,
      .attrs = {{ATTR_CLOSE_ITEM_VISIBLE, 1}},
      .controls =
          {
              {.constant = "TEST", .kind = Kind::Tree, .top = 40, .left = 10, .width = 430, .height = 300},
              {.constant = "LOG", .kind = Kind::TextBox, .label = "Протокол", .top = 380, .left = 10, .width = 880,
               .height = 250},
              {.constant = "STARTSTOP", .kind = Kind::CommandButton, .label = "С Т А Р Т", .top = 40, .left = 460,
               .width = 150, .height = 32, .callback = "StartTest"},
              {.constant = "QUITBUTTON", .kind = Kind::CommandButton, .label = "Выход", .top = 40, .left = 740,
               .width = 150, .height = 32, .callback = "ExitProg"},
              {.constant = "PROGRESS", .kind = Kind::Slide, .value = 0, .top = 124, .left = 460, .width = 430,
               .height = 18, .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 400}, {ATTR_INCR_VALUE, 1},
                                       {ATTR_CTRL_MODE, VAL_INDICATOR},
                                       {ATTR_ACCESSIBLE_NAME, std::string("Ход проверки")}}},
              {.constant = "RESET", .kind = Kind::CommandButton, .label = "Сброс", .top = 84, .left = 460,
               .width = 150, .height = 28, .callback = "ResetCallback"},
              // the module's name plate and a signal trace at the two ends of the title line
              {.constant = "PICTURE_2", .kind = Kind::Picture, .top = 6, .left = 10, .width = 64, .height = 28,
               .attrs = {{ATTR_IMAGE_NAME, std::string("plate:КИВО")}}},
              {.constant = "NAME_2", .kind = Kind::TextMessage, .value = std::string("Панель  калибровки  КИВО"),
               .top = 10, .left = 84, .width = 756, .height = 22,
               .attrs = {{ATTR_TEXT_COLOR, kNavy}, {ATTR_TEXT_POINT_SIZE, 20}}},
              {.constant = "DECORATION", .kind = Kind::Decoration, .top = 156, .left = 456, .width = 434,
               .height = 186},
              {.constant = "PICTURE", .kind = Kind::Picture, .top = 6, .left = 850, .width = 40, .height = 28,
               .attrs = {{ATTR_IMAGE_NAME, std::string("trace")}}},
              {.constant = "SPLITTER", .kind = Kind::Splitter, .top = 350, .left = 10, .width = 880, .height = 4},
              {.constant = "CIKL", .kind = Kind::CheckBox, .label = "Цикл.", .value = 0, .top = 88, .left = 630,
               .width = 90, .height = 20},
              {.constant = "FARAM", .kind = Kind::Numeric, .label = "Объем  ОЗУ", .value = 1, .top = 186,
               .left = 470, .width = 120, .height = 22, .callback = "FACallback",
               .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 4194303}, {ATTR_INCR_VALUE, 1}}},
              {.constant = "IARAM", .kind = Kind::Numeric, .label = "Начальный адр. ОЗУ", .value = 0, .top = 186,
               .left = 680, .width = 120, .height = 22, .callback = "IACallback",
               .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 4194303}, {ATTR_INCR_VALUE, 1}}},
              {.constant = "TYPE", .kind = Kind::Ring, .label = "Тип проверки", .top = 246, .left = 470,
               .width = 200, .height = 22, .items = kRamTestTypes},
              {.constant = "READ", .kind = Kind::CheckBox, .label = "Чтение ОЗУ", .value = 0, .top = 292, .left = 470,
               .width = 150, .height = 20},
              {.constant = "STATE_RAM", .kind = Kind::CheckBox, .label = "Файл ОЗУ", .value = 1, .top = 316,
               .left = 470, .width = 150, .height = 20},
              {.constant = "TEXTMSG", .kind = Kind::TextMessage, .value = std::string(",К отсч."), .top = 189,
               .left = 596, .width = 70, .height = 18},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage, .value = std::string(",К отсч."), .top = 189,
               .left = 806, .width = 70, .height = 18},
              {.constant = "CHAN", .kind = Kind::Numeric, .label = "Канал", .value = 1, .top = 246, .left = 700,
               .width = 80, .height = 22, .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 2}, {ATTR_INCR_VALUE, 1}}},
          },
  });

  // The message panel's two lines start empty.
  res.panels.push_back({
      .constant = "MSGP",
      .title = "Сообщение оператору",
      .top = 250, .left = 250, .height = 110, .width = 460,
      .controls =
          {
              {.constant = "MSG1", .kind = Kind::TextMessage, .value = std::string(""), .top = 30, .left = 20,
               .width = 420, .height = 20},
              {.constant = "MSG2", .kind = Kind::TextMessage, .value = std::string(""), .top = 60, .left = 20,
               .width = 420, .height = 20},
          },
  });

  // A 22-pixel-high strip at 0,0 without a title bar. Its ring has the same constant, "SELM", as
  // the panel itself.
  res.panels.push_back({
      .constant = "SELM",
      .title = "Выбор модуля",
      .top = 0, .left = 0, .height = 22, .width = 592,
      // one row of the selection window, stacked under the others: no title bar
      .attrs = {{ATTR_TITLEBAR_VISIBLE, 0}},
      .controls =
          {
              {.constant = "SELM", .kind = Kind::Ring, .top = 1, .left = 160, .width = 428, .height = 20,
               .callback = "SelectCallbsck"},
              {.constant = "NAME", .kind = Kind::String, .value = std::string(""), .top = 1, .left = 0, .width = 154,
               .height = 20, .attrs = {{ATTR_CTRL_MODE, VAL_INDICATOR}, {ATTR_TOOLTIP_TEXT, std::string("Модуль")}}},
          },
  });

  // The configuration panel. Its one text line is a column heading spaced with blanks to sit over
  // the rows below.
  res.panels.push_back({
      .constant = "SELP",
      .title = "Конфигурация модулей",
      .top = 100, .left = 100, .height = 440, .width = 600,
      .attrs = {{ATTR_CLOSE_ITEM_VISIBLE, 1}},
      .controls =
          {
              {.constant = "COMMANDBUTTON", .kind = Kind::CommandButton, .label = "Закрыть", .top = 404,
               .left = 240, .width = 120, .height = 28, .callback = "ClosePanelCallback"},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage,
               .value = std::string("Модуль                   Интф.     КрЛА     Слот      ЛА      Тип"), .top = 2,
               .left = 4, .width = 592, .height = 18, .attrs = {{ATTR_TEXT_COLOR, kBlack}}},
          },
  });

  // USEP is defined with a title and size but no controls.
  res.panels.push_back({.constant = "USEP", .title = "При проверке используются", .top = 150, .left = 150,
                        .height = 300, .width = 400});

  // MNU_CFG and MNU_Calibr are top-level menus with callbacks and no items. The log menu ends with
  // a separator.
  res.menuBars.push_back({
      .constant = "MNU",
      .menus =
          {
              {.constant = "MNU_INSTR", .type = MenuType::Menu, .label = "Инструмент",
               .items = {{.constant = "MNU_INSTR_SELECT", .label = "Выбор инструментов", .callback = "sel_instr"}}},
              {.constant = "MNU_LOG",
               .type = MenuType::Menu,
               .label = "Протокол",
               .items =
                   {
                       {.constant = "MNU_LOG_ITEM_0", .label = "Очистка протокола", .callback = "prot_clear"},
                       {.constant = "MNU_LOG_ITEM_6", .label = "Назначить файл протокола", .callback = "prot_file"},
                       {.constant = "MNU_LOG_ITEM_9", .label = "Просмотр файла ", .callback = "file_view"},
                       {.constant = "MNU_LOG_ITEM_7", .label = "Печать", .callback = "print_log"},
                       {.constant = "MNU_LOG_SEPARATOR", .type = MenuType::Separator},
                   }},
              {.constant = "MNU_CFG", .type = MenuType::Menu, .label = "Параметры", .callback = "mnu_Config"},
              {.constant = "MNU_Calibr", .type = MenuType::Menu, .label = "Калибровка", .callback = "mnu_Calibr"},
              {.constant = "MNU_HELP", .type = MenuType::Menu, .label = "Справка",
               .items = {{.constant = "MNU_HELP_MENU_2", .label = "О программе", .callback = "about"}}},
          },
  });

  // Every non-empty control callback name used in the definitions above has an entry here,
  // including the spelling "SelectCallbsck".
  res.callbacks.controls = {
      {"cfgp_OK", cfgp_OK},       {"VCallback", VCallback},   {"ClosePanelCallback", ClosePanelCallback},
      {"StartTest", StartTest},   {"ExitProg", ExitProg},     {"ResetCallback", ResetCallback},
      {"FACallback", FACallback}, {"IACallback", IACallback}, {"SelectCallbsck", SelectCallbsck},
      // the calibration panel and its pages
      {"CloseCalibrCallback", CloseCalibrCallback}, {"CStartCallback", CStartCallback},
      {"TabCallback", TabCallback},                 {"EEPROMCalibrCallback", EEPROMCalibrCallback},
      {"CallbackCheck", CallbackCheck},             {"CallbackOfs", CallbackOfs},
      {"CallbackRng3", CallbackRng3},               {"CallbackCLR", CallbackCLR},
      {"CallbackDi", CallbackDi},                   {"CallbackDacS", CallbackDacS},
      {"CallbackDacGN", CallbackDacGN},             {"CallbackKD", CallbackKD},
      {"CallbackInput", CallbackInput},             {"CallbackLV", CallbackLV},
      {"CallbackCV", CallbackCV},                   {"CallbackR1", CallbackR1},
      {"CallbackU0", CallbackU0},                   {"CallbackU", CallbackU},
      {"CallbackFreq", CallbackFreq},               {"CallbackNM", CallbackNM},
      {"CallbackStartGen", CallbackStartGen},
  };
  // Menu callbacks, covering every callback name in the MNU bar.
  res.callbacks.menus = {
      {"sel_instr", sel_instr}, {"prot_clear", prot_clear}, {"prot_file", prot_file}, {"file_view", file_view},
      {"print_log", print_log}, {"mnu_Config", mnu_Config}, {"mnu_Calibr", mnu_Calibr}, {"about", about},
  };
  return res;
}

}  // namespace

// Builds the resource once, on the first call, as a function-local static. Later calls return the
// same object, and the reference stays valid for the rest of the program.
const ui::Resource& resource() {
  static const ui::Resource res = build();
  return res;
}

}  // namespace uir
