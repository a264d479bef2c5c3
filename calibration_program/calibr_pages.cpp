// The pages of the calibration panel: the working block shown field by
// field, the measured results, the colour legend, and the masks and limits
// of hand-edited fields.
#include <algorithm>
#include <cstdint>

#include "P_kivo_uir.h"
#include "calibration.h"
#include "data.h"
#include "ui/ui.h"

namespace {

// Codes are 16-bit words; a signed field shows the same 16 bits as a
// signed number.
void showWord(int panel, int ctrl, std::uint16_t word, bool isSigned) {
  // For example, 0xFFFF shows as -1 in a signed field and as 65535 in an unsigned one, and 0x8000
  // shows as -32768 or 32768.
  ui::setCtrlVal(panel, ctrl, isSigned ? static_cast<int>(static_cast<std::int16_t>(word)) : static_cast<int>(word));
}
void showDouble(int panel, int ctrl, double v) { ui::setCtrlVal(panel, ctrl, v); }

// Page 1: zero-offset code fields by path, channel, level and filter.
struct ZeroOfsField {
  // The four indices select zeroOfs[path][ch][lvl][flt]; the two path-1 rows vary only the
  // channel, with level and filter held at 0.
  int ctrl, path, ch, lvl, flt;
};
constexpr ZeroOfsField kZeroOfsFields[] = {
    {uir::TBL1_kNUM11, 0, 0, 0, 0}, {uir::TBL1_kNUM12, 0, 0, 0, 1}, {uir::TBL1_kNUM13, 0, 0, 1, 0}, {uir::TBL1_kNUM14, 0, 0, 1, 1},
    {uir::TBL1_kNUM21, 0, 1, 0, 0}, {uir::TBL1_kNUM22, 0, 1, 0, 1}, {uir::TBL1_kNUM23, 0, 1, 1, 0}, {uir::TBL1_kNUM24, 0, 1, 1, 1},
    {uir::TBL1_kNUM31, 1, 0, 0, 0}, {uir::TBL1_kNUM32, 1, 1, 0, 0},
};

// Page 2: per step the set-up and its OFFSET A, RANGE A, OFFSET B, RANGE B.
struct AdcStep {
  int path, ch, lvl;
  // fields[i] shows the word kAdcWords[i], so the field order must match that table.
  int fields[4];
};
constexpr AdcStep kAdcSteps[] = {
    {0, 0, 0, {uir::TBL2_kNUM11, uir::TBL2_kNUM12, uir::TBL2_kNUM13, uir::TBL2_kNUM14}},
    {0, 0, 1, {uir::TBL2_kNUM15, uir::TBL2_kNUM16, uir::TBL2_kNUM17, uir::TBL2_kNUM18}},
    {0, 1, 0, {uir::TBL2_kNUM21, uir::TBL2_kNUM22, uir::TBL2_kNUM23, uir::TBL2_kNUM24}},
    {0, 1, 1, {uir::TBL2_kNUM25, uir::TBL2_kNUM26, uir::TBL2_kNUM27, uir::TBL2_kNUM28}},
    {1, 0, 0, {uir::TBL2_kNUM31, uir::TBL2_kNUM32, uir::TBL2_kNUM33, uir::TBL2_kNUM34}},
    {1, 1, 0, {uir::TBL2_kNUM35, uir::TBL2_kNUM36, uir::TBL2_kNUM37, uir::TBL2_kNUM38}},
};
constexpr int kAdcWords[4] = {kAdcOffsetA, kAdcRangeA, kAdcOffsetB, kAdcRangeB};

// Page 3: DES codes and values by channel and ADC core.
constexpr int kDesCodeFields[2][4] = {{uir::TBL3_kNUM11, uir::TBL3_kNUM12, uir::TBL3_kNUM13, uir::TBL3_kNUM14},
                                      {uir::TBL3_kNUM21, uir::TBL3_kNUM22, uir::TBL3_kNUM23, uir::TBL3_kNUM24}};
constexpr int kDesValueFields[2][4] = {{uir::TBL3_kNUM15, uir::TBL3_kNUM16, uir::TBL3_kNUM17, uir::TBL3_kNUM18},
                                       {uir::TBL3_kNUM25, uir::TBL3_kNUM26, uir::TBL3_kNUM27, uir::TBL3_kNUM28}};

// Colour indicators and the legend colour (1 to 4) each shows.
struct Swatch {
  // colour is 1-based: it selects CalibState->colors[colour - 1], the value last read from the
  // legend field with that number.
  int ctrl, colour;
};
constexpr Swatch kPage2Swatches[] = {
    {uir::TBL2_kCLR11, 1}, {uir::TBL2_kCLR13, 1}, {uir::TBL2_kCLR21, 1}, {uir::TBL2_kCLR23, 1}, {uir::TBL2_kCLR31, 1}, {uir::TBL2_kCLR33, 1},
    {uir::TBL2_kCLR12, 2}, {uir::TBL2_kCLR14, 2}, {uir::TBL2_kCLR22, 2}, {uir::TBL2_kCLR24, 2}, {uir::TBL2_kCLR32, 2}, {uir::TBL2_kCLR34, 2},
};
constexpr Swatch kPage3Swatches[] = {
    {uir::TBL3_kCLR11, 1},   {uir::TBL3_kCLR11_2, 1}, {uir::TBL3_kCLR12, 2},   {uir::TBL3_kCLR12_2, 2},
    {uir::TBL3_kCLR12_3, 3}, {uir::TBL3_kCLR12_6, 3}, {uir::TBL3_kCLR12_4, 4}, {uir::TBL3_kCLR12_5, 4},
};

// ShowCalibrPage hides all twelve of these before it reveals the current page's set, so no field
// from the previous page stays visible; page code 3 shows all of them.
constexpr int kResultFields[] = {uir::CALIBR_kRngMEAS1, uir::CALIBR_kRngMEAS2, uir::CALIBR_kRngMEAS3, uir::CALIBR_kRngMEAS4,
                                 uir::CALIBR_kRngMS5,   uir::CALIBR_kRngMS6,   uir::CALIBR_TXT1,      uir::CALIBR_TXT2,
                                 uir::CALIBR_kCLR1,     uir::CALIBR_kCLR2,     uir::CALIBR_kCLR3,     uir::CALIBR_kCLR4};
constexpr int kLegend[4] = {uir::CALIBR_kCLR1, uir::CALIBR_kCLR2, uir::CALIBR_kCLR3, uir::CALIBR_kCLR4};

// The result fields that CALIBR shows on a page code.
std::vector<int> resultFieldsOf(int page) {
  // Page codes 0, 5, 6 and any other code not listed show no result field.
  switch (page) {
    case 1: return {uir::CALIBR_kRngMEAS1};
    case 2: return {uir::CALIBR_kRngMEAS1, uir::CALIBR_kRngMEAS2, uir::CALIBR_kCLR1, uir::CALIBR_kCLR2};
    case 3: return std::vector<int>(std::begin(kResultFields), std::end(kResultFields));
    case 4:
    case 8: return {uir::CALIBR_kRngMEAS1, uir::CALIBR_kRngMEAS2};
    default: return {};
  }
}

// A colour indicator shows its colour as a plain patch.
void paintSwatch(int panel, int ctrl, int rgb) {
  // Setting the text colour to the back colour hides any number the indicator holds, so only the
  // coloured patch is seen.
  ui::setCtrlVal(panel, ctrl, rgb);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_BACK_COLOR, rgb);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_TEXT_COLOR, rgb);
}

// A legend field shows its colour as its face, its number in black or white
// as reads best on it.
void paintLegend(int ctrl, int rgb) {
  // The weights sum to 1000, so luma runs from 0 to 255000, and 128000 is about its middle. For
  // example, red 0xFF0000 gives 76245 and gets white text, while yellow 0xFFFF00 gives 225930 and
  // gets black.
  const int luma = ((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114;
  ui::setCtrlAttribute(CALIBR, ctrl, ui::ATTR_BACK_COLOR, rgb);
  ui::setCtrlAttribute(CALIBR, ctrl, ui::ATTR_TEXT_COLOR, luma > 128000 ? 0x000000 : 0xFFFFFF);
}

// This shows AP_DELAY and AUTOSYNC for channels 0 and 1, taken at level 0 and path 0. Page code 4
// calls it after its DES_TIME fields, and page code 8 calls it alone.
void showPage8(int pagePanel, const CalibrationBlock& b) {
  showWord(pagePanel, uir::TBL4_kNUM3, b.adcReg[kAdcApDelay][0][0][0], false);
  showWord(pagePanel, uir::TBL4_kNUM4, b.adcReg[kAdcAutosync][0][0][0], false);
  showWord(pagePanel, uir::TBL4_kNUM3_2, b.adcReg[kAdcApDelay][1][0][0], false);
  showWord(pagePanel, uir::TBL4_kNUM4_2, b.adcReg[kAdcAutosync][1][0][0], false);
}

}  // namespace

// CallbackOfs applies this mask to hand-edited code fields; 0 means the page's fields are left as
// typed. For example, 5000 (0x1388) on page 1 becomes 0x388, which is 904.
int CodeMask(int page) {
  switch (page) {
    case 1:
    case 3: return 0x0FFF;
    case 2: return 0x1FFF;
    case 4:
    case 8: return 0xFFFF;
    default: return 0;
  }
}

// With pagePanel 0, the page is read from the CALIBR tab, and both the page and its panel are
// stored in CalibState, which ShowColorLegend relies on. Otherwise the given panel and page are
// used as passed. Without CalibState or WorkBlock, nothing is drawn.
void ShowCalibrPage(int pagePanel, int page) {
  if (!CalibState || !WorkBlock) return;
  if (pagePanel == 0) {
    ui::getCtrlVal(CALIBR, uir::CALIBR_TAB, page);
    CalibState->page = page;
    ui::getPanelHandleFromTabPage(CALIBR, uir::CALIBR_TAB, page, pagePanel);
    CalibState->pagePanel = pagePanel;
  }
  for (int ctrl : kResultFields) ui::setCtrlAttribute(CALIBR, ctrl, ui::ATTR_VISIBLE, 0);
  // Zeroes the readings, unless the cycle toggle is on.
  ShowMeasResults(0);

  const CalibrationBlock& b = *WorkBlock;
  switch (page) {
    case 0:
      showDouble(pagePanel, uir::TBL5_kD1, b.gnptZero[0]);
      showDouble(pagePanel, uir::TBL5_kD2, b.gnptKPlus[0]);
      showDouble(pagePanel, uir::TBL5_kD3, b.gnptKMinus[0]);
      showDouble(pagePanel, uir::TBL5_kD4, b.gnptZero[1]);
      showDouble(pagePanel, uir::TBL5_kD5, b.gnptKPlus[1]);
      showDouble(pagePanel, uir::TBL5_kD6, b.gnptKMinus[1]);
      break;
    case 1:
      for (const ZeroOfsField& f : kZeroOfsFields) showWord(pagePanel, f.ctrl, b.zeroOfs[f.path][f.ch][f.lvl][f.flt], true);
      break;
    case 2:
      for (const AdcStep& s : kAdcSteps)
        for (int i = 0; i < 4; ++i) showWord(pagePanel, s.fields[i], b.adcReg[kAdcWords[i]][s.ch][s.lvl][s.path], true);
      break;
    case 3:
      for (int ch = 0; ch < 2; ++ch)
        for (int core = 0; core < 4; ++core) {
          showWord(pagePanel, kDesCodeFields[ch][core], b.desCode[ch][core], true);
          showDouble(pagePanel, kDesValueFields[ch][core], b.desValue[ch][core]);
        }
      break;
    case 4:
      showWord(pagePanel, uir::TBL4_kNUM1, b.adcReg[kAdcDesTime][0][0][0], false);
      showWord(pagePanel, uir::TBL4_kNUM2, b.adcReg[kAdcDesTime][1][0][0], false);
      showPage8(pagePanel, b);
      break;
    case 8: showPage8(pagePanel, b); break;
    case 6:
      for (int n = 0; n < 10; ++n) {
        // Ten pairs of fields: for example, n = 5 gives s = 1, g = 0, d = 1, and n = 9 gives s =
        // 2, g = 0, d = 1. The n-th NP and KP controls are taken as 2n past the first.
        const int s = n / 4, g = (n % 4) / 2, d = n % 2;
        showWord(pagePanel, uir::TBL7_kNP1 + 2 * n, b.trigNp[d][s][g][0], false);
        showDouble(pagePanel, uir::TBL7_kKP1 + 2 * n, b.trigKp[d][s][g][0]);
      }
      break;
    default:  // page 5: the range ring's callback shows the ГИПФ values
      break;
  }
  for (int ctrl : resultFieldsOf(page)) ui::setCtrlAttribute(CALIBR, ctrl, ui::ATTR_VISIBLE, 1);
}

// A nonzero show writes the four core means and two differences; zero writes zeros. A zero call
// returns without writing while the cycle toggle CIKL is on, so repeated steps keep their last
// readings visible.
void ShowMeasResults(int show) {
  if (!CalibState) return;
  int cycle = 0;
  ui::getCtrlVal(CALIBR, uir::CALIBR_kCIKL, cycle);
  if (show == 0 && cycle) return;
  const double* m = CalibState->coreMean;
  // The mean fields are reached as kRngMEAS1 + i. For example, means 1.0, 2.0, 1.5 and 2.5 give
  // MS5 = 0.5 and MS6 = 0.5.
  for (int i = 0; i < 4; ++i) ui::setCtrlVal(CALIBR, uir::CALIBR_kRngMEAS1 + i, show ? m[i] : 0.0);
  ui::setCtrlVal(CALIBR, uir::CALIBR_kRngMS5, show ? m[2] - m[0] : 0.0);
  ui::setCtrlVal(CALIBR, uir::CALIBR_kRngMS6, show ? m[3] - m[1] : 0.0);
}

// Each legend field's value is stored as its RGB colour, and then the page's swatches are
// repainted from those colours. Only pages 2 and 3 have swatches, and they are drawn on the panel
// stored by ShowCalibrPage.
void ShowColorLegend() {
  if (!CalibState) return;
  for (int i = 0; i < 4; ++i) {
    ui::getCtrlVal(CALIBR, kLegend[i], CalibState->colors[i]);
    paintLegend(kLegend[i], CalibState->colors[i]);
  }
  if (CalibState->page == 2)
    for (const Swatch& s : kPage2Swatches) paintSwatch(CalibState->pagePanel, s.ctrl, CalibState->colors[s.colour - 1]);
  if (CalibState->page == 3)
    for (const Swatch& s : kPage3Swatches) paintSwatch(CalibState->pagePanel, s.ctrl, CalibState->colors[s.colour - 1]);
}

KIVO_CTRL_CALLBACK(CallbackCLR) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event == ui::EVENT_COMMIT) ShowColorLegend();
  return 0;
}

// On each value change, only the bits allowed by the current page's mask are kept. Pages with mask
// 0 are not touched.
KIVO_CTRL_CALLBACK(CallbackOfs) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_VAL_CHANGED || !CalibState) return 0;
  const int mask = CodeMask(CalibState->page);
  if (mask == 0) return 0;
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  // The cast comes before the mask, so a negative entry keeps its low bits: -1 becomes 0xFFFF, and
  // on page 1 that leaves 4095.
  ui::setCtrlVal(panel, control, static_cast<int>(static_cast<std::uint16_t>(v) & mask));
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackRng3) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_VAL_CHANGED || !CalibState) return 0;
  // On page 2 the field is a 15-bit code; on any other page it is a factor limited to 0.5–1.5, so
  // 2.0 becomes 1.5.
  if (CalibState->page == 2) {
    int v = 0;
    ui::getCtrlVal(panel, control, v);
    ui::setCtrlVal(panel, control, static_cast<int>(static_cast<std::uint16_t>(v) & 0x7FFF));
  } else {
    double v = 0;
    ui::getCtrlVal(panel, control, v);
    ui::setCtrlVal(panel, control, std::clamp(v, 0.5, 1.5));
  }
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackDi) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT || !WorkBlock) return 0;
  int r = 0;
  ui::getCtrlVal(panel, control, r);
  // Indices outside 0 to 2 are ignored, which keeps the reads inside the three-element ГИПФ
  // arrays.
  if (r < 0 || r > 2) return 0;
  showWord(panel, uir::TBL6_kDACS, WorkBlock->gipfDacS[r], false);
  showWord(panel, uir::TBL6_kDACGN, WorkBlock->gipfDacGn[r], false);
  showDouble(panel, uir::TBL6_kKD, WorkBlock->gipfKd[r]);
  return 0;
}

// The ГИПФ fields keep what the operator types; the procedure reads them.
KIVO_CTRL_CALLBACK(CallbackDacS) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackDacGN) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackKD) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
