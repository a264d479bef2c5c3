// The calibration panel: opening from the menu, demo mode, step boxes, page
// changes, closing, and what is refused while a calibration step runs.
#include <gtest/gtest.h>

#include "test_calibr_fixture.h"
#include "ui/model.h"

namespace {

using CalibrPanel = CalibrTest;

// The exact text of the popup that refuses an action while a step runs.
const char* const kStepRunning = "Идет калибровка. Остановите ее или дождитесь окончания.";

// Reads the line count first, then each line in turn into a vector of that size.
std::vector<std::string> textBox(int panel, int ctrl) {
  int n = 0;
  ui::getNumTextBoxLines(panel, ctrl, n);
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) ui::getTextBoxLine(panel, ctrl, i, lines[static_cast<std::size_t>(i)]);
  return lines;
}

TEST_F(CalibrPanel, OpensOnPageZeroWithTheModuleRead) {
  startUp();
  ASSERT_TRUE(openPanel());
  EXPECT_TRUE(ui::panelShown(CALIBR));
  // The panel's position on the screen after opening.
  EXPECT_EQ(ui::findPanel(CALIBR)->top, 86);
  EXPECT_EQ(ui::findPanel(CALIBR)->left, 5);
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_TAB), 0);
  EXPECT_EQ(CalibState->page, 0);
  EXPECT_EQ(CalibState->pagePanel, pagePanel(0));
  EXPECT_EQ(CalibState->step, -1);
  // 65536 samples at dt = 4e-10 s give recTime = 65536 × 4e-10 = 2.62144e-5 s; WaveBuf holds 1024
  // doubles more than the sample count (66560).
  EXPECT_EQ(CalibState->nSamples, 65536);
  EXPECT_EQ(WaveBuf.size(), 66560u);
  EXPECT_EQ(CalibState->dt, 4e-10);
  EXPECT_EQ(CalibState->recTime, 2.62144e-5);
  EXPECT_EQ(CalibState->genMode, 1);
  EXPECT_EQ(CalibState->genRamp, 1.0);
  // The legend colours of the panel resource.
  EXPECT_EQ(std::vector<int>(CalibState->colors, CalibState->colors + 4),
            (std::vector<int>{0xFF0033, 0x0000FF, 0x00CCFF, 0x9933CC}));
  // The connection prompt on page 0: a blank line followed by two lines of text.
  EXPECT_EQ(textBox(pagePanel(0), uir::TBL5_TEXTBOX),
            (std::vector<std::string>{"     ", " Соедините выход \"КАЛИБР\" с входом измерителя напряжения ",
                                      " и нажмите кнопку \"Запуск\"."}));
  const sim::RpzuImage nominal = sim::nominalRpzu();
  // Only the first 944 bytes of the working block are compared with the nominal image.
  EXPECT_EQ(std::memcmp(WorkBlock.get(), nominal.bytes.data(), 944), 0) << "a fresh module's memory";
  EXPECT_EQ(attr(CALIBR, uir::CALIBR_kREAD, ui::ATTR_DIMMED), 0);
  EXPECT_EQ(attr(CALIBR, uir::CALIBR_kWRITE, ui::ATTR_DIMMED), 0);
  // The only action the operator sees is the panel being shown, with no popup.
  EXPECT_EQ(op.transcript(), (std::vector<std::string>{"show CALIBR"}));
}

TEST_F(CalibrPanel, WithoutAProtocolFileItAsksForOne) {
  // The false argument starts the program without a protocol file; the request for one is
  // expected, and the panel still opens.
  startUp(sim::defaultStand(), false);
  op.expectMessage("Выберите файл протокола.", "Сообщение оператору");
  ASSERT_TRUE(openPanel());
  EXPECT_TRUE(ui::panelShown(CALIBR));
}

TEST_F(CalibrPanel, ReopeningRereadsTheModuleAndClearsTheStepChoice) {
  startUp();
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(choosePage(1));
  // TBL1_kCHECK12 is the second box on page 1, so it chooses step 1.
  ASSERT_TRUE(op.edit(pagePanel(1), uir::TBL1_kCHECK12, 1));
  ASSERT_EQ(CalibState->step, 1);
  ASSERT_TRUE(op.press(CALIBR, uir::CALIBR_CLOSE));
  // The module memory is changed while the panel is closed, and the log is cleared, so only the
  // reopening's read and reset are counted.
  const CalibrationBlock stored = bytePattern(7);
  setModuleMemory(stored);
  sim::stand().clearLog();

  ASSERT_TRUE(openPanel());
  EXPECT_TRUE(sameBytes(*WorkBlock, stored));
  EXPECT_EQ(sim::stand().calls("kivodrv_reset"), 1u) << "no step is chosen at opening";
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_TAB), 0);
  EXPECT_EQ(CalibState->page, 0);
  EXPECT_EQ(CalibState->step, -1);
  // The opening clears the step choice but leaves the box's tick in place.
  EXPECT_EQ(intVal(pagePanel(1), uir::TBL1_kCHECK12), 1) << "the box keeps its tick";
}

TEST_F(CalibrPanel, DemoModeSaysSoAndDimsTheMemoryButtons) {
  const struct {
    ViSession session;
    bool demo;
  } cases[] = {{399, true}, {400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    // The loop starts the program twice in one test, so the state of the first pass must be
    // cleared first.
    ResetProgramState();
    sim::Stand s = sim::defaultStand();
    s.moduleSessionBase = c.session;
    startUp(s);
    ASSERT_EQ(InstrTable[0].session, c.session);
    if (c.demo) op.expectMessage("Отсутствует модуль КИВО - панель запущена в демо режиме.", "Сообщение оператору");
    ASSERT_TRUE(openPanel());
    EXPECT_EQ(attr(CALIBR, uir::CALIBR_kREAD, ui::ATTR_DIMMED), c.demo);
    EXPECT_EQ(attr(CALIBR, uir::CALIBR_kWRITE, ui::ATTR_DIMMED), c.demo);
    // Pressing a dimmed button is refused, so the press succeeds only outside demo mode.
    EXPECT_EQ(op.press(CALIBR, uir::CALIBR_kWRITE), !c.demo);
    // The read at opening still runs.
    EXPECT_EQ(sim::stand().calls("kivodrv_readDataRPZU"), 1u);
  }
}

TEST_F(CalibrPanel, WithNoModuleTheOpeningShowsTheDriversTextAndZeros) {
  // With no instruments in the ini file, reading the configuration fails and the module session
  // stays 0.
  writeCp1251("vux.ini", "[DEFINES]\nNumOfInstrVXI=0\n");
  ASSERT_EQ(LoadPanels(), 0);
  ASSERT_FALSE(ReadInstrConfig("vux.ini"));
  ui::displayPanel(MP);
  // The three popups are expected in this order: reset error, demo mode, then the protocol file
  // request.
  op.expectMessage("Недействительный сеанс", "Сообщение оператору");  // the reset of session 0
  op.expectMessage("Отсутствует модуль КИВО - панель запущена в демо режиме.", "Сообщение оператору");
  op.expectMessage("Выберите файл протокола.", "Сообщение оператору");
  ASSERT_TRUE(openPanel());
  EXPECT_TRUE(sameBytes(*WorkBlock, CalibrationBlock{}));
  // The driver block is the fallback block, and the working block is all zeros.
  EXPECT_EQ(DriverBlock, &FallbackBlock);
  EXPECT_EQ(attr(CALIBR, uir::CALIBR_kREAD, ui::ATTR_DIMMED), 1);
  ASSERT_TRUE(choosePage(2));
  EXPECT_EQ(intVal(pagePanel(2), uir::TBL2_kNUM12), 0) << "the page shows the zeros";
}

// The step boxes of pages 0 to 4, step 0 first.
const std::vector<std::vector<int>> kBoxes = {
    {uir::TBL5_kCHECK1, uir::TBL5_kCHECK2, uir::TBL5_kCHECK3, uir::TBL5_kCHECK4, uir::TBL5_kCHECK5, uir::TBL5_kCHECK6},
    {uir::TBL1_kCHECK11, uir::TBL1_kCHECK12, uir::TBL1_kCHECK13, uir::TBL1_kCHECK14, uir::TBL1_kCHECK21,
     uir::TBL1_kCHECK22, uir::TBL1_kCHECK23, uir::TBL1_kCHECK24, uir::TBL1_kCHECK31, uir::TBL1_kCHECK32},
    {uir::TBL2_kCHECK11, uir::TBL2_kCHECK12, uir::TBL2_kCHECK21, uir::TBL2_kCHECK22, uir::TBL2_kCHECK31,
     uir::TBL2_kCHECK32},
    {uir::TBL3_kCHECK1, uir::TBL3_kCHECK2},
    {uir::TBL4_kCHECK1, uir::TBL4_kCHECK2, uir::TBL4_kCHECK3},
};

TEST_F(CalibrPanel, TickingABoxChoosesItsStepAndUntickingChoosesNone) {
  startUp();
  ASSERT_TRUE(openPanel());
  for (int page = 0; page < 5; ++page) {
    ASSERT_TRUE(choosePage(page));
    const int pp = pagePanel(page);
    const auto& boxes = kBoxes[static_cast<std::size_t>(page)];
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(page) + " box " + std::to_string(i));
      // Before each tick the start toggle is set and DrvStatus is cleared, so the checks below
      // show that ticking a box stops a running step.
      ui::setCtrlVal(CALIBR, uir::CALIBR_kStart, 1);
      DrvStatus = 0;
      const unsigned stops = sim::stand().calls("kivodrv_stop");
      ASSERT_TRUE(op.edit(pp, boxes[i], 1));
      EXPECT_EQ(CalibState->step, static_cast<int>(i));
      // The boxes on a page are exclusive: only the ticked one stays set.
      for (std::size_t k = 0; k < boxes.size(); ++k) EXPECT_EQ(intVal(pp, boxes[k]), k == i ? 1 : 0) << k;
      EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0) << "a running step is stopped";
      EXPECT_EQ(sim::stand().calls("kivodrv_stop"), stops + 1);
      EXPECT_EQ(DrvStatus, -1);
      // Only the third box of page 4 (index 2) switches the page code to 8.
      EXPECT_EQ(CalibState->page, page == 4 && i == 2 ? 8 : page);
    }
    // Unticking the last box clears the step; on page 4 that box is the one that set code 8, and
    // the code stays 8.
    ASSERT_TRUE(op.edit(pp, boxes.back(), 0));
    EXPECT_EQ(CalibState->step, -1);
    EXPECT_EQ(CalibState->page, page == 4 ? 8 : page) << "unticking the third box of page 4 keeps page code 8";
  }
}

TEST_F(CalibrPanel, APageChangeReappliesThatPagesChoice) {
  startUp();
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(choosePage(2));
  ASSERT_TRUE(op.edit(pagePanel(2), uir::TBL2_kCHECK21, 1));
  ASSERT_TRUE(choosePage(4));
  ASSERT_TRUE(op.edit(pagePanel(4), uir::TBL4_kCHECK3, 1));
  ASSERT_EQ(CalibState->page, 8);

  ASSERT_TRUE(choosePage(5));
  // Page 5 has no boxes and always runs as step 0.
  EXPECT_EQ(CalibState->step, 0) << "page 5 runs as one step";
  EXPECT_EQ(CalibState->pagePanel, pagePanel(5));
  ASSERT_TRUE(choosePage(6));
  EXPECT_EQ(CalibState->step, -1);
  ASSERT_TRUE(choosePage(3));
  EXPECT_EQ(CalibState->step, -1) << "no box ticked there";

  // With the start toggle set, the page change must also release it.
  ui::setCtrlVal(CALIBR, uir::CALIBR_kStart, 1);
  ASSERT_TRUE(choosePage(2));
  EXPECT_EQ(CalibState->step, 2) << "its ticked box, chosen again";
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
  ASSERT_TRUE(choosePage(4));
  EXPECT_EQ(CalibState->page, 8);
  EXPECT_EQ(CalibState->step, 2);

  // The prompt is overwritten, to show that choosing page 0 writes all three lines again.
  ui::resetTextBox(pagePanel(0), uir::TBL5_TEXTBOX, "something else");
  ASSERT_TRUE(choosePage(0));
  EXPECT_EQ(textBox(pagePanel(0), uir::TBL5_TEXTBOX).size(), 3u) << "the connection prompt again";
}

TEST_F(CalibrPanel, ClosingHidesThePanelAndKeepsItsState) {
  startUp();
  ASSERT_TRUE(openPanel());
  // These main-panel controls are hidden first, to show that closing makes them visible again.
  ui::setCtrlAttribute(MP, uir::MP_CIKL, ui::ATTR_VISIBLE, 0);
  ui::setCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_VISIBLE, 0);
  const CalibStateRecord* state = CalibState.get();
  ASSERT_TRUE(op.press(CALIBR, uir::CALIBR_CLOSE));
  EXPECT_FALSE(ui::panelShown(CALIBR));
  EXPECT_EQ(attr(MP, uir::MP_CIKL, ui::ATTR_VISIBLE), 1);
  EXPECT_EQ(attr(MP, uir::MP_STARTSTOP, ui::ATTR_VISIBLE), 1);
  // Closing keeps the same state record and the wave buffer's size.
  EXPECT_EQ(CalibState.get(), state);
  EXPECT_EQ(WaveBuf.size(), 66560u);
}

TEST_F(CalibrPanel, WhileAStepRunsNothingItWorksOnIsFreedOrReplaced) {
  startUp();
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(choosePage(1));
  ASSERT_TRUE(op.edit(pagePanel(1), uir::TBL1_kCHECK14, 1));
  // As the step runner does while a step runs; the step has stored a code.
  CalibState->stepActive = 1;
  WorkBlock->zeroOfs[0][0][1][1] = 0x0777;
  const CalibStateRecord* state = CalibState.get();
  const CalibrationBlock* work = WorkBlock.get();
  const double* wave = WaveBuf.data();
  const CalibrationBlock memory = moduleMemory();
  // The log is cleared so that any driver call counted later comes from the refused actions.
  sim::stand().clearLog();

  // The operator closes the panel and opens it again from the menu.
  ASSERT_TRUE(op.press(CALIBR, uir::CALIBR_CLOSE));
  // Registered after the close, so the refusal popup is expected from the reopening, which shows
  // the panel again.
  op.expectMessage(kStepRunning, "Сообщение оператору");
  ASSERT_TRUE(openPanel());
  EXPECT_TRUE(ui::panelShown(CALIBR)) << "shown again, so that the step can be stopped";
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_TAB), 1);
  // A page change and both memory buttons.
  op.expectMessage(kStepRunning, "Сообщение оператору");
  ASSERT_TRUE(choosePage(3));
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_TAB), 1) << "the step's page stays active";
  EXPECT_TRUE(ui::panelShown(pagePanel(1)));
  op.expectMessage(kStepRunning, "Сообщение оператору");
  // Both memory toggles are refused and end up released (value 0).
  ASSERT_TRUE(pressToggle(uir::CALIBR_kREAD));
  op.expectMessage(kStepRunning, "Сообщение оператору");
  ASSERT_TRUE(pressToggle(uir::CALIBR_kWRITE));
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kREAD), 0);
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kWRITE), 0);

  EXPECT_EQ(CalibState.get(), state);
  EXPECT_EQ(WorkBlock.get(), work);
  EXPECT_EQ(WaveBuf.data(), wave);
  EXPECT_EQ(CalibState->page, 1);
  EXPECT_EQ(CalibState->step, 3);
  EXPECT_EQ(CalibState->pagePanel, pagePanel(1));
  EXPECT_EQ(WorkBlock->zeroOfs[0][0][1][1], 0x0777);
  EXPECT_TRUE(sameBytes(moduleMemory(), memory));
  // No driver call touches the module while the step runs.
  for (const char* call : {"kivodrv_dataRPZU_Q", "kivodrv_reset", "kivodrv_readDataRPZU", "kivodrv_writeDataRPZU"})
    EXPECT_EQ(sim::stand().calls(call), 0u) << call;

  // Once the step is over, all of it works again.
  CalibState->stepActive = 0;
  ASSERT_TRUE(choosePage(3));
  EXPECT_EQ(CalibState->page, 3);
}

}  // namespace
