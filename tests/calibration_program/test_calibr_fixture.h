// The calibration panel in-process: start-up on a simulated stand as far as
// the main window, the panel opened from the menu as the operator does.
#pragma once

#include <cstring>
#include <memory>

#include "calibration.h"
#include "common.h"
#include "pkivo_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "util/clock.h"

inline const std::string kCalibrModuleIni =
    "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=0x39\nName=KIVO\nPrefix=kivodrv\nDriver=kivodrv_32.dll\n"
    "Mezonin=1\nPrefixb=nestdrv\nDriverb=nestdrv_32.dll\n";

class CalibrTest : public PkivoTest {
 protected:
  void TearDown() override {
    PkivoTest::TearDown();
    sim::installStand(sim::defaultStand());
  }
  // Start-up on the stand (its module at VXI0::1::INSTR position 2): the
  // instruments found, the main window shown, the working block allocated,
  // and the protocol file open unless said otherwise.
  void startUp(sim::Stand s = sim::defaultStand(), bool protocol = true) {
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(std::move(s));
    writeCp1251("vux.ini", kCalibrModuleIni);
    ASSERT_EQ(LoadPanels(), 0);
    ASSERT_FALSE(ReadInstrConfig("vux.ini"));
    FindInstruments();
    ui::displayPanel(MP);
    WorkBlock = std::make_unique<CalibrationBlock>();
    if (protocol) prot_file(0, 0, nullptr, 0);
    sim::stand().clearLog();
    op.clearTranscript();
  }
  // The menu "Калибровка".
  bool openPanel() { return op.pickMenu(MNU, uir::MNU_Calibr); }
  // A toggle button pressed: it goes on and its callback runs.
  bool pressToggle(int ctrl) { return op.edit(CALIBR, ctrl, 1); }
  bool choosePage(int page) { return op.choose(CALIBR, uir::CALIBR_TAB, page); }
  static int pagePanel(int page) {
    int h = 0;
    ui::getPanelHandleFromTabPage(CALIBR, uir::CALIBR_TAB, page, h);
    return h;
  }
  static int intVal(int panel, int ctrl) {
    int v = 0;
    ui::getCtrlVal(panel, ctrl, v);
    return v;
  }
  static double doubleVal(int panel, int ctrl) {
    double v = 0;
    ui::getCtrlVal(panel, ctrl, v);
    return v;
  }
  static int attr(int panel, int ctrl, int a) {
    int v = 0;
    ui::getCtrlAttribute(panel, ctrl, a, v);
    return v;
  }

  // The module's non-volatile memory, as the stand holds it.
  static CalibrationBlock moduleMemory() {
    CalibrationBlock b{};
    const auto image = sim::stand().nvm(0, 2);
    EXPECT_TRUE(image);
    if (image) std::memcpy(&b, image->bytes.data(), sizeof b);
    return b;
  }
  static void setModuleMemory(const CalibrationBlock& b) {
    sim::RpzuImage image;
    std::memcpy(image.bytes.data(), &b, sizeof b);
    ASSERT_TRUE(sim::stand().setNvm(0, 2, image));
  }
  static bool sameBytes(const CalibrationBlock& a, const CalibrationBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  // A block of varied bytes, reserved ones included, each unlike its
  // neighbours; seeds give different blocks.
  static CalibrationBlock bytePattern(int seed) {
    CalibrationBlock b;
    auto* p = reinterpret_cast<unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof b; ++i) p[i] = static_cast<unsigned char>(i * 13 + seed * 7 + 3);
    return b;
  }
};

// The search procedures' tests: a fake clock shared by the program and the
// stand (the stand keeps a clock of its own), so waits and time-outs cost
// nothing, and the module's nominal memory.
class CalibrSearchTest : public CalibrTest {
 protected:
  void SetUp() override {
    CalibrTest::SetUp();
    util::setClock(&fake);
    sim::useClock(&fake);
  }
  void TearDown() override {
    CalibrTest::TearDown();
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }
  static CalibrationBlock nominal() {
    CalibrationBlock b{};
    const sim::RpzuImage image = sim::nominalRpzu();
    std::memcpy(&b, image.bytes.data(), sizeof b);
    return b;
  }
  util::FakeClock fake{2024, 3, 5, 7, 8, 9};
};
