// The utilities and help menus, the generator window and the temperature
// window.
#include "kivo_util.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/assembly.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/toolbars.h"
#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo_drv.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "test.h"
#include "ui/ui.h"
#include "util/clock.h"
#include "util/launch.h"

namespace {

// The generator sub-panels, one per mode 1 to 3; at most one is loaded.
int subPanels[4] = {};
// Indexed by generator mode; slot 0 stays unused because mode 0 has no sub-panel, and these ids
// are what LoadPanelInLanguage loads for a mode.
constexpr int kSubPanelIds[4] = {0, gp_uir::GNR_GNPT, gp_uir::GNR_GIPF, gp_uir::GNR_GLN};


// Shown in the about window beside the two driver revisions.
constexpr const char* kSoftVersion = "1.0.6";

// The resource constant that a loaded sub-panel of each mode reports; ownSubPanel compares against
// it to tell that mode's panel from other children of the generator window.
constexpr const char* kSubPanelNames[4] = {"", "GNR_GNPT", "GNR_GIPF", "GNR_GLN"};

// The mode's sub-panel in this instance's generator window, 0 when there is
// none. The library-wide handle names the one loaded last, by whichever
// instance; it counts only while it stands in this instance's window, else
// the window's own child of that mode is looked for.
int ownSubPanel(const Globals* g, int mode) {
  // Modes outside 1 to 3 and an instance without a generator window have no sub-panel; the test
  // also keeps the array indexes in bounds.
  if (mode < 1 || mode > 3 || g->gnrPanel <= 0) return 0;
  auto ours = [&](int panel) {
    int parent = 0;
    // A candidate counts only if its parent attribute can be read, that parent is this instance's
    // generator window, and its constant names the requested mode.
    return panel > 0 && ui::getPanelAttribute(panel, ui::ATTR_PANEL_PARENT, parent) == ui::UI_OK &&
           parent == g->gnrPanel && ui::panelConstant(panel) == kSubPanelNames[mode];
  };
  // The library-wide handle is tried first, since it usually names the panel that was just loaded.
  if (ours(subPanels[mode])) return subPanels[mode];
  std::vector<int> children;
  // Otherwise this window's children are scanned, so an instance whose handle was overwritten by
  // another instance still finds its own panel.
  ui::getChildPanels(g->gnrPanel, children);
  for (int child : children)
    if (ours(child)) return child;
  return 0;
}

// Discards this instance's sub-panel of the mode; another instance's stays.
void discardSubPanel(const Globals* g, int mode) {
  const int panel = ownSubPanel(g, mode);
  if (panel <= 0) return;
  // The shared handle is cleared only when it names this very panel, so a handle left by another
  // instance is kept.
  if (subPanels[mode] == panel) subPanels[mode] = 0;
  ui::discardPanel(panel);
}

int ringValue(const ToolItem& it) {
  int v = 0;
  // A toolbar item with no value panel reads as 0, which the generator callbacks take as mode 0 or
  // connection 0.
  if (it.valuePanel > 0) ui::getCtrlVal(it.valuePanel, it.valueCtrl, v);
  return v;
}

double ctrlNumber(int panel, int ctrl) {
  double v = 0;
  ui::getCtrlVal(panel, ctrl, v);
  return v;
}

// The generator and the menu checks act on row 0's module only; with no rows the session is 0,
// which the callers' "> 1" tests reject.
ViSession rowSession(const Globals* g) { return g->devCount > 0 ? g->devices[0].session : 0; }

void toggle(int menuBar, int item, int32_t& flag) {
  int checked = 0;
  ui::getMenuBarAttribute(menuBar, item, ui::ATTR_CHECKED, checked);
  // The flag becomes the inverse of the item's current check mark and the mark is then set to it,
  // so a checked item ends unchecked with the flag at 0.
  flag = checked ? 0 : 1;
  ui::setMenuBarAttribute(menuBar, item, ui::ATTR_CHECKED, flag);
}

void showVersion(Globals* g) {
  ViChar drv[KIVODRV_TEXT_SIZE] = {}, unused[KIVODRV_TEXT_SIZE] = {};
  // The revisions are queried without a session; the second output of each query is not shown.
  kivodrv_revision_query(VI_NULL, drv, unused);
  // Terminated by hand so that a driver filling the whole buffer still leaves a C string.
  drv[KIVODRV_TEXT_SIZE - 1] = '\0';
  ViChar nest[KIVODRV_TEXT_SIZE] = {}, unused2[KIVODRV_TEXT_SIZE] = {};
  nestdrv_revision_query(VI_NULL, nest, unused2);
  nest[KIVODRV_TEXT_SIZE - 1] = '\0';
  // Both queries run even without an about window; only the display is skipped then.
  if (g->aboutPanel <= 0) return;
  ui::setCtrlVal(g->aboutPanel, gp_uir::ABOUT_DRVR_VERSION, std::string(drv));
  ui::setCtrlVal(g->aboutPanel, gp_uir::ABOUT_DRVR_VERSION_2, std::string(nest));
  ui::setCtrlVal(g->aboutPanel, gp_uir::ABOUT_SOFT_VERSION, std::string(kSoftVersion));
  ui::displayPanel(g->aboutPanel);
}

// Opens the guide with the viewer program; the path is one argument and no
// shell is involved.
void showHelp(Globals* g) {
  const std::string path = helpFilePath();
  std::error_code ec;
  // A missing guide is reported to the operator instead of being passed to the viewer.
  if (!std::filesystem::is_regular_file(path, ec)) {
    MessageforOperatorOK(g, inLanguage(g, "Файл справки не найден: %s", "Help file not found: %s"), path.c_str());
    return;
  }
  // The viewer program comes from the program setting, falling back to xdg-open.
  const std::string viewer = util::programSetting("KIVO_VIEWER", "xdg-open");
  std::string error;
  if (!util::launch(viewer, {path}, &error))
    MessageforOperatorOK(g,
                         inLanguage(g, "Не удалось запустить программу просмотра %s: %s",
                                    "Cannot start the viewer %s: %s"),
                         viewer.c_str(), error.c_str());
}

// The wait panel with its message while a check of the menu runs.
void showWait(const std::string& text) {
  if (waitPanel <= 0) return;
  ui::setCtrlVal(waitPanel, gp_uir::PANEL_TEXTMSG, text);
  ui::displayPanel(waitPanel);
  // Lets the wait panel paint before the blocking driver call that follows.
  ui::processSystemEvents();
}

void hideWait() {
  if (waitPanel > 0) ui::hidePanel(waitPanel);
}

// One check of the menu on row 0's module: the log line with date and time,
// the driver call, a popup with the driver's message under the title of the
// outcome and the verdict line. The verdict goes by the status alone; a call
// that cannot be made (no module session) is a failed check, whose popup
// says so. The driver's message is shown as it stands, never as a format.
template <typename Call>
void menuCheck(Globals* g, const std::string& name, const std::string& wait, const std::string& failTitle,
               const std::string& passTitle, Call&& call) {
  showWait(wait);
  WriteLOG(g, "%s  -  %s %s", name.c_str(), util::dateStr().c_str(), util::timeStr().c_str());
  const ViSession session = rowSession(g);
  // Starts as a failing status so that a check without a session is reported as failed without any
  // driver call.
  ViStatus status = VI_ERROR_INV_OBJECT;
  ViChar message[KIVODRV_TEXT_SIZE] = {};
  // Sessions 0 and 1 both count as no session, as in the other session tests of this file.
  if (session > 1) {
    ViInt16 result = 0;
    status = call(session, &result, message);
    message[KIVODRV_TEXT_SIZE - 1] = '\0';
    // drvStatus changes only when the driver was actually called.
    g->drvStatus = status;
  } else {
    std::snprintf(message, sizeof message, "%s", inLanguage(g, "Нет сеанса связи с модулем", "No session with the module"));
  }
  // Only a negative status fails; zero and positive statuses count as a pass.
  const bool failed = status < 0;
  ui::messagePopup(failed ? failTitle : passTitle, message);
  WriteLOG(g, "%s  -  %s\n", name.c_str(), failed ? (inLanguage(g, "НЕ НОРМА", "FAIL")) : (inLanguage(g, "НОРМА", "PASS")));
  hideWait();
}

void menuSelfTest(Globals* g) {
  // When CheckRun is not taken the menu item does nothing at all, with no log line or popup.
  CheckRun run(g);
  if (!run.taken) return;
  menuCheck(g, inLanguage(g, "\"Самоконтроль\"", "\"Self-test\""),
            inLanguage(g, "Ждите, идет самоконтроль!", "Wait, self-test in progress!"),
            inLanguage(g, "Ошибка самоконтроля", "Self-test error"),
            inLanguage(g, "Результат самоконтроля", "Self-test result"),
            [](ViSession s, ViInt16* r, ViChar* m) { return kivodrv_self_test(s, r, m); });
}

void menuOkOff(Globals* g, int check) {
  CheckRun run(g);
  if (!run.taken) return;
  // The check number comes from the item's offset from OK1: the items OK1, OK2 and OK3 give 1, 2
  // and 3, matching the label.
  const std::string name = inLanguage(g, "\"ОК отключен ", "\"OK off ") + std::to_string(check) + "\"";
  // Any answer other than 1 skips the check and logs it as skipped by the operator, with no popup.
  if (tstAskWiring(g, check) != 1) {
    WriteLOG(g, inLanguage(g, "%s пропущен оператором\n", "%s skipped by the operator\n"), name.c_str());
    return;
  }
  menuCheck(g, name, inLanguage(g, "Ждите, идет проверка " + name + "!", "Wait, check " + name + " in progress!"),
            inLanguage(g, "Ошибка проверки ", "Check error ") + name,
            inLanguage(g, "Результат проверки ", "Check result ") + name,
            [check](ViSession s, ViInt16* r, ViChar* m) {
              // Any number other than 1 or 2 goes to the third driver test.
              return check == 1 ? kivodrv_testOK_off1(s, r, m)
                                : check == 2 ? kivodrv_testOK_off2(s, r, m) : kivodrv_testOK_off3(s, r, m);
            });
}

}  // namespace

// Returns the shared slot without checking which window, if any, the panel belongs to.
int gnrSubPanel(int mode) { return mode >= 1 && mode <= 3 ? subPanels[mode] : 0; }

// Instances that IsInstance rejects get 0 rather than a lookup.
int gnrSubPanel(const Globals* g, int mode) { return IsInstance(g) ? ownSubPanel(g, mode) : 0; }

std::string helpFilePath() {
  Dl_info info{};
  // dladdr on this function's own address gives the file of the shared object holding it, so the
  // guide is looked for in that object's directory.
  if (dladdr(reinterpret_cast<void*>(&helpFilePath), &info) && info.dli_fname)
    return (std::filesystem::path(info.dli_fname).parent_path() / "kivo.html").string();
  // Without that information the bare name is resolved against the current directory.
  return "kivo.html";
}

int MGnrCallback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const int mode = ringValue(g->tbGnr[GNR_TB_MODE]);
  const ToolItem& connection = g->tbGnr[GNR_TB_CONNECTION];
  if (connection.valuePanel > 0)
    ui::setCtrlAttribute(connection.valuePanel, connection.valueCtrl, ui::ATTR_DIMMED, mode == 0 ? 1 : 0);
  if (mode >= 1 && mode <= 3) {
    // The other two modes' sub-panels are dropped first, so at most one stays in this window.
    for (int other = 1; other <= 3; ++other)
      if (other != mode) discardSubPanel(g, other);
    // The shown mode chosen again keeps its sub-panel and the values in it.
    int sub = ownSubPanel(g, mode);
    if (sub <= 0) {
      sub = LoadPanelInLanguage(g, g->gnrPanel, kSubPanelIds[mode]);
      // A failed load returns -1 and leaves the shared handle unchanged.
      if (sub <= 0) return -1;
      subPanels[mode] = sub;
    }
    // Placed at the same spot inside the generator window every time, including when the panel is
    // reused.
    ui::setPanelPos(sub, 25, 3);
    ui::displayPanel(sub);
    return 0;
  }
  // Reached for mode 0 or any value outside 1 to 3: the generator on row 0's module is switched
  // off.
  const ViSession session = rowSession(g);
  // When switching off fails, the sub-panels are kept; with no session they are discarded without
  // a driver call.
  if (session > 1 && KIVO_DRV(g, session, kivodrv_offGenerator) != VI_SUCCESS) return 0;
  for (int m = 1; m <= 3; ++m) discardSubPanel(g, m);
  return 0;
}

int RstGnrCallback(int toolbar, int, int, void* callbackData, int, int) {
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g) return 0;
  const int mode = ringValue(g->tbGnr[GNR_TB_MODE]);
  // Only the panel this instance owns is reset; another instance's panel of the same mode is left
  // alone.
  const int sub = gnrSubPanel(g, mode);
  if (sub > 0) {
    if (mode == 1) {
      ui::setCtrlVal(sub, gp_uir::GNR_GNPT_U0, 0.0);
    } else if (mode == 2) {
      // The reset only writes default values into the controls; nothing goes to the module here.
      ui::setCtrlVal(sub, gp_uir::GNR_GIPF_F, 10000000.0);
      for (int c : {gp_uir::GNR_GIPF_U0, gp_uir::GNR_GIPF_UP, gp_uir::GNR_GIPF_UN}) ui::setCtrlVal(sub, c, 0.0);
    } else if (mode == 3) {
      ui::setCtrlVal(sub, gp_uir::GNR_GLN_S, 0.1);
    }
  }
  // Set even when there was no sub-panel to reset, so the next start sends the whole
  // configuration.
  g->settingsDirty = 1;
  return 0;
}

int CGnrCallback(int toolbar, int, int, void* callbackData, int, int) {
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g) return 0;
  const int mode = ringValue(g->tbGnr[GNR_TB_MODE]);
  const int connection = ringValue(g->tbGnr[GNR_TB_CONNECTION]);
  const int sub = gnrSubPanel(g, mode);
  // Without its sub-panel a mode has no values to send: nothing is sent
  // rather than zeros the operator never entered.
  if (mode >= 1 && mode <= 3 && sub > 0) {
    // Modes 1 and 3 send one value, mode 2 sends three; count tells the driver how many of the
    // array to read.
    ViReal64 values[3] = {};
    int count = 1;
    double period = 0;
    if (mode == 1) {
      values[0] = ctrlNumber(sub, gp_uir::GNR_GNPT_U0);
      // Mode 1 has no period control and always sends this fixed period.
      period = 8e-8;
    } else if (mode == 2) {
      values[0] = ctrlNumber(sub, gp_uir::GNR_GIPF_U0);
      values[1] = ctrlNumber(sub, gp_uir::GNR_GIPF_UP);
      values[2] = ctrlNumber(sub, gp_uir::GNR_GIPF_UN);
      period = ctrlNumber(sub, gp_uir::GNR_GIPF_F);
      count = 3;
    } else {
      // Mode 3 sends a zero level, with its S control passed as the period argument.
      values[0] = 0.0;
      period = ctrlNumber(sub, gp_uir::GNR_GLN_S);
    }
    const ViSession session = rowSession(g);
    if (session > 1 &&
        KIVO_DRV(g, session, kivodrv_setGenerator, ViInt16(connection), ViInt16(mode), ViInt16(0), ViInt16(count),
                 values, period) != VI_SUCCESS)
      return 0;
  }
  // Also reached for mode 0 or a missing sub-panel, when nothing was sent.
  g->settingsDirty = 1;
  return 0;
}

int CollbakTemper(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  // Cleared before polling so that an earlier status does not remain when every row is skipped.
  g->drvStatus = 0;
  static constexpr int kControls[6] = {gp_uir::TMP_RING1_1, gp_uir::TMP_RING1_2, gp_uir::TMP_RING2_1,
                                       gp_uir::TMP_RING2_2, gp_uir::TMP_RING3_1, gp_uir::TMP_RING3_2};
  // At most five rows are polled, however many devices there are.
  for (int row = 0; row < g->devCount && row < 5; ++row) {
    ViReal64 t[6] = {};
    const ViSession session = g->devices[row].session;
    // A row without a session is not polled, yet its zeroed values are still written to the
    // controls below.
    if (session > 1 &&
        KIVO_DRV(g, session, kivodrv_tmp_Q, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]) != VI_SUCCESS)
      return 0;  // the controls keep the values of the last good poll
    // Every row writes the same six controls, so after the loop they show the values of the last
    // row.
    if (panel > 0)
      for (int i = 0; i < 6; ++i) ui::setCtrlVal(panel, kControls[i], t[i]);
    // Lets the window repaint between rows.
    ui::processSystemEvents();
  }
  return 0;
}

int TMPCallback(int toolbar, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g) return 0;
  // Runs the poll on this instance's temperature window as though its poll button had been
  // committed.
  return CollbakTemper(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY, ui::EVENT_COMMIT, g, 0, 0);
}

void MInstrCallback(int menuBar, int menuItem, void*, int) {
  // A menu bar that maps to no instance is ignored.
  Globals* g = menuInstance(menuBar);
  if (!g) return;
  PanelConfig& pc = g->config;
  switch (menuItem) {
    case gp_uir::MENU_INSTR_RESET:
      for (int row = 0; row < g->devCount && row < 5; ++row)
        if (g->devices[row].session != 0) kivodrv_reset(g->devices[row].session);
      // Marked dirty so that the next start resends the full configuration after the reset.
      g->settingsDirty = 1;
      break;
    case gp_uir::MENU_INSTR_CNFG:
      // Sends the configuration at once and clears settingsDirty; its status is not shown here.
      oscConfig(g);
      break;
    case gp_uir::MENU_INSTR_TEST: {
      int checked = 0;
      ui::getMenuBarAttribute(menuBar, menuItem, ui::ATTR_CHECKED, checked);
      // The same inversion as toggle, but the new test mode is also passed on through setFlagi and
      // marks the settings dirty.
      pc.testMode = checked ? 0 : 1;
      ui::setMenuBarAttribute(menuBar, menuItem, ui::ATTR_CHECKED, int(pc.testMode));
      setFlagi(g);
      g->settingsDirty = 1;
      break;
    }
    case gp_uir::MENU_INSTR_FLTR:
      toggle(menuBar, menuItem, pc.filterOn);
      break;
    case gp_uir::MENU_INSTR_ITP:
      toggle(menuBar, menuItem, pc.interpOn);
      break;
    case gp_uir::MENU_INSTR_SNH:
      toggle(menuBar, menuItem, pc.syncOn);
      break;
    case gp_uir::MENU_HLP_VRS:
      showVersion(g);
      break;
    case gp_uir::MENU_HLP_HLP:
      showHelp(g);
      break;
    case gp_uir::MENU_SUBMENU_2_SELF:
      menuSelfTest(g);
      break;
    case gp_uir::MENU_SUBMENU_2_OK1:
    case gp_uir::MENU_SUBMENU_2_OK2:
    case gp_uir::MENU_SUBMENU_2_OK3:
      menuOkOff(g, menuItem - gp_uir::MENU_SUBMENU_2_OK1 + 1);
      break;
    default:
      break;
  }
}
