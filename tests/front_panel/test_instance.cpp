// The instance's life through the four exports, on simulated stands:
// what kivo_init makes of what the stand answers, the first display, the
// calls a host makes while the panel runs, the close and the teardown.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/progress.h"
#include "drivers/drv_status.h"
#include "gp/panel_config.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "kivo_internal.h"
#include "kivo_util.h"
#include "panel_fixture.h"
#include "strangers_files.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace fs = std::filesystem;

namespace {

// A warning a driver call may answer in place of success.
constexpr ViStatus kWarning = VI_INSTR_WARNING_OFFSET + 0x01;

// The host holds an instance as the integer value of its Globals pointer, and kivo_close takes the
// address of that integer.
intptr_t handleOf(Globals* g) { return reinterpret_cast<intptr_t>(g); }

// Reads the whole file as bytes, so a check can confirm that the teardown left a file outside the
// temporary directory unchanged.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- kivo_init ----

struct Popup {
  std::string title, text;
  // The defaulted comparison lets a vector of shown popups be checked against the expected one
  // with a single EXPECT_EQ.
  bool operator==(const Popup&) const = default;
};

// Records the title and text of every popup the operator simulation answers, so a case can check
// both how many popups there were and what they said.
class Init : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    op.onAnswer([this](const ui::PopupRequest& r, const ui::PopupReply&) { popups.push_back({r.title, r.text}); });
  }
  std::vector<Popup> popups;
};

// Each case builds its own stand, calls kivo_init for position 2 and checks the result, the
// handle, the popup, how many self-tests and module closes kivo_init made, and that no session
// stays open.
TEST_F(Init, WhatTheStandAnswersDecidesResultHandleAndMessage) {
  // kNullHandle passes nullptr for the handle pointer; kNoMemory makes the next Globals allocation
  // fail.
  enum Call { kNormal, kNullHandle, kNoMemory };
  struct Case {
    const char* what;
    sim::Stand stand;
    Call call;
    ViStatus result;
    bool instance;
    std::string popup;  // the one popup, titled "КИВО"; empty: none
    unsigned selfTests;
    unsigned moduleCloses;  // kivodrv_close calls by kivo_init itself
  };
  // Builds a carrier with modules at the given positions (position 2 by default) on which the
  // named driver operation answers the given status.
  const auto failing = [this](const char* operation, ViStatus status, std::initializer_list<int> positions = {2}) {
    sim::Stand s = carrierWith(positions);
    s.failOn(operation, 1, status);
    return s;
  };
  // A carrier with no default modules that gets a module of another type put at position 2;
  // kivo_init must answer success and create no instance for it.
  sim::Stand otherType = carrierWith({});
  otherType.resources[0].putModule(2, 0x12);
  // Connect warns and the self-test fails with a report that contains "%s"; the expected popup
  // shows that text as it stands, after "Ошибка инициализации".
  sim::Stand selfTestFails = failing("kivodrv_connect", kWarning);
  selfTestFails.resources[0].position(2).module.selfTestStatus = DRV_ERROR_SELF_TEST_FAILED;
  selfTestFails.resources[0].position(2).module.selfTestReport = "Канал 1: 100% %s";
  // A null handle pointer gives -1. A failure before the module driver opens passes the driver's
  // status through and closes nothing. A failed connect closes the module once. A connect warning
  // runs one self-test, keeps the instance and still answers VI_SUCCESS, with a popup. Running out
  // of memory gives 4, a popup and one close.
  Case cases[] = {
      {"a null handle pointer", carrierWith({2}), kNullHandle, -1, false, "", 0, 0},
      {"the presence query fails", failing("nestdrv_m_type_q", VI_ERROR_TMO), kNormal, VI_ERROR_TMO, false, "", 0, 0},
      {"an empty position", carrierWith({3}), kNormal, VI_SUCCESS, false, "", 0, 0},
      {"an empty position, the query warns", failing("nestdrv_m_type_q", kWarning, {3}), kNormal, kWarning, false, "",
       0, 0},
      {"a module of another type", otherType, kNormal, VI_SUCCESS, false, "", 0, 0},
      {"the resource-name query fails", failing("viGetAttribute", VI_ERROR_NSUP_ATTR), kNormal, VI_ERROR_NSUP_ATTR,
       false, "", 0, 0},
      {"the module driver cannot open", failing("kivodrv_init", VI_ERROR_RSRC_NFOUND), kNormal,
       VI_ERROR_RSRC_NFOUND, false, "", 0, 0},
      {"the module driver cannot connect", failing("kivodrv_connect", DRV_ERROR_NO_MODULE), kNormal,
       DRV_ERROR_NO_MODULE, false, "", 0, 1},
      {"connect warns, the self-test passes", failing("kivodrv_connect", kWarning), kNormal, VI_SUCCESS, true,
       "Неопознанная ошибка инициализации", 1, 0},
      {"connect warns, the self-test fails", selfTestFails, kNormal, VI_SUCCESS, true,
       "Ошибка инициализации Канал 1: 100% %s", 1, 0},
      {"memory runs out", carrierWith({2}), kNoMemory, 4, false, "Не возможно занять память", 0, 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ViSession carrier = installWithCarrier(c.stand);
    // The count is taken after the carrier is installed, so only the sessions kivo_init opens or
    // leaves behind are compared at the end.
    const std::size_t open = sim::stand().openCount();
    popups.clear();
    if (!c.popup.empty()) op.expectMessage(c.popup, "КИВО");
    if (c.call == kNoMemory) FailNextNewGlobals();
    // The handle starts as the host's panel number. On success it is overwritten with the
    // instance, which keeps 7 as hostPanel. On failure with a valid pointer it must come back as
    // 0.
    intptr_t h = 7;  // the host's panel
    const int32_t result = kivo_init(carrier, 2, 0, 0, c.call == kNullHandle ? nullptr : &h);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(op.pendingPopups(), 0u);
    const std::vector<Popup> shown = c.popup.empty() ? std::vector<Popup>{} : std::vector<Popup>{{"КИВО", c.popup}};
    EXPECT_EQ(popups, shown);
    EXPECT_EQ(sim::stand().calls("kivodrv_self_test"), c.selfTests);
    EXPECT_EQ(sim::stand().calls("kivodrv_close"), c.moduleCloses);
    if (c.call == kNullHandle) {
      // A null handle pointer is refused before any driver query is made.
      EXPECT_EQ(sim::stand().calls("nestdrv_m_type_q"), 0u) << "nothing else happens";
    }
    if (c.instance) {
      Globals* g = reinterpret_cast<Globals*>(h);
      ASSERT_TRUE(IsInstance(g));
      EXPECT_EQ(g->hostPanel, 7);
      EXPECT_EQ(sim::stand().openCount(), open + 1) << "the module session";
      EXPECT_EQ(oscFree(g), 0);
    } else if (c.call != kNullHandle) {
      EXPECT_EQ(h, 0);
    }
    EXPECT_EQ(sim::stand().openCount(), open) << "nothing left open";
    // The stand is reset so that call counts and failure setups do not carry over into the next
    // case.
    sim::resetStand();
  }
}

// Little-endian stores into a settings image.
using Image = std::array<std::uint8_t, kPanelConfigSize>;
// Stores the low byte first. For example, putLE(im, 10, 0x0102, 2) sets im[10] = 0x02 and im[11] =
// 0x01.
void putLE(Image& im, std::size_t at, std::uint64_t v, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) im[at + i] = std::uint8_t(v >> (8 * i));
}
// Writes one 40-byte axis record: the graph index, a flag, 1024, 512, two doubles by their bit
// patterns and 8 zero bytes. That is why the records below start at 136, 176 and 216.
void putAxis(Image& im, std::size_t at, std::int32_t graph, std::int32_t flag) {
  putLE(im, at, std::uint32_t(graph), 4);
  putLE(im, at + 4, std::uint32_t(flag), 4);
  putLE(im, at + 8, 1024, 4);
  putLE(im, at + 12, 512, 4);
  putLE(im, at + 16, std::bit_cast<std::uint64_t>(4e-10), 8);
  putLE(im, at + 24, std::bit_cast<std::uint64_t>(4.096e-7), 8);
  putLE(im, at + 32, 0, 8);
}

TEST_F(Init, TheInstanceHoldsTheModuleItsTitleOneDeviceRowAndTheInitialSettings) {
  const ViSession carrier = installWithCarrier(carrierWith({2}));
  intptr_t h = 17;
  // Flags 1 and 0 reach the module driver: kivodrv_init gets them after the resource name, and
  // kivodrv_connect gets the carrier, position 2 and the same flags.
  ASSERT_EQ(kivo_init(carrier, 2, 1, 0, &h), 0);
  Globals* g = reinterpret_cast<Globals*>(h);
  made.push_back(g);
  ASSERT_TRUE(IsInstance(g));
  EXPECT_TRUE(popups.empty());

  // The module session, connected to the position, with the host's flags.
  const sim::SessionInfo* module = sim::stand().session(g->moduleSession);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->kind, sim::SessionKind::Module);
  EXPECT_EQ(module->carrier, carrier);
  EXPECT_EQ(module->position, 2);
  EXPECT_EQ(sim::stand().log("kivodrv_init")[0].args, "\"VXI0::1::INSTR\", 1, 0, &");
  EXPECT_EQ(sim::stand().log("kivodrv_connect")[0].args, std::to_string(carrier) + ", 2, 1, 0");
  EXPECT_EQ(g->panelState, 0);
  EXPECT_EQ(g->hostPanel, 17);
  // The title names the module's position and the crate; the device row's name below is "КИВО "
  // followed by this title.
  EXPECT_EQ(g->panelTitle, "мез.№ 2 на Крейт 1");

  // Only the first device row is filled; rows 1 to 4 stay empty.
  ASSERT_EQ(g->devCount, 1);
  const DeviceEntry& d = g->devices[0];
  EXPECT_EQ(d.type, 57);
  EXPECT_EQ(d.carrierSession, carrier);
  EXPECT_EQ(d.session, g->moduleSession);
  EXPECT_EQ(d.position, 2);
  EXPECT_EQ(d.rsrcName, "VXI0::1::INSTR");
  EXPECT_EQ(d.name, "КИВО мез.№ 2 на Крейт 1");
  EXPECT_EQ(d.inUse, 0);
  EXPECT_EQ(d.ready, 0);
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(g->devices[i].type, 0) << i;
    EXPECT_EQ(g->devices[i].session, 0u) << i;
    EXPECT_TRUE(g->devices[i].name.empty()) << i;
  }

  // The settings: the three initial axis records, every other byte 0.
  Image want{};
  putAxis(want, 136, 0, 0);
  putAxis(want, 176, 1, 1);
  putAxis(want, 216, 2, 0);
  Image got;
  // got is first filled with 0x55, so a byte that pcEncode does not write shows up as a mismatch
  // rather than passing by chance as zero.
  got.fill(0x55);
  pcEncode(g->config, got);
  // The bytes are compared one by one, so a failure names the offset that differs.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "byte " << i;
}

// ---- the exports on a running panel ----

class Exports : public PanelTest {};

TEST_F(Exports, HandlesThatAreNoLiveInstanceAreRefusedAndTouchNothing) {
  // An instance that closes itself from inside its own display loop; once kivo_display returns it
  // has been freed, which gives a pointer to a dead instance.
  Globals* freed = instance();
  op.then([&] {
    intptr_t h = handleOf(freed);
    kivo_close(&h);
  });
  ASSERT_EQ(kivo_display(freed), 0);
  ASSERT_FALSE(IsInstance(freed));

  int localInt = 0x1039;
  std::string text = "КИВО мез.№ 2";
  // An instance's second word, in something that is no instance.
  std::int32_t lookalike[8] = {0, INSTANCE_MAGIC};
  // The log and the transcript are cleared after the freed instance's teardown, so the final
  // checks see only what the refused calls did.
  sim::stand().clearLog();
  op.clearTranscript();
  const std::pair<const char*, void*> cases[] = {
      {"null", nullptr},
      {"freed by its display", freed},
      {"a local int", &localInt},
      {"a std::string", &text},
      {"a record with the magic word", lookalike},
  };
  // Every export answers -1. kivo_close leaves the host's handle as it was, and no case writes to
  // the memory it was given, shows anything or calls a driver.
  for (const auto& [what, p] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(kivo_display(static_cast<Globals*>(p)), -1);
    EXPECT_EQ(kivo_hide(static_cast<Globals*>(p)), -1);
    intptr_t h = reinterpret_cast<intptr_t>(p);
    EXPECT_EQ(kivo_close(&h), -1);
    EXPECT_EQ(h, reinterpret_cast<intptr_t>(p));
    EXPECT_EQ(oscFree(static_cast<Globals*>(p)), -1);
  }
  EXPECT_EQ(kivo_close(nullptr), -1);
  EXPECT_EQ(localInt, 0x1039);
  EXPECT_EQ(text, "КИВО мез.№ 2");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lookalike[i], i == 1 ? INSTANCE_MAGIC : 0) << i;
  EXPECT_TRUE(op.transcript().empty());
  EXPECT_TRUE(sim::stand().log().empty());
}

TEST_F(Exports, ALifeFromInitThroughTheHostsCallsToTheTeardown) {
  const ViSession carrier = installWithCarrier(carrierWith({2}));
  // The host's own panel is shown before init and hidden inside the run, so the end of the test
  // can prove that the teardown shows it again.
  const int host = ui::newPanel(0, "Хост", 0, 0, 200, 300);
  ui::displayPanel(host);
  Globals* g = init(carrier, 2, host);
  ASSERT_TRUE(IsInstance(g));
  const ViSession module = g->moduleSession;
  intptr_t h = handleOf(g);
  op.clearTranscript();

  // Before the first display: nothing to hide, and a close only raises the
  // request.
  EXPECT_EQ(kivo_hide(g), 0);
  EXPECT_EQ(kivo_close(&h), 0);
  EXPECT_EQ(g->quitRequest, 1);
  EXPECT_TRUE(IsInstance(g));
  EXPECT_TRUE(op.transcript().empty());

  int main = 0;
  fs::path temp;
  // This action runs inside kivo_display's event loop, after the panel has been built.
  op.then([&] {
    // The display clears the quit request raised before it, so that earlier close does not end
    // this run.
    EXPECT_EQ(g->quitRequest, 0) << "the display starts afresh";
    EXPECT_EQ(g->panelState, 1);
    main = g->mainPanel;
    EXPECT_TRUE(ui::panelShown(main));
    std::string title;
    ui::getPanelAttribute(main, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "КИВО мез.№ 2 на Крейт 1");
    EXPECT_EQ(g->graphs[0].ySteps, 1024);
    EXPECT_EQ(g->graphs[1].ySteps, 1000);
    EXPECT_EQ(g->graphs[1].yMin, -90);
    EXPECT_EQ(g->graphs[1].yMax, 10);
    // The stand's driver gives no image without a session: the panel's own.
    EXPECT_NE(g->calibImage, nullptr);
    EXPECT_EQ(g->calibSize, 944);
    // The temporary directory is created under the project directory with a name starting "tmp"; a
    // file is written into it so the teardown must remove a non-empty directory.
    temp = g->tempDir;
    EXPECT_TRUE(fs::is_directory(temp));
    EXPECT_EQ(temp.parent_path(), dir) << "in the project directory";
    EXPECT_EQ(temp.filename().string().rfind("tmp", 0), 0u) << temp;
    std::ofstream(temp / "ch1.dat") << "1 2 3";
    ui::hidePanel(host);

    // The host's calls while the panel runs.
    EXPECT_EQ(kivo_hide(g), 0);
    EXPECT_FALSE(ui::panelShown(main));
    const long rounds = ui::processCount();
    EXPECT_EQ(kivo_display(g), 0);
    EXPECT_TRUE(ui::panelShown(main));
    EXPECT_EQ(ui::processCount(), rounds) << "no event loop of its own";
  });
  // The close raised from inside the loop ends the first display's loop, and the teardown follows
  // before kivo_display returns.
  op.then([&] {
    EXPECT_TRUE(IsInstance(g)) << "still running";
    EXPECT_EQ(kivo_close(&h), 0);
  });
  EXPECT_EQ(kivo_display(g), 0);

  // After the teardown: every queued action ran, the instance is gone, its temporary directory is
  // removed, the host panel is shown again, and one kivodrv_close was made on the module session.
  EXPECT_EQ(op.pendingActions(), 0u);
  EXPECT_FALSE(IsInstance(g));
  EXPECT_FALSE(fs::exists(temp)) << temp;
  EXPECT_TRUE(ui::panelShown(host)) << "the host's panel is shown again";
  EXPECT_FALSE(ui::panelShown(main));
  const auto closes = sim::stand().log("kivodrv_close");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].session, module);
  EXPECT_EQ(sim::stand().openCount(), 1u) << "only the host's carrier";
}

TEST_F(Exports, ADisplayWhileTheWindowsAreBeingBuiltReturnsAtOnce) {
  // An unreadable language file makes the build show a configuration error while the windows are
  // still being built.
  writeLanguageFile("не ini\n");
  Globals* g = instance();
  // The language is read before any window is loaded; its message comes
  // while the windows are being built.
  op.expectMessage("Ошибка файла конфигурации", "КИВО", [&] {
    // While building, panelState is -1 and no panel exists yet; kivo_display and kivo_hide return
    // 0 at once, with no event rounds, and leave the state as it is.
    EXPECT_EQ(g->panelState, -1);
    EXPECT_EQ(g->imagesPanel, 0);
    EXPECT_EQ(g->mainPanel, 0);
    const long rounds = ui::processCount();
    EXPECT_EQ(kivo_display(g), 0);
    EXPECT_EQ(kivo_hide(g), 0);
    EXPECT_EQ(ui::processCount(), rounds);
    EXPECT_EQ(g->panelState, -1);
  });
  op.then([&] {
    // Once the message is answered the build finishes, the state becomes 1 and the main window is
    // shown.
    EXPECT_EQ(g->panelState, 1);
    EXPECT_TRUE(ui::panelShown(g->mainPanel));
    intptr_t h = handleOf(g);
    kivo_close(&h);
  });
  EXPECT_EQ(kivo_display(g), 0);
  EXPECT_FALSE(IsInstance(g));
}

// The host closes the panel while an operation polls for its stop: the
// operation sees it at once and ends before the teardown.
TEST_F(Exports, AHostCloseDuringAnOperationEndsItBeforeTheTeardown) {
  Globals* g = instance();
  bool ended = false;
  op.then([&] {
    // The acquisition is started from inside the loop. The close is queued to come after two of
    // the operator simulation's calls, so it arrives while the loop below is polling.
    procSTART(g, PROC_ACQUISITION, 0, "", 0);
    op.afterCalls(2, [&] {
      intptr_t h = handleOf(g);
      EXPECT_EQ(kivo_close(&h), 0);
    });
    int polls = 0;
    while (procSTATUS(g) == 0 && polls < 100) ++polls;
    EXPECT_LT(polls, 100);
    EXPECT_EQ(g->quitRequest, 1);
    EXPECT_TRUE(IsInstance(g));
    // The quit request is raised, but the instance and its module session live on until procSTOP
    // ends the operation and the loop returns.
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 1u) << "not torn down under the operation";
    procSTOP(g);
    ended = true;
  });
  EXPECT_EQ(kivo_display(g), 0);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(IsInstance(g));
  EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 0u);
}

// The operator closes the main window while a run goes on over several
// rounds of events: the loop keeps going until the run has seen the stop and
// cleared its busy state.
TEST_F(Exports, AWindowCloseDuringARunWaitsForTheRunToEnd) {
  Globals* g = instance();
  bool ended = false;
  op.then([&] {
    procSTART(g, PROC_ACQUISITION, 0, "", 0);
    // Closing the main window asks "Завершить работу?", which the operator confirms.
    op.expectEnter("Завершить работу?", "КИВО");
    op.closePanel(g->mainPanel);
    EXPECT_EQ(g->quitRequest, 1);
    EXPECT_EQ(g->runBusy, 1);
    // The quit request turns into a stop for the run, but runBusy stays 1 until the run itself
    // calls procSTOP.
    EXPECT_EQ(procSTATUS(g), 1) << "a quit request stops the run";
    // The run's next step comes a few rounds later.
    op.afterCalls(3, [&] {
      EXPECT_TRUE(IsInstance(g));
      EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 1u);
      EXPECT_EQ(procSTATUS(g), 1);
      procSTOP(g);
      ended = true;
    });
  });
  EXPECT_EQ(kivo_display(g), 0);
  EXPECT_TRUE(ended) << "the teardown did not wait for the run";
  EXPECT_FALSE(IsInstance(g));
  EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 0u);
}

TEST_F(Exports, TwoInstancesAtTheSameMomentGetTwoTemporaryDirectories) {
  // A fixed clock gives both instances the same reading, so their directory names cannot differ by
  // time alone.
  util::FakeClock clock{2026, 3, 2, 10, 0, 0};
  util::setClock(&clock);
  // The destructor restores the real clock even when an ASSERT returns from the test early.
  struct Restore {
    ~Restore() { util::setClock(nullptr); }
  } restore;
  const ViSession carrier = installWithCarrier(carrierWith({2, 3}));
  Globals* a = init(carrier, 2);
  Globals* b = init(carrier, 3);
  ASSERT_TRUE(IsInstance(a) && IsInstance(b));
  fs::path tempA, tempB;
  // The second instance is displayed and closed inside the first one's loop; its teardown must
  // remove only its own directory.
  op.then([&] {
    tempA = a->tempDir;
    // The second instance is displayed from the host while the first runs.
    op.then([&] {
      tempB = b->tempDir;
      EXPECT_NE(tempA, tempB);
      EXPECT_TRUE(fs::is_directory(tempA));
      EXPECT_TRUE(fs::is_directory(tempB));
      intptr_t h = handleOf(b);
      kivo_close(&h);
    });
    EXPECT_EQ(kivo_display(b), 0);
    EXPECT_FALSE(fs::exists(tempB));
    EXPECT_TRUE(fs::is_directory(tempA)) << "the first instance's stays";
    op.then([&] {
      intptr_t h = handleOf(a);
      kivo_close(&h);
    });
  });
  EXPECT_EQ(kivo_display(a), 0);
  EXPECT_FALSE(tempB.empty());
  EXPECT_FALSE(fs::exists(tempA));
  EXPECT_EQ(sim::stand().openCount(), 1u) << "both module sessions closed";
}

// The start of the panel removes what a killed run of it left in the
// project folder, and nothing an operator or another program made there.
TEST_F(Exports, AStartRemovesOnlyWhatThisProgramLeft) {
  // Sets up files in the project directory. After kivoStartPanel, none of the strangers' files may
  // be gone and none of this program's leftovers may remain.
  testsupport::StrangersFiles files(dir);
  Globals* g = instance();
  ASSERT_TRUE(IsInstance(g));
  ASSERT_EQ(kivoStartPanel(g), 0);
  EXPECT_EQ(files.strangersGone(), std::vector<std::string>{});
  EXPECT_EQ(files.oursLeft(), std::vector<std::string>{});
}

// Opening and closing the panel again and again in one process leaves no
// menu bar behind: neither the windows' nor the toolbars' pull-downs, nor
// those of a channel's parameter window.
TEST_F(Exports, OpenAndCloseCyclesLeaveNoMenuBar) {
  const ViSession carrier = installWithCarrier(carrierWith({2}));
  // The menu bars that exist before the first cycle; every cycle must end with the same count.
  const std::size_t before = ui::menuBarHandles().size();
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    Globals* g = init(carrier, 2);
    ASSERT_TRUE(IsInstance(g));
    std::size_t open = 0;
    op.then([&] {
      SignalRec* c1 = &g->signalPool[SIGNAL_CHANNEL][0];
      // Setting channel 1's button to 1 puts the channel in slot 1 of the time graph; this opens
      // its parameter window and adds further menu bars.
      EXPECT_TRUE(op.edit(g->armPanel, c1->chButton, 1));
      EXPECT_EQ(c1->slotNo[GRAPH_TIME], 1);
      open = ui::menuBarHandles().size();
      intptr_t h = handleOf(g);
      kivo_close(&h);
    });
    EXPECT_EQ(kivo_display(g), 0);
    // While a window set was open there were at least two more menu bars than before.
    EXPECT_GT(open, before + 1);
    EXPECT_EQ(ui::menuBarHandles().size(), before);
  }
}

// Two live instances each fill their own generator window; "Установить"
// sends each one's own values, and one instance's mode change leaves the
// other's sub-panel alone.
TEST_F(Exports, EachLiveInstanceFillsItsOwnGeneratorWindow) {
  const ViSession carrier = installWithCarrier(carrierWith({2, 3}));
  Globals* a = init(carrier, 2);
  Globals* b = init(carrier, 3);
  ASSERT_TRUE(IsInstance(a) && IsInstance(b));
  // Sets the mode on the generator toolbar's value control and commits it through MGnrCallback, as
  // the operator's choice would.
  const auto chooseMode = [](Globals* g, int mode) {
    const ToolItem& it = g->tbGnr[3];
    ui::setCtrlVal(it.valuePanel, it.valueCtrl, mode);
    MGnrCallback(it.valuePanel, it.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  };
  // Commits "Установить" through CGnrCallback; each commit is logged as one kivodrv_setGenerator
  // call.
  const auto set = [](Globals* g) { CGnrCallback(g->tbGnr[2].toolbar, g->tbGnr[2].position, ui::EVENT_COMMIT, g, 0, 0); };
  // Lists the child panels of a window that were loaded from GNR_GNPT, the generator's mode
  // sub-panel.
  const auto children = [](int window) {
    std::vector<int> out;
    if (const ui::Panel* p = ui::findPanel(window))
      for (int c : p->children)
        if (ui::panelConstant(c) == "GNR_GNPT") out.push_back(c);
    return out;
  };
  ViSession sessionA = 0, sessionB = 0;
  op.then([&] {
    sessionA = a->devices[0].session;
    chooseMode(a, 1);
    // Read right after this instance's choice, so it gives this instance's sub-panel; subB is read
    // the same way and must differ from it.
    const int subA = gnrSubPanel(1);
    ASSERT_EQ(children(a->gnrPanel), std::vector<int>{subA});
    ui::setCtrlVal(subA, gp_uir::GNR_GNPT_U0, 0.5);
    op.then([&] {
      sessionB = b->devices[0].session;
      chooseMode(b, 1);
      const int subB = gnrSubPanel(1);
      EXPECT_NE(subB, subA);
      EXPECT_EQ(children(b->gnrPanel), std::vector<int>{subB}) << "the second window is filled";
      EXPECT_EQ(children(a->gnrPanel), std::vector<int>{subA}) << "the first keeps its own";
      ui::setCtrlVal(subB, gp_uir::GNR_GNPT_U0, 0.25);
      set(b);
      set(a);
      // The second instance's other mode, then off: the first's stays.
      chooseMode(b, 2);
      chooseMode(b, 0);
      EXPECT_TRUE(children(b->gnrPanel).empty());
      EXPECT_EQ(children(a->gnrPanel), std::vector<int>{subA});
      set(a);
      intptr_t h = handleOf(b);
      kivo_close(&h);
    });
    EXPECT_EQ(kivo_display(b), 0);
    intptr_t h = handleOf(a);
    kivo_close(&h);
  });
  EXPECT_EQ(kivo_display(a), 0);
  const auto calls = sim::stand().log("kivodrv_setGenerator");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(sessionA, sessionB);
  // The three sends in order: the second instance's 0.25, then the first's 0.5 twice, the last one
  // sent after the second had switched off.
  const ViSession sessions[3] = {sessionB, sessionA, sessionA};
  const char* values[3] = {"0.25", "0.5", "0.5"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].session, sessions[i]) << i;
    EXPECT_NE(calls[i].args.find(values[i]), std::string::npos) << i << ": " << calls[i].args;
  }
}

// The teardown empties the temporary directory of files and links without
// following a link or entering a subdirectory.
TEST_F(Exports, TheTeardownRemovesLinksNotWhatTheyPointTo) {
  Globals* g = instance();
  // A file and a directory outside the temporary directory, which serve as link targets that must
  // keep their contents.
  std::ofstream(dir / "outside.dat") << "keep";
  fs::create_directory(dir / "outside");
  std::ofstream(dir / "outside" / "inner.dat") << "keep too";
  fs::path temp;
  op.then([&] {
    temp = g->tempDir;
    std::ofstream(temp / "ch1.dat") << "1 2 3";
    fs::create_directory(temp / "sub");
    std::ofstream(temp / "sub" / "kept.dat") << "sub";
    fs::create_symlink(dir / "outside.dat", temp / "link");
    fs::create_directory_symlink(dir / "outside", temp / "dirlink");
    intptr_t h = handleOf(g);
    kivo_close(&h);
  });
  EXPECT_EQ(kivo_display(g), 0);
  // symlink_status checks the link itself; plain exists would follow the link to its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "dirlink")));
  EXPECT_FALSE(fs::exists(temp / "ch1.dat"));
  EXPECT_EQ(readAll(dir / "outside.dat"), "keep");
  EXPECT_EQ(readAll(dir / "outside" / "inner.dat"), "keep too");
  EXPECT_EQ(readAll(temp / "sub" / "kept.dat"), "sub") << "a subdirectory is left alone";
}

}  // namespace
