// The memory test on the simulated module: data of each type, blocks and
// the range rule, read-only runs, mismatch reports and dump files, driver
// failures, stops and refused arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "P_kivo_uir.h"
#include "common.h"
#include "data.h"
#include "pkivo_fixture.h"
#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "sim/stand.h"
#include "sim/status_text.h"
#include "testRAM.h"
#include "ui/ui.h"

namespace {

constexpr const char* kCarrier = "VXI0::1::INSTR";
constexpr std::uint32_t kTopK = 4294966272u;  // the last 1 K words of the range

class RamTestCase : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    ASSERT_EQ(LoadPanels(), 0);
    openModule(sim::defaultStand());
  }
  void TearDown() override {
    sim::resetStand();
    PkivoTest::TearDown();
  }

  // Installs the stand and opens the module at position 2; a check run is
  // going on (StopFlag 0).
  void openModule(sim::Stand s) {
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(std::move(s));
    ViSession carrier = VI_NULL, module = VI_NULL;
    ASSERT_EQ(nestdrv_init(kCarrier, 1, 1, &carrier), VI_SUCCESS);
    ASSERT_EQ(kivodrv_init(kCarrier, 1, 1, &module), VI_SUCCESS);
    ASSERT_EQ(kivodrv_connect(module, carrier, 2, 1, 1), VI_SUCCESS);
    session = module;
    sim::stand().clearLog();
    StopFlag = 0;
  }
  static sim::Stand standWith(std::vector<sim::StuckBit> bits) {
    sim::Stand s = sim::defaultStand();
    s.resources[0].position(2).module.stuckBits = std::move(bits);
    return s;
  }

  std::int32_t run(std::int16_t type, std::uint32_t start, std::uint32_t size, std::uint32_t block,
                   int readOnly = 0, std::int16_t channel = 1) {
    return RamTest(session, report, type, start, size, block, readOnly, channel);
  }
  static sim::WordMemory& memory(int channel = 1) { return sim::stand().memory(0, 2, channel); }
  // "channel, address, count" of each logged transfer of the operation.
  static std::vector<std::string> transfers(const char* operation) {
    std::vector<std::string> out;
    for (const sim::Call& c : sim::stand().log(operation)) out.push_back(c.args.substr(0, c.args.rfind(", ")));
    return out;
  }
  // Records the bar's value and maximum at every event processing.
  void watchBar() {
    op.when(
        [this] {
          int value = 0, max = 0;
          ui::getCtrlVal(MP, uir::MP_PROGRESS, value);
          ui::getCtrlAttribute(MP, uir::MP_PROGRESS, ui::ATTR_MAX_VALUE, max);
          bar.emplace_back(value, max);
          return false;
        },
        [] {});
  }
  std::string mismatch(const char* name, const char* address, const char* expected, const char* read) const {
    return std::string("  Ошибка проверки ОЗУ.\n  Тип формирования данных:\n  ") + name + "\n  Адрес:   " + address +
           ".\n  Ожидаемое значение: " + expected + ".\n  Считанное значение: " + read + ".\n";
  }

  std::uint32_t session = 0;
  std::string report;
  std::vector<std::pair<int, int>> bar;
};

TEST_F(RamTestCase, EachTypeWritesItsPatternAndEveryBlockStartsAfresh) {
  const std::vector<std::uint16_t> firstWords[kRamTypes + 1] = {
      {},
      {0x5555, 0xAAAA, 0x5555, 0xAAAA},
      {0xAAAA, 0x5555, 0xAAAA, 0x5555},
      {0x0F0F, 0xF0F0, 0x0F0F, 0xF0F0},
      {0xFF21, 0x21FF, 0xFF21, 0x21FF},
      {0x0F5F, 0xFAF0, 0x0F5F, 0xFAF0},
      {0x0000, 0xFFFF, 0x0000, 0xFFFF},
      {0xFFFF, 0x0000, 0xFFFF, 0x0000},
      {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
      {0x0000, 0x0000, 0x0000, 0x0000},
      {0x0001, 0x0002, 0x0004, 0x0008, 0x0010},
      {0xFFFE, 0xFFFD, 0xFFFB, 0xFFF7, 0xFFEF},
      {0x0000, 0x0001, 0x0002, 0x0003, 0x0004},
      {0x0000, 0x0001, 0x0003, 0x0007, 0x000F},
      {0xFFFF, 0xFFFE, 0xFFFD, 0xFFFC, 0xFFFB},
      {0x0001, 0x0001, 0xFFFF, 0xFFFF, 0x0002, 0x0002, 0xFFFF, 0xFFFF, 0x0004},
      {0xFFFF, 0xFFFF, 0x0001, 0x0001, 0xFFFF, 0xFFFF, 0x0002, 0x0002, 0xFFFF},
      {0xFFFE, 0xFFFE, 0x0000, 0x0000, 0xFFFD, 0xFFFD, 0x0000, 0x0000, 0xFFFB},
      {0x0000, 0x0000, 0xFFFE, 0xFFFE, 0x0000, 0x0000, 0xFFFD, 0xFFFD, 0x0000},
  };
  for (std::int16_t type = 1; type <= kRamTypes; ++type) {
    SCOPED_TRACE(type);
    ASSERT_EQ(run(type, 0, 3072, 2048, 0, 2), 0) << report;
    sim::WordMemory& m = memory(2);
    for (std::size_t i = 0; i < firstWords[type].size(); ++i) EXPECT_EQ(m.word(i), firstWords[type][i]) << i;
    // The second block repeats the first from its start.
    for (std::uint64_t i = 0; i < 1024; ++i) ASSERT_EQ(m.word(2048 + i), m.word(i)) << i;
  }
  EXPECT_EQ(memory(1).pages(), 0u);  // channel 2 only

  // Where the cycles turn over.
  struct Word {
    std::int16_t type;
    std::uint64_t address;
    std::uint16_t value;
  };
  const Word turns[] = {
      {10, 15, 0x8000}, {10, 16, 0x0001}, {11, 15, 0x7FFF}, {11, 16, 0xFFFE}, {13, 15, 0x7FFF},
      {13, 16, 0xFFFF}, {13, 17, 0x0000}, {13, 18, 0x0001}, {15, 60, 0x8000}, {15, 64, 0x0001},
      {16, 63, 0x8000}, {17, 61, 0x7FFF}, {18, 66, 0xFFFE}, {12, 1023, 0x03FF}, {12, 1024, 0x0000},
      {14, 1023, 0xFC00}, {14, 1024, 0xFFFF},
  };
  for (const Word& w : turns) {
    ASSERT_EQ(run(w.type, 0, 2048, 1024), 0);
    EXPECT_EQ(memory().word(w.address), w.value) << "type " << w.type << " word " << w.address;
  }
}

TEST_F(RamTestCase, AllTypesRunOneAfterTheOther) {
  watchBar();
  ASSERT_EQ(run(0, 1024, 2048, 1024), 0) << report;
  const auto writes = transfers("kivodrv_writeCode");
  ASSERT_EQ(writes.size(), 2u * kRamTypes);
  EXPECT_EQ(writes[0], "1, 1024, 1024");
  EXPECT_EQ(writes[1], "1, 2048, 1024");
  EXPECT_EQ(writes.back(), "1, 2048, 1024");
  EXPECT_EQ(memory().word(1024 + 2), 0xFFFE);  // the last type's data stays
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar.back(), std::make_pair(18 * 9 + 1 - 1, 19 * 12));  // n = 2: 19 × (5n + 2)
  EXPECT_TRUE(report.empty());
}

TEST_F(RamTestCase, RangeRuleAndBlocks) {
  struct Case {
    std::uint32_t start, size, block;
    std::vector<std::string> transfers;
  };
  const Case cases[] = {
      // Past the last word: one block from address 0 instead.
      {kTopK, 2048, 1024, {"1, 0, 1024"}},
      // Ending right at the last word runs as asked.
      {kTopK, 1024, 1024, {"1, 4294966272, 1024"}},
      {0, 3072, 2048, {"1, 0, 2048", "1, 2048, 1024"}},
      {4096, 1024, 2048, {"1, 4096, 1024"}},  // smaller than a block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.size));
    sim::stand().clearLog();
    EXPECT_EQ(run(5, c.start, c.size, c.block), 0) << report;
    EXPECT_EQ(transfers("kivodrv_writeCode"), c.transfers);
    EXPECT_EQ(transfers("kivodrv_readCode"), c.transfers);
  }
}

TEST_F(RamTestCase, ProgressStaysOnItsScale) {
  // Two blocks of one type: n = 1, so the scale is 7 although the test
  // ticks ten times.
  watchBar();
  ASSERT_EQ(run(3, 0, 3072, 2048), 0);
  ASSERT_GE(bar.size(), 10u);
  for (const auto& [value, max] : bar) {
    EXPECT_EQ(max, 7);
    EXPECT_LE(value, 7);
  }
  EXPECT_EQ(bar.back().first, 7);
}

TEST_F(RamTestCase, ReadOnlyComparesWithWhatIsThere) {
  ASSERT_EQ(run(5, 0, 2048, 1024), 0);
  sim::stand().clearLog();
  EXPECT_EQ(run(5, 0, 2048, 1024, 1), 0) << report;
  EXPECT_EQ(sim::stand().calls("kivodrv_writeCode"), 0u);
  EXPECT_EQ(sim::stand().calls("kivodrv_readCode"), 2u);

  // All types over type 5's data: type 1 differs at once.
  EXPECT_EQ(run(0, 0, 2048, 1024, 1), -1);
  EXPECT_EQ(report, mismatch(" прямой шахматный ", "0x00000000", "0x5555", "0x0f5f"));
  EXPECT_EQ(sim::stand().calls("kivodrv_writeCode"), 0u);

  // Never-written words read as all ones.
  report.clear();
  EXPECT_EQ(run(8, 1 << 20, 1024, 1024, 1), 0) << report;
}

TEST_F(RamTestCase, NoModuleTransfersNothing) {
  openModule(standWith({{1, 2, 0, true}}));
  session = kNoModuleSession;
  watchBar();
  EXPECT_EQ(RamTest(session, report, 0, 0, 2048, 1024, 0, 1), 0);
  EXPECT_TRUE(sim::stand().log().empty());
  EXPECT_TRUE(report.empty());
  ASSERT_FALSE(bar.empty());
  EXPECT_EQ(bar.back().first, 18 * 9 + 1 - 1);  // the bar went through every block
}

TEST_F(RamTestCase, StuckBitGivesTheReportAndTheDumpFiles) {
  // Bit 3 of the third word of the second block stuck at 1.
  openModule(standWith({{1, 0x802, 3, true}}));
  EXPECT_EQ(run(12, 1024, 3072, 1024), -1);
  EXPECT_EQ(report, mismatch(" адресный, 16-разрядный ", "0x00000802", "0x0002", "0x000a"));
  EXPECT_EQ(transfers("kivodrv_writeCode"), (std::vector<std::string>{"1, 1024, 1024", "1, 2048, 1024"}));

  // The failing block's words, two bytes each, low byte first.
  const std::string written = bytes("KIVO_WRITE.dat"), read = bytes("KIVO_READ.dat");
  ASSERT_EQ(written.size(), 2048u);
  ASSERT_EQ(read.size(), 2048u);
  EXPECT_EQ(written.substr(4, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(read.substr(4, 2), std::string("\x0A\x00", 2));
  EXPECT_EQ(written.substr(2046), "\xFF\x03");
  EXPECT_EQ(read.substr(0, 4), written.substr(0, 4));

  // A later mismatch writes them afresh, for its own block.
  EXPECT_EQ(run(9, 0x800, 16, 16), -1);
  EXPECT_EQ(bytes("KIVO_WRITE.dat"), std::string(32, '\0'));
  EXPECT_EQ(bytes("KIVO_READ.dat").substr(4, 2), std::string("\x08\x00", 2));
}

TEST_F(RamTestCase, DumpFilesOnlyWhenAskedAndWhenTheyCanBeWritten) {
  openModule(standWith({{1, 5, 15, false}}));
  ui::setCtrlVal(MP, uir::MP_STATE_RAM, 0);
  EXPECT_EQ(run(8, 0, 1024, 1024), -1);
  EXPECT_EQ(report, mismatch(" все единицы ", "0x00000005", "0xffff", "0x7fff"));
  EXPECT_FALSE(exists("KIVO_WRITE.dat"));
  EXPECT_FALSE(exists("KIVO_READ.dat"));

  // A folder in place of the second file: the first is written.
  ui::setCtrlVal(MP, uir::MP_STATE_RAM, 1);
  std::filesystem::create_directory(dir / "KIVO_READ.dat");
  op.expectMessage("Ошибка записи файла считанных значений.", "Сообщение оператору");
  report.clear();
  EXPECT_EQ(run(8, 0, 1024, 1024), -1);
  EXPECT_EQ(bytes("KIVO_WRITE.dat").size(), 2048u);
  EXPECT_FALSE(report.empty());

  // A program folder that cannot exist (its parent is a file): one popup,
  // and the second file is not tried.
  writeCp1251("plain", "");
  util::setProgramDir(dir / "plain" / "sub");
  op.expectMessage("Ошибка записи файла эталонных значений.", "Сообщение оператору");
  report.clear();
  EXPECT_EQ(run(8, 0, 1024, 1024), -1);
  EXPECT_EQ(report, mismatch(" все единицы ", "0x00000005", "0xffff", "0x7fff"));
}

TEST_F(RamTestCase, ADumpFileOnAFullDiskIsToldWithItsPathAndTheReason) {
  openModule(standWith({{1, 5, 15, false}}));
  ui::setCtrlVal(MP, uir::MP_STATE_RAM, 1);
  std::filesystem::create_symlink("/dev/full", dir / "KIVO_WRITE.dat");
  op.expectMessage("Ошибка записи файла эталонных значений.\n" + (dir / "KIVO_WRITE.dat").string() +
                       ": нет места на диске",
                   "Сообщение оператору");
  EXPECT_EQ(run(8, 0, 1024, 1024), -1);
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_FALSE(exists("KIVO_READ.dat")) << "the second file is not tried";
}

TEST_F(RamTestCase, DriverFailuresEndTheTest) {
  struct Case {
    const char* operation;
    unsigned call;
    ViStatus status;
    std::int16_t channel;
    std::int32_t result;
    std::string report;
    std::size_t writes;
  };
  const ViStatus warning = VI_INSTR_WARNING_OFFSET + 5;
  const Case cases[] = {
      {"kivodrv_readCode", 2, VI_ERROR_TMO, 1, VI_ERROR_TMO, *sim::statusText(VI_ERROR_TMO), 2},
      {"kivodrv_writeCode", 1, VI_ERROR_IO, 1, VI_ERROR_IO, *sim::statusText(VI_ERROR_IO), 1},
      // -1 from a driver leaves the report as it was.
      {"kivodrv_writeCode", 3, -1, 1, -1, "", 3},
      {"kivodrv_readCode", 0, VI_SUCCESS, 3, VI_ERROR_PARAMETER2, *sim::statusText(VI_ERROR_PARAMETER2), 1},
      // A warning of the last transfer is the result.
      {"kivodrv_readCode", 3, warning, 1, warning, "", 3},
      {"kivodrv_readCode", 2, warning, 1, 0, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.status));
    sim::Stand s = sim::defaultStand();
    if (c.status != VI_SUCCESS) s.failOn(c.operation, c.call, c.status);
    openModule(std::move(s));
    report.clear();
    EXPECT_EQ(run(1, 0, 3072, 1024, 0, c.channel), c.result);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(sim::stand().calls("kivodrv_writeCode"), c.writes);
  }
}

TEST_F(RamTestCase, StopEndsTheTest) {
  // Asked while the first block is prepared: the comparison's first equal
  // word ends the test.
  op.afterCalls(1, [] { StopFlag = 1; });
  EXPECT_EQ(run(0, 0, 4096, 1024), 1);
  EXPECT_EQ(sim::stand().calls("kivodrv_writeCode"), 1u);
  EXPECT_EQ(sim::stand().calls("kivodrv_readCode"), 1u);
  EXPECT_TRUE(report.empty());

  // A stop beats a mismatch only after an equal word.
  openModule(standWith({{1, 0, 0, false}}));
  op.afterCalls(1, [] { StopFlag = 1; });
  EXPECT_EQ(run(8, 0, 1024, 1024), -1);

  // Without a module the test runs to the end of the type.
  openModule(sim::defaultStand());
  session = kNoModuleSession;
  op.afterCalls(2, [] { StopFlag = 1; });
  watchBar();
  EXPECT_EQ(run(0, 0, 3072, 1024), 1);
  EXPECT_EQ(bar.back().first, 1 + 4 * 3 - 1);  // type 1's three blocks, no more
}

TEST_F(RamTestCase, RefusesArgumentsItCannotRunWith) {
  struct Case {
    std::int16_t type;
    std::uint32_t size, block;
    const char* report;
  };
  const Case cases[] = {
      {19, 1024, 1024, " Ошибка проверки ОЗУ.\n  Неизвестный тип формирования данных: 19.\n"},
      {-1, 1024, 1024, " Ошибка проверки ОЗУ.\n  Неизвестный тип формирования данных: -1.\n"},
      {1, 0, 1024, " Ошибка проверки ОЗУ.\n  Объем проверяемой памяти равен нулю.\n"},
      {1, 1024, 0, " Ошибка проверки ОЗУ.\n  Размер блока равен нулю.\n"},
  };
  for (const Case& c : cases) {
    report.clear();
    EXPECT_EQ(run(c.type, 0, c.size, c.block), -1);
    EXPECT_EQ(report, c.report);
  }
  EXPECT_TRUE(sim::stand().log().empty());
}

}  // namespace
