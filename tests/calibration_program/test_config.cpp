// Reading vux.ini into the instrument table.
#include <gtest/gtest.h>

#include "pkivo_fixture.h"
#include "ui/model.h"

namespace {

// Fixture that loads the panels before each read, because reading the config adds selection lines
// and version rows to them.
class Config : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    ASSERT_EQ(LoadPanels(), 0);
  }
  // Writes the text in the CP1251 encoding and parses it. An empty optional means success;
  // otherwise the value holds the name of the faulting section.
  std::optional<std::string> read(const std::string& text) {
    writeCp1251("vux.ini", text);
    return ReadInstrConfig("vux.ini");
  }
};

// A library that loads, used as both Driver and Driverb so that both handles become non-null.
const std::string kLib = std::string(KIVO_BIN_DIR) + "/libkivodrv_math.so";

std::string instr(int n, const std::string& body) { return "[INSTRVXI" + std::to_string(n) + "]\n" + body; }
// A complete record; a test that leaves out one of its keys gets a fault.
std::string full(const std::string& model = "0x39", const std::string& name = "KIVO") {
  return "ModelCode=" + model + "\nName=" + name + "\nPrefix=kivodrv\nDriver=" + kLib + "\n";
}

TEST_F(Config, RecordsAreReadWithTheirLimits) {
  const auto fault = read("[DEFINES]\nNumOfInstrVXI=3\nNumOfInstrEXT=1\nNumOfCable=1\n" +
                          instr(1, full("0x39", "КИВО_модуль второе слово") + "Mezonin=2\nPrefixb=nestdrv\nDriverb=" +
                                       kLib + "\n") +
                          instr(2, full("31A5", std::string(40, 'N')) ) + instr(3, full("zz")) +
                          "[INSTR1]\nName=Вольтметр В7-78/1\n[CABLE1]\nName=Кабель " + std::string(300, 'k') + "\n");
  ASSERT_FALSE(fault) << *fault;
  EXPECT_EQ(NumOfInstrVXI, 3);
  EXPECT_EQ(InstrTable[0].modelCode, 0x39);
  // The name stops at its first blank, so "КИВО_модуль второе слово" is stored as "КИВО_модуль".
  EXPECT_EQ(InstrTable[0].name, "КИВО_модуль");
  EXPECT_EQ(InstrTable[0].resource, "КИВО_модуль");
  EXPECT_EQ(InstrTable[0].mezonin, 2);
  EXPECT_EQ(InstrTable[0].prefixB, "nestdrv");
  EXPECT_NE(InstrTable[0].driverLib, nullptr);
  EXPECT_NE(InstrTable[0].driverbLib, nullptr);
  // "31A5" is read as hex 0x31A5, and masking it to 12 bits leaves 0x1A5.
  EXPECT_EQ(InstrTable[1].modelCode, 0x1A5) << "only the low 12 bits count";
  // The name is cut to 23 characters, while the resource keeps all 40.
  EXPECT_EQ(InstrTable[1].name, std::string(23, 'N'));
  EXPECT_EQ(InstrTable[1].resource, std::string(40, 'N'));
  EXPECT_EQ(InstrTable[1].mezonin, 0);
  EXPECT_EQ(InstrTable[2].modelCode, 0) << "no hexadecimal number";
  EXPECT_EQ(ExtInstrNames[0], "Вольтметр В7-78/1");
  EXPECT_EQ(util::utf8Length(CableNames[0]), 157u) << "read through 200 characters, stored as 157";

  // One selection line per instrument, 22 pixels apart; one version row each.
  for (int n = 1; n <= 3; ++n) {
    const int selm = InstrTable[n - 1].selmPanel;
    int top = 0, left = 0;
    ui::getPanelAttribute(selm, ui::ATTR_TOP, top);
    ui::getPanelAttribute(selm, ui::ATTR_LEFT, left);
    // Selection lines sit 22 pixels apart, so the third record's line is at 66.
    EXPECT_EQ(top, 22 * n);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(ui::findPanel(selm)->parent, SELP);
  }
  std::string shown;
  ui::getCtrlVal(InstrTable[0].selmPanel, uir::SELM_NAME, shown);
  EXPECT_EQ(shown, "КИВО_модуль");
  int rows = 0;
  ui::getNumListItems(INFOP, uir::INFOP_LIST, rows);
  EXPECT_EQ(rows, 3);
  ui::Value v;
  ui::getValueFromIndex(INFOP, uir::INFOP_LIST, 2, v);
  // Each version row's value is the index of its record.
  EXPECT_EQ(v, ui::Value(2));

  // At exit the Driver libraries are freed; the carrier's stay loaded.
  FreeDrivers();
  // FreeDrivers also resets the record count to zero.
  EXPECT_EQ(NumOfInstrVXI, 0);
  EXPECT_EQ(InstrTable[0].driverLib, nullptr);
  EXPECT_NE(InstrTable[0].driverbLib, nullptr);
}

TEST_F(Config, NamesAndCountsAreFoundRegardlessOfCaseBlanksAndLineEnds) {
  // Section and key names are matched regardless of case, blanks around names and values are
  // trimmed, and CRLF line ends are accepted. "A B" still stops at its blank.
  const auto fault = read("[ defines ]\r\n numofinstrvxi = 1 \r\n[ instrvxi1 ]\r\n modelcode = 1a5 \r\nNAME=A B\r\n"
                          "prefix=gen\r\ndriver=no_such_library.dll\r\n");
  ASSERT_FALSE(fault);
  EXPECT_EQ(InstrTable[0].modelCode, 0x1A5);
  EXPECT_EQ(InstrTable[0].name, "A");
  EXPECT_EQ(InstrTable[0].driverLib, nullptr) << "a library that does not load is no fault";
}

TEST_F(Config, FaultsNameTheirSection) {
  const std::pair<std::string, std::string> cases[] = {
      {"count not a number", "[DEFINES]\nNumOfInstrVXI=abc\n"},
      {"count beyond the table", "[DEFINES]\nNumOfInstrVXI=31\n"},
      {"negative count", "[DEFINES]\nNumOfCable=-1\n"},
      {"too many cables", "[DEFINES]\nNumOfCable=51\n"},
  };
  for (const auto& [what, text] : cases) {
    // State is reset and the panels reloaded before each case, so one case's records cannot leak
    // into the next.
    ResetProgramState();
    ASSERT_EQ(LoadPanels(), 0);
    const auto fault = read(text);
    ASSERT_TRUE(fault) << what;
    // Faults found in [DEFINES] report an empty section name.
    EXPECT_EQ(*fault, "") << what;
  }
  ResetProgramState();
  ASSERT_EQ(LoadPanels(), 0);
  EXPECT_FALSE(read("[DEFINES]\nNumOfInstrVXI=\n")) << "an empty count is 0";
  EXPECT_EQ(NumOfInstrVXI, 0);
  EXPECT_FALSE(read("[OTHER]\nx=1\n")) << "no [DEFINES]: an empty table";
}

TEST_F(Config, AFaultStopsAfterWhatCameBeforeIt) {
  // The second record lacks a Driver key, which is the fault.
  const auto fault = read("[DEFINES]\nNumOfInstrVXI=2\n" + instr(1, full()) +
                          instr(2, "ModelCode=1\nName=X\nPrefix=gen\n"));
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, "INSTRVXI2");
  EXPECT_NE(InstrTable[0].driverLib, nullptr) << "the first record was read and its library loaded";
  int rows = 0;
  ui::getNumListItems(INFOP, uir::INFOP_LIST, rows);
  // Only the first record, read before the fault, got a version row.
  EXPECT_EQ(rows, 1);
}

}  // namespace
