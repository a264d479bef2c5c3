// The calibration block: its byte layout, and its transfers between the
// working copy, the driver's image and the module's memory, as the operator
// makes them on the calibration panel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "sim/stand_file.h"
#include "test_calibr_fixture.h"

namespace {

// ---- layout ----

// 0xA1B2 as stored: low byte first.
const std::vector<unsigned char> kWordBytes = {0xB2, 0xA1};
// -2.0 as an IEEE 754 binary64 value, low byte first.
const std::vector<unsigned char> kDoubleBytes = {0, 0, 0, 0, 0, 0, 0x00, 0xC0};

TEST(CalibrationBlockLayout, EveryFieldLiesAtItsStoredOffset) {
  // Every copy below moves 944 bytes literally through std::array<unsigned char, 944> and memcpy,
  // so this size must hold before those copies mean anything.
  EXPECT_EQ(sizeof(CalibrationBlock), 944u);
  using Set = std::function<void(CalibrationBlock&)>;
  // w marks a setter as writing a 16-bit word, compared against kWordBytes; d marks a double,
  // compared against kDoubleBytes.
  auto w = [](Set s) { return std::pair<Set, bool>{std::move(s), true}; };
  auto d = [](Set s) { return std::pair<Set, bool>{std::move(s), false}; };
  // The first and the last element of every array.
  const struct {
    const char* element;
    std::size_t offset;
    std::pair<Set, bool> set;  // the setter and whether the element is a word
  } elements[] = {
      {"gnptZero[0]", 0x000, d([](auto& b) { b.gnptZero[0] = -2.0; })},
      {"gnptZero[2]", 0x010, d([](auto& b) { b.gnptZero[2] = -2.0; })},
      {"gnptKPlus[0]", 0x018, d([](auto& b) { b.gnptKPlus[0] = -2.0; })},
      {"gnptKPlus[2]", 0x028, d([](auto& b) { b.gnptKPlus[2] = -2.0; })},
      {"gnptKMinus[0]", 0x030, d([](auto& b) { b.gnptKMinus[0] = -2.0; })},
      {"gnptKMinus[2]", 0x040, d([](auto& b) { b.gnptKMinus[2] = -2.0; })},
      {"gipfDacS[0]", 0x048, w([](auto& b) { b.gipfDacS[0] = 0xA1B2; })},
      {"gipfDacS[2]", 0x04C, w([](auto& b) { b.gipfDacS[2] = 0xA1B2; })},
      {"gipfDacGn[0]", 0x04E, w([](auto& b) { b.gipfDacGn[0] = 0xA1B2; })},
      {"gipfDacGn[2]", 0x052, w([](auto& b) { b.gipfDacGn[2] = 0xA1B2; })},
      {"gipfKd[0]", 0x058, d([](auto& b) { b.gipfKd[0] = -2.0; })},
      {"gipfKd[2]", 0x068, d([](auto& b) { b.gipfKd[2] = -2.0; })},
      {"acpInValue[0][0][0]", 0x0B0, d([](auto& b) { b.acpInValue[0][0][0] = -2.0; })},
      {"acpInValue[1][1][1]", 0x0E8, d([](auto& b) { b.acpInValue[1][1][1] = -2.0; })},
      {"acpOutValue[0][0][0]", 0x0F0, d([](auto& b) { b.acpOutValue[0][0][0] = -2.0; })},
      {"acpOutValue[1][1][1]", 0x128, d([](auto& b) { b.acpOutValue[1][1][1] = -2.0; })},
      {"acpCode[0][0][0]", 0x130, w([](auto& b) { b.acpCode[0][0][0] = 0xA1B2; })},
      {"acpCode[1][1][1]", 0x13E, w([](auto& b) { b.acpCode[1][1][1] = 0xA1B2; })},
      {"fncCode[0][0][0]", 0x140, w([](auto& b) { b.fncCode[0][0][0] = 0xA1B2; })},
      {"fncCode[1][1][1]", 0x14E, w([](auto& b) { b.fncCode[1][1][1] = 0xA1B2; })},
      {"trigNp[0][0][0][0]", 0x150, w([](auto& b) { b.trigNp[0][0][0][0] = 0xA1B2; })},
      {"trigNp[0][2][0][0] (source 2)", 0x160, w([](auto& b) { b.trigNp[0][2][0][0] = 0xA1B2; })},
      {"trigNp[1][2][1][1]", 0x17E, w([](auto& b) { b.trigNp[1][2][1][1] = 0xA1B2; })},
      {"trigKp[0][0][0][0]", 0x180, d([](auto& b) { b.trigKp[0][0][0][0] = -2.0; })},
      {"trigKp[1][0][0][0] (comparator 1)", 0x1E0, d([](auto& b) { b.trigKp[1][0][0][0] = -2.0; })},
      {"trigKp[1][2][1][1]", 0x238, d([](auto& b) { b.trigKp[1][2][1][1] = -2.0; })},
      {"adcReg[0][0][0][0]", 0x240, w([](auto& b) { b.adcReg[0][0][0][0] = 0xA1B2; })},
      {"adcReg[4][1][1][1]", 0x28E, w([](auto& b) { b.adcReg[4][1][1][1] = 0xA1B2; })},
      {"adcReg[7][1][1][1]", 0x2BE, w([](auto& b) { b.adcReg[7][1][1][1] = 0xA1B2; })},
      {"zeroOfs[0][0][0][0]", 0x340, w([](auto& b) { b.zeroOfs[0][0][0][0] = 0xA1B2; })},
      {"zeroOfs[1][0][0][0] (ИРаиФ)", 0x350, w([](auto& b) { b.zeroOfs[1][0][0][0] = 0xA1B2; })},
      {"zeroOfs[1][1][1][1]", 0x35E, w([](auto& b) { b.zeroOfs[1][1][1][1] = 0xA1B2; })},
      {"desCode[0][0]", 0x360, w([](auto& b) { b.desCode[0][0] = 0xA1B2; })},
      {"desCode[1][3]", 0x36E, w([](auto& b) { b.desCode[1][3] = 0xA1B2; })},
      {"desValue[0][0]", 0x370, d([](auto& b) { b.desValue[0][0] = -2.0; })},
      {"desValue[1][3]", 0x3A8, d([](auto& b) { b.desValue[1][3] = -2.0; })},
  };
  // Multi-index offsets follow row-major order. adcReg[4][1][1][1] is word 4·8 + 7 = 39, so it
  // sits at 0x240 + 78 = 0x28E. trigNp[0][2][0][0] is word 8, at 0x150 + 0x10 = 0x160.
  // trigKp[1][0][0][0] is double 12, at 0x180 + 0x60 = 0x1E0.
  for (const auto& e : elements) {
    // A fresh block for each element, so the only non-zero bytes are those the setter wrote.
    CalibrationBlock b{};
    e.set.first(b);
    std::array<unsigned char, 944> bytes;
    std::memcpy(bytes.data(), &b, bytes.size());
    // A word element checks two bytes and a double checks eight. For gipfDacS[2] at 0x04C, bytes
    // 0x04C and 0x04D must be B2 A1 and the other 942 bytes must be zero.
    const auto& expected = e.set.second ? kWordBytes : kDoubleBytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool inside = i >= e.offset && i < e.offset + expected.size();
      EXPECT_EQ(bytes[i], inside ? expected[i - e.offset] : 0) << e.element << " at byte 0x" << std::hex << i;
    }
  }
  // 0x3A8 + 8 = 0x3B0 = 944, so desValue[1][3] ends exactly at the end of the block.
  EXPECT_EQ(0x3A8u + 8, 944u) << "the last DES value ends the block";

  // The reserved stretches, and nothing else, are the ones the program never names.
  CalibrationBlock b{};
  // The three reserved arrays are filled with 0xEE. The loop below then checks that they cover
  // exactly 0x054–0x057 (4 bytes, between gipfDacGn and gipfKd), 0x070–0x0AF (64 bytes) and
  // 0x2C0–0x33F (128 bytes, right after the 64 adcReg words).
  std::memset(b.reserved054, 0xEE, sizeof b.reserved054);
  std::memset(b.reserved070, 0xEE, sizeof b.reserved070);
  std::memset(b.reserved2C0, 0xEE, sizeof b.reserved2C0);
  std::array<unsigned char, 944> bytes;
  std::memcpy(bytes.data(), &b, bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool reserved = (i >= 0x054 && i < 0x058) || (i >= 0x070 && i < 0x0B0) || (i >= 0x2C0 && i < 0x340);
    EXPECT_EQ(bytes[i], reserved ? 0xEE : 0) << "byte 0x" << std::hex << i;
  }
}

// ---- transfers ----

using CalibrBlockTransfer = CalibrTest;

// startUp takes the stand by value, so the second start-up gets a fresh copy of it; the written
// block can reach that copy only through the state file.
TEST_F(CalibrBlockTransfer, AWrittenBlockIsReadBackWholeAfterARestart) {
  const std::filesystem::path state = dir / "stand.ini.nvm";
  sim::Stand stand = sim::defaultStand();
  // The stand keeps the module's memory in this file, and that is what carries the block across
  // the simulated restart.
  stand.stateFile = state;
  startUp(stand);
  // Every byte differs from its neighbours, reserved bytes included, so any shifted or skipped
  // byte in a transfer would show.
  const CalibrationBlock before = bytePattern(1);
  setModuleMemory(before);

  ASSERT_TRUE(openPanel());
  // Opening the panel already reads the module, before any press.
  EXPECT_TRUE(sameBytes(*WorkBlock, before)) << "the panel reads the module when it opens";
  ASSERT_TRUE(pressToggle(uir::CALIBR_kREAD));
  EXPECT_TRUE(sameBytes(*WorkBlock, before));
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kREAD), 0) << "the button springs back";

  // What the procedures found goes into the working copy (stood in for here).
  const CalibrationBlock found = bytePattern(2);
  *WorkBlock = found;
  // The operator edits fields on several pages, within their masks and limits.
  ASSERT_TRUE(choosePage(1));
  ASSERT_TRUE(op.edit(pagePanel(1), uir::TBL1_kNUM21, 0x123));
  ASSERT_TRUE(choosePage(3));
  // The field's mask keeps 0x345 of the typed 0x2345.
  ASSERT_TRUE(op.edit(pagePanel(3), uir::TBL3_kNUM12, 0x2345));
  EXPECT_EQ(intVal(pagePanel(3), uir::TBL3_kNUM12), 0x345);
  // The typed 2.0 is held to 1.5 by the field's limit.
  ASSERT_TRUE(op.edit(pagePanel(3), uir::TBL3_kNUM25, 2.0));
  EXPECT_EQ(doubleVal(pagePanel(3), uir::TBL3_kNUM25), 1.5);
  ASSERT_TRUE(choosePage(6));
  ASSERT_TRUE(op.edit(pagePanel(6), uir::TBL7_kNP5, 0x7FF));
  EXPECT_TRUE(sameBytes(*WorkBlock, found)) << "hand edits stay in their fields";
  ASSERT_TRUE(pressToggle(uir::CALIBR_kWRITE));
  // Writing copies the working copy into the module's memory byte for byte.
  EXPECT_TRUE(sameBytes(moduleMemory(), found));

  // A new run of the program on the same stand.
  ResetProgramState();
  startUp(stand);
  ASSERT_TRUE(openPanel());
  EXPECT_TRUE(sameBytes(*WorkBlock, found)) << "byte for byte, reserved stretches included";
  ASSERT_TRUE(choosePage(6));
  // The page shows trigNp[0][1][0][0] as read back from the module, not the 0x7FF typed before the
  // write, because hand edits never reached the working copy.
  EXPECT_EQ(intVal(pagePanel(6), uir::TBL7_kNP5), found.trigNp[0][1][0][0]) << "the stored code, not the edit";
}

// At opening, no step is chosen, so the program queries the memory, resets the module, then reads.
// Once ticking TBL1_kCHECK13 sets step 2, a read press only queries and reads.
TEST_F(CalibrBlockTransfer, TheModuleIsResetBeforeATransferOnlyWhileNoStepIsChosen) {
  startUp();
  ASSERT_TRUE(openPanel());
  const auto ops = [] {
    std::vector<std::string> out;
    for (const sim::Call& c : sim::stand().log())
      if (c.operation == "kivodrv_reset" || c.operation == "kivodrv_readDataRPZU" ||
          c.operation == "kivodrv_dataRPZU_Q")
        out.push_back(c.operation);
    return out;
  };
  // Only the reset and memory operations are kept from the stand's log, in call order.
  EXPECT_EQ(ops(), (std::vector<std::string>{"kivodrv_dataRPZU_Q", "kivodrv_reset", "kivodrv_readDataRPZU"}));
  sim::stand().clearLog();
  ASSERT_TRUE(choosePage(1));
  // Ticking this box is what makes CalibState->step equal 2.
  ASSERT_TRUE(op.edit(pagePanel(1), uir::TBL1_kCHECK13, 1));
  ASSERT_EQ(CalibState->step, 2);
  ASSERT_TRUE(pressToggle(uir::CALIBR_kREAD));
  EXPECT_EQ(ops(), (std::vector<std::string>{"kivodrv_dataRPZU_Q", "kivodrv_readDataRPZU"}));
}

// Each case builds its own stand, stores a known block, and expects the listed popups in order. It
// checks how many reads and writes reached the driver, that the module's memory is untouched, and
// what the working copy holds. A reset failing at opening prevents both the read and any later
// write. A query giving a size other than 944 (1000 here) is treated as a failed read.
TEST_F(CalibrBlockTransfer, FailuresTellTheOperatorAndMoveNothingThatWasNotRead) {
  const CalibrationBlock stored = bytePattern(3);
  const char* kReadFailed = "Ошибка чтения РПЗУ. \n Устанавливаются данные по умолчанию.";
  const char* kWriteFailed = "Ошибка записи РПЗУ. \n";
  struct Case {
    const char* what;
    std::function<void(sim::Stand&)> stand;
    int press;  // 0: only the opening
    std::vector<std::string> popups;
    int readCalls, writeCalls;
    bool workBlockZero;  // else the stored block
  };
  // When the query always fails, both the opening read and the pressed read show the read-failure
  // popup. Only the "write fails" case gets as far as one read and one write.
  const Case cases[] = {
      {"reset fails at opening", [](sim::Stand& s) { s.failOn("kivodrv_reset", 1, VI_ERROR_IO); }, 0,
       {"Ошибка обмена с прибором"}, 0, 0, true},
      {"write of a block never read", [](sim::Stand& s) { s.failOn("kivodrv_reset", 1, VI_ERROR_IO); },
       uir::CALIBR_kWRITE, {"Ошибка обмена с прибором", kWriteFailed}, 0, 0, true},
      {"query reports another size",
       [](sim::Stand& s) { s.resources[0].position(2).module.rpzuSize = 1000; }, uir::CALIBR_kWRITE,
       {kReadFailed, kWriteFailed}, 0, 0, true},
      {"query fails at its first call", [](sim::Stand& s) { s.failAlways("kivodrv_dataRPZU_Q", VI_ERROR_TMO); },
       uir::CALIBR_kREAD, {kReadFailed, kReadFailed}, 0, 0, true},
      {"write fails", [](sim::Stand& s) { s.failOn("kivodrv_writeDataRPZU", 1, VI_ERROR_IO); }, uir::CALIBR_kWRITE,
       {kWriteFailed}, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so the program state is reset before each case starts up again.
    ResetProgramState();
    sim::Stand s = sim::defaultStand();
    c.stand(s);
    startUp(s);
    setModuleMemory(stored);
    // Popups are expected before opening, because the failure can already occur while the panel
    // opens.
    for (const auto& text : c.popups) op.expectMessage(text, "Сообщение оператору");
    ASSERT_TRUE(openPanel());
    if (c.press) {
      // Flipping bits in the last DES code makes the working copy differ from memory, so a write
      // that reached the module would show there.
      WorkBlock->desCode[1][3] ^= 0x5A5A;  // a change the write would carry
      ASSERT_TRUE(pressToggle(c.press));
    }
    // Zero pending popups means every expected popup appeared.
    EXPECT_EQ(op.pendingPopups(), 0u);
    EXPECT_EQ(sim::stand().calls("kivodrv_readDataRPZU"), unsigned(c.readCalls));
    EXPECT_EQ(sim::stand().calls("kivodrv_writeDataRPZU"), unsigned(c.writeCalls));
    EXPECT_TRUE(sameBytes(moduleMemory(), stored)) << "the module's memory is unchanged";
    // startUp allocates the working copy value-initialised, so a block that was never read is all
    // zeros.
    CalibrationBlock expected = c.workBlockZero ? CalibrationBlock{} : stored;
    if (c.press) expected.desCode[1][3] ^= 0x5A5A;
    EXPECT_TRUE(sameBytes(*WorkBlock, expected));
    // The page shows the working copy.
    EXPECT_EQ(doubleVal(pagePanel(0), uir::TBL5_kD5), expected.gnptKPlus[1]);
    // With no press, the read toggle is checked instead; either toggle must have sprung back.
    EXPECT_EQ(intVal(CALIBR, c.press ? c.press : uir::CALIBR_kREAD), 0);
  }
}

// This is unlike writing straight after a failed opening, which is refused: here a successful read
// first makes the block writable.
TEST_F(CalibrBlockTransfer, AfterAFailedOpeningAReadMakesTheBlockWritable) {
  sim::Stand s = sim::defaultStand();
  s.failOn("kivodrv_reset", 1, VI_ERROR_IO);
  startUp(s);
  setModuleMemory(bytePattern(6));
  op.expectMessage("Ошибка обмена с прибором", "Сообщение оператору");
  ASSERT_TRUE(openPanel());
  ASSERT_TRUE(pressToggle(uir::CALIBR_kREAD));
  EXPECT_TRUE(sameBytes(*WorkBlock, bytePattern(6)));
  WorkBlock->gipfKd[0] = 512.5;
  ASSERT_TRUE(pressToggle(uir::CALIBR_kWRITE));
  EXPECT_EQ(moduleMemory().gipfKd[0], 512.5);
}

TEST_F(CalibrBlockTransfer, AFailedReadGivesTheWorkingCopyTheDriversImage) {
  sim::Stand s = sim::defaultStand();
  // The opening's read is the first readDataRPZU call and succeeds; the read the press makes is
  // the second call and fails.
  s.failOn("kivodrv_readDataRPZU", 2, VI_ERROR_IO);
  startUp(s);
  setModuleMemory(bytePattern(4));
  ASSERT_TRUE(openPanel());
  // A trial code a search left in the driver's image.
  ASSERT_NE(DriverBlock, &FallbackBlock);
  // Different values in the two blocks show which way the failed read copied.
  DriverBlock->zeroOfs[0][1][1][0] = 0x0ABC;
  WorkBlock->zeroOfs[0][1][1][0] = 0x0123;
  op.expectMessage("Ошибка чтения РПЗУ. \n Устанавливаются данные по умолчанию.", "Сообщение оператору");
  ASSERT_TRUE(choosePage(1));
  ASSERT_TRUE(pressToggle(uir::CALIBR_kREAD));
  EXPECT_TRUE(sameBytes(*WorkBlock, *DriverBlock));
  EXPECT_EQ(WorkBlock->zeroOfs[0][1][1][0], 0x0ABC);
  EXPECT_EQ(intVal(pagePanel(1), uir::TBL1_kNUM23), 0x0ABC) << "the page shows it";
  // The read failure reaches the operator as a popup; DrvStatus is 0 afterwards.
  EXPECT_EQ(DrvStatus, 0);
}

TEST_F(CalibrBlockTransfer, AFailedWriteLeavesTheWorkingCopyInTheDriversImage) {
  sim::Stand s = sim::defaultStand();
  s.failOn("kivodrv_writeDataRPZU", 1, VI_ERROR_IO);
  startUp(s);
  ASSERT_TRUE(openPanel());
  *WorkBlock = bytePattern(5);
  op.expectMessage("Ошибка записи РПЗУ. \n", "Сообщение оператору");
  ASSERT_TRUE(pressToggle(uir::CALIBR_kWRITE));
  EXPECT_TRUE(sameBytes(*DriverBlock, bytePattern(5)));
  const auto nominal = sim::nominalRpzu();
  const CalibrationBlock memory = moduleMemory();
  // The comparison is against the stand's nominal image, the memory the module started with in the
  // default stand.
  EXPECT_EQ(std::memcmp(nominal.bytes.data(), &memory, 944), 0) << "the module keeps what it had";
  EXPECT_EQ(DrvStatus, 0);
}

}  // namespace
