// The module's checks run from the tree on the simulated module: wiring
// questions, driver reports, verdicts, repetition and stops.
#include <gtest/gtest.h>

#include "common.h"
#include "pkivo_fixture.h"
#include "sim/stand.h"
#include "ui/model.h"
#include "util/clock.h"

namespace {

// The module configuration: one VXI instrument with a mezzanine, each with its own prefix and
// driver. startUp writes it as cp1251 vux.ini before ReadInstrConfig reads it.
const std::string kModuleIni =
    "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=0x39\nName=KIVO\nPrefix=kivodrv\nDriver=kivodrv_32.dll\n"
    "Mezonin=1\nPrefixb=nestdrv\nDriverb=nestdrv_32.dll\n";

// Item indices into the MP_TEST tree, as tick and image pass them. kGroup is the parent: its
// checks run only when it is ticked too, as the unticked-group test shows.
enum Item { kGroup = 0, kSelfTest, kOkOffGroup, kOkOff1, kOkOff2, kOkOff3, kRam };

// As a person would: "Да" to a wiring question plugs the cables it asks for.
void plugOnYes(const ui::PopupRequest& r, const ui::PopupReply& reply) {
  // Only a Generic popup answered with result 1 plugs cables. A No, or any other popup, leaves the
  // stand's wiring as it was, so a No test never finds its cables plugged.
  if (r.type != ui::PopupRequest::Type::Generic || reply.result != 1) return;
  // Each question text maps to one sim::plugWiring index. A text holding several of these
  // substrings plugs each match, in this order.
  if (r.text.find("Отключите все кабели") != std::string::npos) sim::plugWiring(0);
  if (r.text.find("вход \"КН1\" и выход \"1\"") != std::string::npos) sim::plugWiring(1);
  if (r.text.find("вход \"СВ\"") != std::string::npos) sim::plugWiring(2);
  if (r.text.find("вход \"ИФ ВХ1\"") != std::string::npos) sim::plugWiring(3);
}

class ModuleChecks : public PkivoTest {
 protected:
  // The fake clock is set after the base fixture, so every log stamp reads kStamp. plugOnYes then
  // sees every answer the scripted operator gives.
  void SetUp() override {
    PkivoTest::SetUp();
    util::setClock(&clock);
    op.onAnswer(plugOnYes);
  }
  // The clock is detached before the base teardown. The default stand is reinstalled last, so a
  // test's session base or scripted failures cannot reach the next test.
  void TearDown() override {
    util::setClock(nullptr);
    PkivoTest::TearDown();
    sim::installStand(sim::defaultStand());
  }
  // Start-up as far as the tree, on a stand whose module session is `session`.
  void startUp(ViSession session = 0) {
    sim::Stand s = sim::defaultStand();
    // A session of 0 keeps the default stand's module session base. Any other value replaces it,
    // as the 399/400 test needs.
    if (session) s.moduleSessionBase = session;
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(s);
    writeCp1251("vux.ini", kModuleIni);
    // An ASSERT in this void helper returns only from startUp. The calling test goes on running
    // after a fatal failure here.
    ASSERT_EQ(LoadPanels(), 0);
    ASSERT_FALSE(ReadInstrConfig("vux.ini"));
    FindInstruments();
    BuildTestTree();
    ui::displayPanel(MP);
    prot_file(0, 0, nullptr, 0);
    // The log is cleared after start-up, so logLines()[0] is the first check's header line.
    sim::stand().clearLog();
  }
  void tick(std::initializer_list<int> items) {
    // Items are only ever marked, never unmarked, so each tick adds to the ones before it.
    for (int i : items) ui::setTreeItemAttribute(MP, uir::MP_TEST, i, ui::ATTR_MARK_STATE, 1);
  }
  // In the repeating tests, start is pressed a second time from an op.when callback; that press is
  // what asks "Прервать проверку?".
  bool start() { return op.press(MP, uir::MP_STARTSTOP); }
  // Verdict lines only ("*** "name" - ..." or "прерван").
  std::vector<std::string> verdicts() {
    std::vector<std::string> out;
    for (const auto& l : logLines())
      if (l.rfind("*** \"", 0) == 0) out.push_back(l.substr(0, l.find("  12-16-2026")));
    return out;
  }
  int image(int item) {
    // v starts at 0, so a failed read looks the same as the image of a passing item.
    int v = 0;
    ui::getTreeItemAttribute(MP, uir::MP_TEST, item, ui::ATTR_IMAGE_INDEX, v);
    return v;
  }
  util::FakeClock clock{2026, 12, 16, 9, 30, 0};
};

const std::string kStamp = "12-16-2026 09:30:00";

TEST_F(ModuleChecks, TheSelfTestOfTheGroupWritesTheExampleLines) {
  startUp();
  tick({kGroup, kSelfTest});
  op.expectYes("Отключите все кабели от мезонина КИВО");
  ASSERT_TRUE(start());
  // Eleven lines in all. The driver's report is taken from the log itself, so only its place and
  // its non-emptiness are checked.
  const std::vector<std::string> expected = {
      "*** Самоконтроль ********************  " + kStamp + "  ***",
      "",
      logLines()[2],  // the driver's report
      "",
      "*** \"Самоконтроль\" - НОРМА ********************  " + kStamp + "  ***",
      "",
      "",
      "",
      "*** \"Проверка КИВО\" - НОРМА ********************  " + kStamp + "  ***",
      "",
      "",
  };
  EXPECT_EQ(logLines(), expected);
  EXPECT_FALSE(logLines()[2].empty());
  EXPECT_EQ(sim::stand().calls("kivodrv_self_test"), 1u);
  // The protocol file holds the same lines, cp1251 with CR LF.
  std::string file;
  // The protocol file is compared byte for byte: each expected line is converted to cp1251 and
  // ended with CR LF.
  for (const auto& l : expected) file += util::utf8ToCp1251(l) + "\r\n";
  EXPECT_EQ(bytes("vux.log"), file);
  EXPECT_EQ(image(kGroup), 0);
  EXPECT_EQ(image(kSelfTest), 0);
  // The OkOff group was not ticked, so its image stays -1 while the checks that ran show 0.
  EXPECT_EQ(image(kOkOffGroup), -1);
  std::string label;
  int colour = 0;
  ui::getCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_TEXT, label);
  ui::getCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_COLOR, colour);
  EXPECT_EQ(label, "СТАРТ");
  EXPECT_EQ(colour, 0x000080);
}

TEST_F(ModuleChecks, ACheckUnderAnUntickedGroupNeverReachesTheDriver) {
  startUp();
  tick({kSelfTest, kOkOff1});
  // Without kGroup ticked, the ticked children count as no selection. The stand log stays empty
  // because no driver call is made.
  op.expectMessage("Отсутствуют выбранные тесты.");
  ASSERT_TRUE(start());
  EXPECT_TRUE(sim::stand().log().empty());
}

TEST_F(ModuleChecks, OneFailingCheckFailsItsGroupsAndNotItsSisters) {
  startUp();
  // off2 fails on every call. Its failure reaches its group and the module verdict, while off1 and
  // off3 stay НОРМА with image 0.
  sim::stand().failAlways("kivodrv_testOK_off2", DRV_ERROR_OK_OFF2_FAILED);
  tick({kGroup, kOkOffGroup, kOkOff1, kOkOff2, kOkOff3});
  // Each wiring question is answered Yes, so plugOnYes plugs wirings 1, 2 and 3 before the checks
  // that need them.
  op.expectYes("КН1");
  op.expectYes("СВ");
  op.expectYes("ИФ ВХ1");
  ASSERT_TRUE(start());
  EXPECT_EQ(verdicts(), (std::vector<std::string>{
                            "*** \"Тест \"ОК отключен  1\"\" - НОРМА ********************",
                            "*** \"Тест \"ОК отключен  2\"\" - НЕ НОРМА *****************",
                            "*** \"Тест \"ОК отключен  3\"\" - НОРМА ********************",
                            "*** \"Тесты \"ОК отключен\"\" - НЕ НОРМА *****************",
                            "*** \"Проверка КИВО\" - НЕ НОРМА *****************",
                        }));
  EXPECT_EQ(image(kOkOff2), 1);
  EXPECT_EQ(image(kOkOff3), 0);
}

TEST_F(ModuleChecks, NoToAWiringQuestionEndsTheRunWithoutTheDriver) {
  startUp();
  tick({kGroup, kOkOffGroup, kOkOff1, kOkOff2, kOkOff3});
  op.expectYes("КН1");
  // The No to the СВ question stops the run before off2's driver call. off2, its group and the
  // module are logged as "прерван", and off3 never gets a verdict.
  op.expectNo("СВ");
  ASSERT_TRUE(start());
  EXPECT_EQ(sim::stand().calls("kivodrv_testOK_off2"), 0u);
  EXPECT_EQ(sim::stand().calls("kivodrv_testOK_off3"), 0u);
  EXPECT_EQ(verdicts(), (std::vector<std::string>{
                            "*** \"Тест \"ОК отключен  1\"\" - НОРМА ********************",
                            "*** \"Тест \"ОК отключен  2\"\" прерван ********************",
                            "*** \"Тесты \"ОК отключен\"\" прерван ********************",
                            "*** \"Проверка КИВО\" прерван ********************",
                        }));
}

TEST_F(ModuleChecks, ARepeatingCheckStopsWhenTheOperatorSaysYesToTheStop) {
  startUp();
  // MP_CIKL set to 1 makes the ticked check repeat until the operator stops it.
  ui::setCtrlVal(MP, uir::MP_CIKL, 1);
  tick({kGroup, kSelfTest});
  op.expectYes("Отключите все кабели");
  op.when([] { return sim::stand().calls("kivodrv_self_test") >= 3; }, [this] { EXPECT_TRUE(start()); });
  op.expectYes("Прервать проверку?");
  ASSERT_TRUE(start());
  EXPECT_GE(sim::stand().calls("kivodrv_self_test"), 3u);
  EXPECT_EQ(verdicts(), (std::vector<std::string>{"*** \"Самоконтроль\" прерван ********************",
                                                  "*** \"Проверка КИВО\" прерван ********************"}));
  // Each pass logged its own report line.
  EXPECT_EQ(logLines().size(), 2 + sim::stand().calls("kivodrv_self_test") + 8);
}

TEST_F(ModuleChecks, EachPassLogsItsOwnReportNeverAnEarlierOne) {
  startUp();
  ui::setCtrlVal(MP, uir::MP_CIKL, 1);
  tick({kGroup, kSelfTest});
  op.expectYes("Отключите все кабели");
  // The second pass fails with a report of its own.
  sim::stand().failOn("kivodrv_self_test", 2, DRV_ERROR_SELF_TEST_FAILED);
  op.when([] { return sim::stand().calls("kivodrv_self_test") >= 2; }, [this] { EXPECT_TRUE(start()); });
  op.expectYes("Прервать проверку?");
  ASSERT_TRUE(start());
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Самоконтроль: норма");
  EXPECT_EQ(lines[3], "Самоконтроль модуля обнаружил неисправность") << "not the first pass's report again";
  EXPECT_EQ(verdicts()[0], "*** \"Самоконтроль\" - НЕ НОРМА *****************");
}

TEST_F(ModuleChecks, ResetIsIgnoredWhileARunIsActive) {
  startUp();
  ui::setCtrlVal(MP, uir::MP_CIKL, 1);
  // FARAM is set to 5 before the run. A Reset pressed mid-run must leave it at 5 and make no
  // kivodrv_reset call.
  ui::setCtrlVal(MP, uir::MP_FARAM, 5);
  tick({kGroup, kSelfTest});
  op.expectYes("Отключите все кабели");
  op.when([] { return sim::stand().calls("kivodrv_self_test") >= 2; }, [this] {
    EXPECT_TRUE(op.press(MP, uir::MP_RESET));
    int faram = 0;
    ui::getCtrlVal(MP, uir::MP_FARAM, faram);
    EXPECT_EQ(faram, 5) << "the run's settings stay";
    EXPECT_TRUE(start());
  });
  op.expectYes("Прервать проверку?");
  ASSERT_TRUE(start());
  EXPECT_EQ(sim::stand().calls("kivodrv_reset"), 0u);
}

TEST_F(ModuleChecks, QuittingDuringALoopingCheckEndsTheProgramInOrder) {
  // There is no startUp here; WinMain does the whole start-up itself. The quit pressed during the
  // loop must still save vux.cfg, close every instrument and log the interrupted self-test.
  sim::installStand(sim::defaultStand());
  writeCp1251("vux.ini", kModuleIni);
  op.then([this] {
    ui::setCtrlVal(MP, uir::MP_CIKL, 1);
    tick({kGroup, kSelfTest});
    EXPECT_TRUE(start());
  });
  op.expectYes("Отключите все кабели");
  op.when([] { return sim::stand().calls("kivodrv_self_test") >= 2; },
          [this] { EXPECT_TRUE(op.press(MP, uir::MP_QUITBUTTON)); });
  EXPECT_EQ(WinMain(), 0);
  EXPECT_TRUE(exists("vux.cfg"));
  EXPECT_EQ(sim::stand().openCount(), 0u);
  EXPECT_NE(bytes("vux.log").find(util::utf8ToCp1251("\"Самоконтроль\" прерван")), std::string::npos);
}

TEST_F(ModuleChecks, BelowSession400AFailingSelfTestIsIgnoredAt400ItCounts) {
  for (ViSession session : {399u, 400u}) {
    // ResetProgramState and CloseInstruments bracket each pass, so the run at 400 starts as fresh
    // as the one at 399. cfgResetState is 1, yet neither session is reset.
    ResetProgramState();
    startUp(session);
    ASSERT_EQ(InstrTable[0].session, session);
    sim::stand().failAlways("kivodrv_self_test", DRV_ERROR_SELF_TEST_FAILED);
    cfgResetState = 1;
    tick({kGroup, kSelfTest});
    op.expectYes("Отключите все кабели");
    ASSERT_TRUE(start());
    EXPECT_EQ(verdicts()[0], session == 400u ? "*** \"Самоконтроль\" - НЕ НОРМА *****************"
                                             : "*** \"Самоконтроль\" - НОРМА ********************")
        << session;
    EXPECT_EQ(sim::stand().calls("kivodrv_reset"), 0u) << "a session of 400 or less is never reset";
    CloseInstruments();
  }
}

TEST_F(ModuleChecks, TheMemoryCheckSkipsTransfersAtSession400) {
  // At session 400 the memory check makes no write or read transfers and still reports НОРМА.
  startUp(400);
  tick({kGroup, kRam});
  ASSERT_TRUE(start());
  EXPECT_EQ(sim::stand().calls("kivodrv_writeCode"), 0u);
  EXPECT_EQ(sim::stand().calls("kivodrv_readCode"), 0u);
  EXPECT_EQ(verdicts()[0], "*** \"Тесты \"Проверка ОЗУ\"\" - НОРМА ********************");
}

TEST_F(ModuleChecks, APassingMemoryCheckAddsNoLineBetweenHeaderAndVerdict) {
  startUp();
  // With the default session and FARAM 2, the check does transfer. Its passing log is just the
  // header, two blank lines and the verdict.
  ui::setCtrlVal(MP, uir::MP_FARAM, 2);
  tick({kGroup, kRam});
  ASSERT_TRUE(start());
  EXPECT_GT(sim::stand().calls("kivodrv_writeCode"), 0u);
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("*** Тесты \"Проверка ОЗУ\" ****", 0), 0u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].rfind("*** \"Тесты \"Проверка ОЗУ\"\" - НОРМА", 0), 0u);
}

}  // namespace
