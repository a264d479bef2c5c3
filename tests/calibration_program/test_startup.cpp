// Start-up, the options panel and its state file, and shutdown.
#include <gtest/gtest.h>

#include "pkivo_fixture.h"
#include "ui/model.h"

namespace {

using Startup = PkivoTest;

// Expected as the main panel's title, as the MP_NAME_2 text, and as the title of the configuration
// error message.
const std::string kTitle = "Панель калибровки модуля КИВО";

// With zero VXI instruments in vux.ini the program runs in demo mode. The transcript shows MP
// first, then one MSGP install/remove pair before the demo message and one more at shutdown.
// Shutdown writes vux.cfg but no vux.log, and LogMenuItem stays -1.
TEST_F(Startup, WithoutAModuleTheProgramStartsInDemoModeAndShutsDownInOrder) {
  writeCp1251("vux.ini", "[DEFINES]\nNumOfInstrVXI=0\n");
  expectDemoStartup();
  op.then([this] {
    std::string title, name, version;
    ui::getPanelAttribute(MP, ui::ATTR_TITLE, title);
    ui::getCtrlVal(MP, uir::MP_NAME_2, name);
    ui::getCtrlVal(INFOP, uir::INFOP_PRG, version);
    EXPECT_EQ(title, kTitle);
    EXPECT_EQ(name, kTitle);
    EXPECT_EQ(version, "1.0.4");
    EXPECT_TRUE(ui::panelShown(MP));
    ASSERT_NE(WorkBlock, nullptr);
    EXPECT_EQ(WorkBlock->gnptZero[0], 0.0);
    EXPECT_EQ(WorkBlock->desValue[1][3], 0.0);
    EXPECT_TRUE(op.press(MP, uir::MP_QUITBUTTON));
  });
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(op.transcript(),
            (std::vector<std::string>{"show MP", "install MSGP", "remove MSGP",
                                      "message «Сообщение оператору» Модуль КИВО не найден, панель запускается в "
                                      "демо режиме",
                                      "install MSGP", "remove MSGP"}));
  EXPECT_TRUE(exists("vux.cfg"));
  EXPECT_FALSE(exists("vux.log")) << "demo mode opens no protocol file";
  EXPECT_EQ(LogMenuItem, -1);
}

// Both hooks fire while MSGP is the active popup. The first runs while ResourceManager is still 0
// and records that; the second records the reset message shown at shutdown.
TEST_F(Startup, EachWaitMessageIsPaintedBeforeTheWorkItAnnounces) {
  writeCp1251("vux.ini", "[DEFINES]\nNumOfInstrVXI=0\n");
  expectDemoStartup();
  // Events are processed while the message is up, and for the first one
  // before discovery opened the resource manager.
  std::vector<std::string> painted;
  for (int k = 0; k < 2; ++k)
    op.when([] { return ui::activePopup() == MSGP; },
            [&painted] {
              std::string line;
              ui::getCtrlVal(MSGP, uir::MSGP_MSG1, line);
              painted.push_back(line + (ResourceManager == 0 ? " (nothing opened)" : ""));
            });
  quitWhenStarted();
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(painted, (std::vector<std::string>{"Подождите, идет инициализация инструментов... (nothing opened)",
                                               "Подождите, идет сброс инструментов..."}));
}

// Each case starts from a cleared state and a removed vux.ini. The section name is empty for
// faults of the whole file and names the first bad section otherwise, as INSTRVXI2 in "no Driver",
// where INSTRVXI1 is sound. The run must return -1 with the message as its only transcript entry
// and write no vux.cfg.
TEST_F(Startup, AFaultyConfigurationShowsOnlyItsMessageAndEndsWithMinusOne) {
  const std::string lib = "Driver=libkivodrv_math.so\n";
  const std::string ok = "ModelCode=0x39\nName=KIVO\nPrefix=kivodrv\n" + lib;
  const struct {
    const char* what;
    std::optional<std::string> ini;  // nullopt: no file
    const char* section;
  } cases[] = {
      {"no file", std::nullopt, ""},
      {"a count that is not an integer", "[DEFINES]\nNumOfInstrVXI=abc\n", ""},
      {"no ModelCode", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nName=K\nPrefix=k\n" + lib, "INSTRVXI1"},
      {"no Name", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=1\nPrefix=k\n" + lib, "INSTRVXI1"},
      {"no Prefix", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=1\nName=K\n" + lib, "INSTRVXI1"},
      {"no Driver", "[DEFINES]\nNumOfInstrVXI=2\n[INSTRVXI1]\n" + ok + "[INSTRVXI2]\nModelCode=1\nName=K\nPrefix=k\n",
       "INSTRVXI2"},
      {"Mezonin without Prefixb", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\n" + ok + "Mezonin=1\nDriverb=x.dll\n",
       "INSTRVXI1"},
      {"Mezonin without Driverb", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\n" + ok + "Mezonin=1\nPrefixb=nestdrv\n",
       "INSTRVXI1"},
      {"Mezonin that is no number", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\n" + ok +
                                        "Mezonin=two\nPrefixb=nestdrv\nDriverb=x.dll\n",
       "INSTRVXI1"},
      {"outside instrument without Name", "[DEFINES]\nNumOfInstrEXT=1\n[INSTR1]\nType=1\n", "INSTR1"},
      {"cable without Name", "[DEFINES]\nNumOfCable=2\n[CABLE1]\nName=a\n[CABLE2]\n", "CABLE2"},
  };
  for (const auto& c : cases) {
    ResetProgramState();
    op.clearTranscript();
    std::filesystem::remove(dir / "vux.ini");
    if (c.ini) writeCp1251("vux.ini", *c.ini);
    op.expectMessage(std::string("Ошибка файла конфигурации ") + c.section, kTitle);
    EXPECT_EQ(WinMain(), -1) << c.what;
    ASSERT_EQ(op.transcript().size(), 1u) << c.what << ": the main window is never shown";
    EXPECT_EQ(op.transcript()[0], "message «" + kTitle + "» Ошибка файла конфигурации " + c.section) << c.what;
    EXPECT_FALSE(exists("vux.cfg")) << c.what;
  }
}

// The first run starts from the defaults. It finds the options panel modal and the ERROSC box
// refusing edits, ticks TYPLOG and OUTLOG, types V as 0 and applies. The second run gets TYPLOG
// back but not OUTLOG, and V as 1: the typed 0 was raised into range.
TEST_F(Startup, OptionsComeBackFromVuxCfgButStopAtFirstErrorNeverDoes) {
  writeCp1251("vux.ini", "[DEFINES]\n");
  // First run: the defaults, then tick two boxes and apply.
  expectDemoStartup();
  op.then([this] {
    int reset = 0, v = 0;
    ui::getCtrlVal(CFGP, uir::CFGP_RESET_STATE, reset);
    ui::getCtrlVal(CFGP, uir::CFGP_V, v);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(v, 10240);
    EXPECT_EQ(cfgResetState, 1);
    EXPECT_EQ(cfgTypLog, 0);
    EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_CFG));
    EXPECT_EQ(ui::activePopup(), CFGP);
    EXPECT_FALSE(op.press(MP, uir::MP_QUITBUTTON)) << "the options panel is modal";
    EXPECT_FALSE(op.edit(CFGP, uir::CFGP_ERROSC, 1)) << "a hidden box";
    EXPECT_TRUE(op.edit(CFGP, uir::CFGP_TYPLOG, 1));
    EXPECT_TRUE(op.edit(CFGP, uir::CFGP_OUTLOG, 1));
    EXPECT_TRUE(op.edit(CFGP, uir::CFGP_V, 0));
    EXPECT_TRUE(op.press(CFGP, uir::CFGP_COMMANDBUTTON_2));
    EXPECT_EQ(ui::activePopup(), 0);
    EXPECT_EQ(cfgTypLog, 1);
    EXPECT_EQ(cfgOutLog, 1);
    op.press(MP, uir::MP_QUITBUTTON);
  });
  ASSERT_EQ(WinMain(), 0);

  // Second run: the boxes come back, all but "stop at the first error".
  ResetProgramState();
  expectDemoStartup();
  op.then([this] {
    int typlog = 0, outlog = 1, v = 0;
    ui::getCtrlVal(CFGP, uir::CFGP_TYPLOG, typlog);
    ui::getCtrlVal(CFGP, uir::CFGP_OUTLOG, outlog);
    ui::getCtrlVal(CFGP, uir::CFGP_V, v);
    EXPECT_EQ(typlog, 1);
    EXPECT_EQ(cfgTypLog, 1);
    EXPECT_EQ(outlog, 0);
    EXPECT_EQ(cfgOutLog, 0);
    EXPECT_EQ(v, 1) << "a typed block size is kept in its range";
    op.press(MP, uir::MP_QUITBUTTON);
  });
  ASSERT_EQ(WinMain(), 0);
}

// Each entry is judged alone. A bad V (above range, negative, 0 or "10k") falls back to 10240
// while the other options keep their file values. RESET_STATE=7 gives the default 1 and keeps V at
// 2048. A file with no [CFGP] section leaves every default. ERROSC and ENABLEOSC are set together
// in the good entries, so both are checked against errosc.
TEST_F(Startup, EachOptionOfVuxCfgIsRecalledOnItsOwn) {
  // The good entries of every file: boxes off their defaults, block size 2048.
  const std::string good = "[CFGP]\nERROSC=1\nENABLEOSC=1\nTYPLOG=1\n";
  const struct {
    const char* what;
    std::string file;
    int typlog, errosc, reset, v;  // what start-up leaves on the panel
  } cases[] = {
      {"block size above its range", good + "RESET_STATE=0\nV=60000\n", 1, 1, 0, 10240},
      {"negative block size", good + "RESET_STATE=0\nV=-5\n", 1, 1, 0, 10240},
      {"block size 0", good + "RESET_STATE=0\nV=0\n", 1, 1, 0, 10240},
      {"block size not a number", good + "RESET_STATE=0\nV=10k\n", 1, 1, 0, 10240},
      {"a box that is neither on nor off", good + "RESET_STATE=7\nV=2048\n", 1, 1, 1, 2048},
      {"not in ini form at all", "TYPLOG=1\nRESET_STATE=0\nV=2048\n", 0, 0, 1, 10240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    writeCp1251("vux.ini", "[DEFINES]\n");
    writeCp1251("vux.cfg", c.file);
    expectDemoStartup();
    op.then([this, &c] {
      int typlog = -1, errosc = -1, reset = -1, v = -1;
      ui::getCtrlVal(CFGP, uir::CFGP_TYPLOG, typlog);
      ui::getCtrlVal(CFGP, uir::CFGP_ERROSC, errosc);
      ui::getCtrlVal(CFGP, uir::CFGP_RESET_STATE, reset);
      ui::getCtrlVal(CFGP, uir::CFGP_V, v);
      EXPECT_EQ(typlog, c.typlog);
      EXPECT_EQ(errosc, c.errosc);
      EXPECT_EQ(reset, c.reset);
      EXPECT_EQ(v, c.v);
      EXPECT_EQ(cfgTypLog, c.typlog);
      EXPECT_EQ(cfgErrOsc, c.errosc);
      EXPECT_EQ(cfgEnableOsc, c.errosc);
      EXPECT_EQ(cfgResetState, c.reset);
      op.press(MP, uir::MP_QUITBUTTON);
    });
    ASSERT_EQ(WinMain(), 0);
    // Shutdown writes the state the program ran with.
    const std::string written = bytes("vux.cfg");
    // The options are written back with CRLF line ends, holding the values start-up settled on
    // rather than the raw file text.
    EXPECT_NE(written.find("TYPLOG=" + std::to_string(c.typlog) + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("RESET_STATE=" + std::to_string(c.reset) + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("V=" + std::to_string(c.v) + "\r\n"), std::string::npos) << written;
  }
}

// With a folder in place of vux.cfg, shutdown shows the message last and still returns 0, and the
// folder is left as it was.
TEST_F(Startup, AnOptionsFileThatCannotBeWrittenIsToldAtShutdownAndTheProgramEndsWithZero) {
  writeCp1251("vux.ini", "[DEFINES]\n");
  std::filesystem::create_directory(dir / "vux.cfg");
  const std::string told = "Не удалось сохранить параметры в файл vux.cfg: на месте файла находится папка";
  expectDemoStartup();
  quitWhenStarted();
  op.expectMessage(told, "Сообщение оператору");
  EXPECT_EQ(WinMain(), 0);
  ASSERT_FALSE(op.transcript().empty());
  EXPECT_EQ(op.transcript().back(), "message «Сообщение оператору» " + told);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "vux.cfg"));
}

// The help menu item opens INFOP and its button hides it again. The selection window closes by its
// close box. The main window's close box ends WinMain with 0 and StopFlag set to 1.
TEST_F(Startup, TheVersionAndSelectionWindowsOpenFromTheMenuAndClose) {
  writeCp1251("vux.ini", "[DEFINES]\n");
  expectDemoStartup();
  op.then([this] {
    EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_HELP_MENU_2));
    EXPECT_TRUE(ui::panelShown(INFOP));
    EXPECT_TRUE(op.press(INFOP, uir::INFOP_COMMANDBUTTON));
    EXPECT_FALSE(ui::panelShown(INFOP));
    EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_INSTR_SELECT));
    EXPECT_TRUE(ui::panelShown(SELP));
    EXPECT_TRUE(op.closePanel(SELP));
    EXPECT_FALSE(ui::panelShown(SELP));
    // The main window's close box ends the program as "Выход" does.
    EXPECT_TRUE(op.closePanel(MP));
  });
  EXPECT_EQ(WinMain(), 0);
  EXPECT_EQ(StopFlag, 1);
}

}  // namespace
