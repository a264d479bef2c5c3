// The manual generator of the calibration panel: the mode ring and what it
// shows, the limits of the level and period fields, switching the generator
// on and off by hand, and the driver's failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "drivers/kivodrv.h"
#include "sim/physics.h"
#include "test_calibr_fixture.h"

namespace {

using CalibrGen = CalibrTest;

// Each ring index is one less than the CalibState->genMode it selects.
enum RingIndex { kGnpt = 0, kGipf = 1, kGln = 2 };

// kGroup lists every control that a mode shows or hides; the ring and start controls stay visible
// in all modes.
const std::vector<int> kGroup = {uir::CALIBR_kU0,     uir::CALIBR_kU1,     uir::CALIBR_kU2,     uir::CALIBR_kU3,
                                 uir::CALIBR_kFREQ,   uir::CALIBR_kNM,     uir::CALIBR_TXTGN_1, uir::CALIBR_TXTGN_2,
                                 uir::CALIBR_TXTGN_3, uir::CALIBR_TXTGN_4, uir::CALIBR_TXTGN_5, uir::CALIBR_TXTGN_6};

// The arguments of the last kivodrv_setGenerator the stand saw.
std::string lastSetGenerator() {
  // The stand logs arguments as text; "(none)" means no call was made.
  const auto calls = sim::stand().log("kivodrv_setGenerator");
  return calls.empty() ? "(none)" : calls.back().args;
}

// The driver's own message for a status, which is the text the error popup must carry.
std::string driverText(ViStatus status) {
  char text[256] = {};
  kivodrv_error_message(VI_NULL, status, text);
  return text;
}

TEST_F(CalibrGen, EachModeShowsItsOwnFields) {
  startUp();
  ASSERT_TRUE(openPanel());
  const struct {
    int index;
    std::vector<int> shown;
  } cases[] = {
      {kGipf,
       {uir::CALIBR_TXTGN_1, uir::CALIBR_kU1, uir::CALIBR_kU2, uir::CALIBR_kU3, uir::CALIBR_kFREQ, uir::CALIBR_TXTGN_6, uir::CALIBR_TXTGN_2, uir::CALIBR_TXTGN_3,
        uir::CALIBR_TXTGN_4}},
      {kGln, {uir::CALIBR_kNM, uir::CALIBR_TXTGN_5}},
      {kGnpt, {uir::CALIBR_kU0, uir::CALIBR_TXTGN_1}},
  };
  // ГНПТ comes last, so its fields must reappear after being hidden by the other two modes.
  for (const auto& c : cases) {
    ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR1, c.index));
    EXPECT_EQ(CalibState->genMode, c.index + 1);
    for (int ctrl : kGroup) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), ctrl) != c.shown.end();
      EXPECT_EQ(attr(CALIBR, ctrl, ui::ATTR_VISIBLE), expected ? 1 : 0) << "mode " << c.index + 1 << ", control " << ctrl;
    }
    for (int ctrl : {uir::CALIBR_kR1, uir::CALIBR_kR2, uir::CALIBR_kSTARTG}) EXPECT_EQ(attr(CALIBR, ctrl, ui::ATTR_VISIBLE), 1);
  }
  // Choosing a mode only changes what is shown; the driver is not called.
  EXPECT_EQ(sim::stand().calls("kivodrv_setGenerator") + sim::stand().calls("kivodrv_offGenerator"), 0u)
      << "choosing a mode leaves the generator alone";
}

TEST_F(CalibrGen, FieldsAreKeptWithinTheirLimits) {
  startUp();
  ASSERT_TRUE(openPanel());
  // The panel keeps typed values within the resource's limits; the fields
  // are widened here so that the program's own limits show.
  for (int ctrl : {uir::CALIBR_kU0, uir::CALIBR_kU2, uir::CALIBR_kU3, uir::CALIBR_kFREQ, uir::CALIBR_kNM}) {
    ui::setCtrlAttribute(CALIBR, ctrl, ui::ATTR_MIN_VALUE, -10.0);
    ui::setCtrlAttribute(CALIBR, ctrl, ui::ATTR_MAX_VALUE, 10.0);
  }
  const struct {
    int ctrl;
    ui::CtrlCallback callback;
    double typed, kept;
  } cases[] = {
      {uir::CALIBR_kFREQ, CallbackFreq, 2e-3, 1e-3},
      {uir::CALIBR_kFREQ, CallbackFreq, 5e-8, 8e-8},
      {uir::CALIBR_kFREQ, CallbackFreq, 2e-4, 2e-4},
      // Within a double epsilon of a limit is the limit.
      {uir::CALIBR_kFREQ, CallbackFreq, 8e-8 + 1e-16, 8e-8},
      {uir::CALIBR_kFREQ, CallbackFreq, 1e-3 - 1e-16, 1e-3},
      {uir::CALIBR_kU0, CallbackU0, 1.3, 1.25},
      {uir::CALIBR_kU0, CallbackU0, -0.5, -0.5},
      {uir::CALIBR_kU2, CallbackU, -3.0, -2.5},
      {uir::CALIBR_kU3, CallbackU, 2.6, 2.5},
      {uir::CALIBR_kNM, CallbackNM, 2e-3, 1e-3},
      {uir::CALIBR_kNM, CallbackNM, 0.0, 1e-5},
      {uir::CALIBR_kNM, CallbackNM, 1e-5 + 1e-16, 1e-5},
  };
  for (const auto& c : cases) {
    ui::setCtrlVal(CALIBR, c.ctrl, c.typed);
    // The callback is called directly with a commit event, as the panel does after a typed value.
    c.callback(CALIBR, c.ctrl, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(doubleVal(CALIBR, c.ctrl), c.kept) << "control " << c.ctrl << " given " << c.typed;
    // The state's period and ramp follow the kept value, not the typed one.
    if (c.ctrl == uir::CALIBR_kFREQ) {
      EXPECT_EQ(CalibState->genPeriod, c.kept);
    }
    if (c.ctrl == uir::CALIBR_kNM) {
      EXPECT_EQ(CalibState->genRamp, c.kept);
    }
  }
  // Only the commit event is acted on.
  ui::setCtrlVal(CALIBR, uir::CALIBR_kNM, 5.0);
  // A value-changed event leaves both the field's 5.0 and genRamp, still at 1e-5, untouched.
  CallbackNM(CALIBR, uir::CALIBR_kNM, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
  EXPECT_EQ(doubleVal(CALIBR, uir::CALIBR_kNM), 5.0);
  EXPECT_EQ(CalibState->genRamp, 1e-5);
}

TEST_F(CalibrGen, SwitchedOnAndOffByHandInEachMode) {
  startUp();
  ASSERT_TRUE(openPanel());

  // ГНПТ right after opening: the ramp period is still 1 s; one value.
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU0, 0.5));
  ASSERT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
  // The period 1 is the ramp period the panel starts with, because kNM has not been committed yet.
  EXPECT_EQ(lastSetGenerator(), "2, 1, 0, 1, {0.5}, 1") << "output КАЛИБР, mode 1, index 0, one value";
  EXPECT_TRUE(sim::measuring().generator.on);
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, 0));
  EXPECT_EQ(sim::stand().calls("kivodrv_offGenerator"), 1u);
  EXPECT_FALSE(sim::measuring().generator.on);

  // ГИПФ: three levels and the period of kFREQ, on the output chosen now.
  ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR1, kGipf));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU1, -1.5));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU2, 2.25));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU3, -0.75));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kFREQ, 2e-4));
  ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR2, 0));
  ASSERT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
  // Output 0 from kR2, mode 2, index 0, three levels, and the period from kFREQ.
  EXPECT_EQ(lastSetGenerator(), "0, 2, 0, 3, {-1.5, 2.25, -0.75}, 0.0002");
  EXPECT_EQ(CalibState->genOutput, 0);
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, 0));
  EXPECT_EQ(sim::stand().calls("kivodrv_offGenerator"), 2u);

  // ГЛН: one value, the level last read from kU1 (its field is hidden), and
  // the period of kNM.
  ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR1, kGln));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kNM, 2e-5));
  ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR2, 3));
  ASSERT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
  // The level -1.5 is kU1's last value, even though that field is hidden in this mode.
  EXPECT_EQ(lastSetGenerator(), "3, 3, 0, 1, {-1.5}, 2e-05");
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, 0));
  EXPECT_EQ(sim::stand().calls("kivodrv_offGenerator"), 3u);
  EXPECT_FALSE(sim::measuring().generator.on);

  // Back in ГНПТ the level of kU0 is read again and the ramp period kept.
  ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR1, kGnpt));
  ASSERT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
  // The output 3 chosen for ГЛН and the 2e-5 ramp period both carry over into ГНПТ.
  EXPECT_EQ(lastSetGenerator(), "3, 1, 0, 1, {0.5}, 2e-05");
  // The transcript holds only the panel being shown, so no popup occurred during all these
  // switches.
  EXPECT_EQ(op.transcript(), (std::vector<std::string>{"show CALIBR"})) << "no popups";
}

// Each row names the driver call to fail, the status it returns, and whether the program reports
// it.
struct GenFailure {
  const char* name;
  const char* operation;
  ViStatus status;
  bool reported;  // below -1: popup, generator off, toggle released
};

// gtest prints a row by its name in failure messages.
void PrintTo(const GenFailure& f, std::ostream* os) { *os << f.name; }

class CalibrGenFailure : public CalibrTest, public ::testing::WithParamInterface<GenFailure> {};

TEST_P(CalibrGenFailure, IsReportedAndLeavesTheGeneratorOff) {
  const GenFailure& c = GetParam();
  startUp();
  ASSERT_TRUE(openPanel());
  // To test a failing switch-off, the generator is first switched on, so releasing the toggle is
  // what calls kivodrv_offGenerator.
  const bool failOff = std::string(c.operation) == "kivodrv_offGenerator";
  if (failOff) {
    ASSERT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
  }
  sim::stand().clearLog();
  // The first call of the chosen operation after the log was cleared fails with the row's status.
  sim::stand().failOn(c.operation, 1, c.status);
  if (c.reported) op.expectMessage(driverText(c.status), "Ошибка КИВО");
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kSTARTG, failOff ? 0 : 1));
  EXPECT_EQ(op.pendingPopups(), 0u);
  if (c.reported) {
    // A reported failure is followed by a switch-off: one offGenerator call after a failed set,
    // two when the failed call was itself the switch-off.
    EXPECT_EQ(sim::stand().calls("kivodrv_offGenerator"), failOff ? 2u : 1u);
    EXPECT_EQ(DrvStatus, VI_SUCCESS) << "the status of the switching off";
    EXPECT_FALSE(sim::measuring().generator.on);
    EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kSTARTG), 0) << "the toggle is released";
  } else {
    EXPECT_EQ(sim::stand().calls("kivodrv_offGenerator"), 0u);
    EXPECT_EQ(DrvStatus, c.status);
    EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kSTARTG), 1) << "the toggle stays as the operator set it";
  }
}

// -2 and VI_ERROR_TMO are reported while -1 is not, which matches the "below -1" rule of
// GenFailure.
INSTANTIATE_TEST_SUITE_P(Statuses, CalibrGenFailure,
                         ::testing::Values(GenFailure{"OnTimeout", "kivodrv_setGenerator", VI_ERROR_TMO, true},
                                           GenFailure{"OnMinusTwo", "kivodrv_setGenerator", -2, true},
                                           GenFailure{"OnMinusOne", "kivodrv_setGenerator", -1, false},
                                           GenFailure{"OffTimeout", "kivodrv_offGenerator", VI_ERROR_TMO, true}),
                         [](const ::testing::TestParamInfo<GenFailure>& info) { return std::string(info.param.name); });

TEST_F(CalibrGen, PulseControlsStayOperableAfterAPageChange) {
  startUp();
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(op.choose(CALIBR, uir::CALIBR_kR1, kGipf));
  // Switching pages back and forth must not hide the ГИПФ fields.
  ASSERT_TRUE(choosePage(5));
  ASSERT_TRUE(choosePage(3));
  for (int ctrl : {uir::CALIBR_kU1, uir::CALIBR_kU2, uir::CALIBR_kU3, uir::CALIBR_kFREQ})
    EXPECT_EQ(attr(CALIBR, ctrl, ui::ATTR_VISIBLE), 1) << ctrl;
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU1, 0.5));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU2, 1.0));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kU3, -1.0));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kFREQ, 1.2e-7));
  ASSERT_TRUE(pressToggle(uir::CALIBR_kSTARTG));
  // 1.2e-7 lies within the period limits, so it reaches the driver unchanged.
  EXPECT_EQ(lastSetGenerator(), "2, 2, 0, 3, {0.5, 1, -1}, 1.2e-07");
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kSTARTG), 1);
}

}  // namespace
