// Instrument discovery on simulated stands: what is offered, opened, listed,
// reset and closed.
#include <gtest/gtest.h>

#include "common.h"
#include "pkivo_fixture.h"
#include "sim/stand.h"
#include "ui/model.h"

namespace {

// One module record with a carrier, via its Mezonin, Prefixb and Driverb keys.
const std::string kModuleIni =
    "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=0x39\nName=KIVO\nPrefix=kivodrv\nDriver=kivodrv_32.dll\n"
    "Mezonin=1\nPrefixb=nestdrv\nDriverb=nestdrv_32.dll\n";
// A record for a network instrument of model code 0x123, added as the second record in the tests
// that need one.
const std::string kGenSection =
    "[INSTRVXI2]\nModelCode=0x123\nName=GEN\nPrefix=gen\nDriver=libgen_sim.so\n";

class Discovery : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    sim::resetStand();
  }
  // Reinstalls the default stand so tests outside this suite start from it.
  void TearDown() override {
    PkivoTest::TearDown();
    sim::installStand(sim::defaultStand());
  }
  // Start-up as far as the instruments: panels, vux.ini, discovery.
  void discover(sim::Stand s, const std::string& ini = kModuleIni) {
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(std::move(s));
    writeCp1251("vux.ini", ini);
    ASSERT_EQ(LoadPanels(), 0);
    ASSERT_FALSE(ReadInstrConfig("vux.ini"));
    FindInstruments();
  }
  std::vector<std::string> ring(int record) {
    std::vector<std::string> out;
    int n = 0;
    ui::getNumListItems(InstrTable[record].selmPanel, uir::SELM_SELM, n);
    for (int i = 0; i < n; ++i) {
      std::string l;
      ui::getLabelFromIndex(InstrTable[record].selmPanel, uir::SELM_SELM, i, l);
      out.push_back(l);
    }
    return out;
  }
  std::string versionRow(int record) {
    std::string l;
    ui::getLabelFromIndex(INFOP, uir::INFOP_LIST, record, l);
    return l;
  }
  // A single carrier at VXI0::1::INSTR holding modules at the given positions. The ring labels are
  // the carrier's resource followed by ":" and the position.
  static sim::Stand carrierWith(std::initializer_list<int> positions) {
    sim::Stand s;
    auto& c = s.addCarrier("VXI0::1::INSTR");
    for (int p : positions) c.putModule(p);
    return s;
  }
};

TEST_F(Discovery, TheDefaultStandGivesAnOpenModuleAndTheProgramClosesEverything) {
  sim::installStand(sim::defaultStand());
  writeCp1251("vux.ini", kModuleIni);
  // The callback runs while the program waits for the operator. It checks start-up state and then
  // presses quit, which lets WinMain return.
  op.then([this] {
    EXPECT_EQ(ModulesFound, 1);
    EXPECT_EQ(ring(0), (std::vector<std::string>{"VXI0::1::INSTR:2"}));
    // Module sessions handed out by the default stand are above 400.
    EXPECT_GT(InstrTable[0].session, 400u);
    EXPECT_EQ(InstrTable[0].resource, "VXI0::1::INSTR");
    // The version row is tab-separated: name, driver revision, state.
    EXPECT_EQ(versionRow(0), "KIVO\tkivodrv 1.0\tопределен");
    EXPECT_EQ(ProtFile.isOpen, 1);
    EXPECT_EQ(ProtFile.fileName, (dir / "vux.log").string());
    std::string item;
    ui::getMenuBarAttribute(MNU, LogMenuItem, ui::ATTR_ITEM_NAME, item);
    EXPECT_EQ(item, "Файл протокола: " + (dir / "vux.log").string());
    EXPECT_EQ(sim::stand().calls("kivodrv_reset"), 1u) << "start-up resets the module";
    op.press(MP, uir::MP_QUITBUTTON);
  });
  ASSERT_EQ(WinMain(), 0);
  EXPECT_EQ(sim::stand().openCount(), 0u) << "no VISA session, find list, carrier or module left open";
  EXPECT_EQ(InstrTable[0].driverLib, nullptr) << "the Driver library is freed at exit";
  EXPECT_NE(InstrTable[0].driverbLib, nullptr) << "the carrier's library stays loaded";
  EXPECT_TRUE(exists("vux.log"));
  // The module is closed before its carrier.
  const auto& log = sim::stand().log();
  std::vector<std::string> closes;
  for (const auto& c : log)
    if (c.operation.find("close") != std::string::npos) closes.push_back(c.operation);
  EXPECT_EQ(closes, (std::vector<std::string>{"kivodrv_close", "nestdrv_close"}));
}

TEST_F(Discovery, StandsAndWhatTheyOffer) {
  struct Case {
    const char* what;
    sim::Stand stand;
    std::vector<std::string> ring;
    int modulesFound;
    bool open;
  };
  sim::Stand empty;
  sim::Stand twoCarriers;
  // This carrier offers nothing, so the module is found only on the second carrier, at position 3.
  twoCarriers.addCarrier("VXI0::1::INSTR");  // holds nothing of ours
  twoCarriers.addCarrier("VXI0::2::INSTR").putModule(3);
  sim::Stand foreign = carrierWith({2});
  foreign.resources[0].manfId = 0x123;
  sim::Stand failingFirst = carrierWith({2, 4});
  // Opening the module at position 2 fails once. Both positions are still offered, but only one
  // module is found, and record 0, being on the failed item, has no session.
  failingFirst.failOn("kivodrv_init", 1, VI_ERROR_RSRC_NFOUND);
  sim::Stand otherType = carrierWith({});
  // A module of type 0x12 at position 1, which is not the type this record wants.
  otherType.resources[0].putModule(1, 0x12);
  Case cases[] = {
      {"empty stand", empty, {}, 0, false},
      {"a carrier without the module, then one with it", twoCarriers, {"VXI0::2::INSTR:3"}, 1, true},
      {"modules at positions 2 and 4", carrierWith({2, 4}), {"VXI0::1::INSTR:2", "VXI0::1::INSTR:4"}, 2, true},
      {"the first opening fails", failingFirst, {"VXI0::1::INSTR:2", "VXI0::1::INSTR:4"}, 1, false},
      {"a foreign maker", foreign, {}, 0, false},
      {"a module of another type", otherType, {}, 0, false},
  };
  for (auto& c : cases) {
    ResetProgramState();
    discover(c.stand);
    EXPECT_EQ(ring(0), c.ring) << c.what;
    EXPECT_EQ(ModulesFound, c.modulesFound) << c.what;
    EXPECT_EQ(InstrTable[0].session != 0, c.open) << c.what;
    if (!c.open) {
      EXPECT_EQ(InstrTable[0].session, 0u) << c.what;
    }
    // Only the sessions of what was opened stay: the carrier and the module.
    const bool carrierKept = !c.ring.empty();
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Carrier), carrierKept ? 1u : 0u) << c.what;
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), c.open ? 1u : 0u) << c.what;
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Instrument), 0u) << c.what;
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::FindList), 0u) << c.what;
    CloseInstruments();
    EXPECT_EQ(sim::stand().openCount(), 0u) << c.what << ": a failed module's carrier is closed at exit too";
  }
}

TEST_F(Discovery, NetworkInstrumentsAnswerBeforeTheyAreOffered) {
  struct Case {
    const char* what;
    bool lock;
    bool identity;
    bool offered;
  };
  const Case cases[] = {
      {"answers", true, true, true},
      {"grants no lock", false, true, false},
      {"gives no identity", true, false, false},
  };
  for (const auto& c : cases) {
    ResetProgramState();
    sim::Stand s = carrierWith({2});
    auto& net = s.addResource("TCPIP0::10.0.0.5::INSTR");
    net.modelCode = 0x123;
    // A network instrument is offered only when it grants the lock and gives an identity; failing
    // either leaves record 1 with no ring item and no session.
    net.lockGranted = c.lock;
    if (c.identity) net.identity = "SIM,GEN-1,7,1.0";
    // An earlier VXI resource of another model code must not be what the
    // network instrument is offered with.
    discover(s, std::string(kModuleIni).replace(kModuleIni.find("NumOfInstrVXI=1"), 15, "NumOfInstrVXI=2") +
                    kGenSection);
    EXPECT_EQ(ring(1).size(), c.offered ? 1u : 0u) << c.what;
    EXPECT_EQ(InstrTable[1].session != 0, c.offered) << c.what;
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Instrument), 0u) << c.what << ": closed after the look";
    CloseInstruments();
  }
}

TEST_F(Discovery, ChoosingAnotherRingItemReopensOnlyThatInstrument) {
  sim::Stand s = carrierWith({2, 4});
  s.addResource("TCPIP0::10.0.0.5::INSTR").modelCode = 0x123;
  s.resources.back().identity = "SIM,GEN-1,7,1.0";
  discover(s, std::string(kModuleIni).replace(kModuleIni.find("NumOfInstrVXI=1"), 15, "NumOfInstrVXI=2") +
                  kGenSection);
  const auto before = InstrTable[0].session;
  const auto genSession = InstrTable[1].session;
  ui::displayPanel(SELP);
  sim::stand().clearLog();
  // Item 1 is the module at position 4. Only record 0 is closed and reopened, and the generator's
  // session is kept.
  ASSERT_TRUE(op.choose(InstrTable[0].selmPanel, uir::SELM_SELM, 1));
  EXPECT_NE(InstrTable[0].session, before);
  EXPECT_NE(InstrTable[0].session, 0u);
  EXPECT_EQ(InstrTable[1].session, genSession);
  std::vector<std::string> ops;
  for (const auto& c : sim::stand().log()) ops.push_back(c.operation);
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0], "kivodrv_close") << "the old session is closed first";
  EXPECT_EQ(ops[1], "kivodrv_init");
  EXPECT_EQ(ops[2], "kivodrv_connect");
  for (const auto& c : sim::stand().log())
    if (c.operation.rfind("gen_", 0) == 0) {
      // The only call the generator receives is the revision query, made when the version list is
      // refreshed.
      EXPECT_EQ(c.operation, "gen_revision_query") << "the version list only";
    }
  // The connect call names position 4, the newly chosen item.
  EXPECT_EQ(sim::stand().log("kivodrv_connect")[0].args.find("4") != std::string::npos, true);
  CloseInstruments();
  EXPECT_EQ(sim::stand().openCount(), 0u);
}

TEST_F(Discovery, ResetsSkipASessionOf400AndResetOneOf401) {
  for (ViSession base : {400u, 401u}) {
    ResetProgramState();
    sim::Stand s = carrierWith({2});
    s.moduleSessionBase = base;
    discover(s);
    ASSERT_EQ(InstrTable[0].session, base);
    sim::stand().clearLog();
    ResetInstruments();
    // A session of 400 is skipped by the reset and one of 401 is reset, so the counts are 0 and 1.
    EXPECT_EQ(sim::stand().calls("kivodrv_reset"), base == 401u ? 1u : 0u) << base;
    CloseInstruments();
  }
}

TEST_F(Discovery, AnInstrumentWithoutARevisionQueryStillShowsItsState) {
  sim::Stand s;
  s.addResource("TCPIP0::10.0.0.5::INSTR").modelCode = 0x123;
  s.resources.back().identity = "SIM";
  discover(s, "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=0x123\nName=GEN\nPrefix=gen\n"
              "Driver=libgen_norev_sim.so\n");
  EXPECT_NE(InstrTable[0].session, 0u);
  // The driver has no revision query, so the revision column shows its not-found text while the
  // state column still shows the instrument as found.
  EXPECT_EQ(versionRow(0), "GEN\tне найден\tопределен");
  CloseInstruments();
}

}  // namespace
