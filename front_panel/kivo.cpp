// The four exports of the front panel and the life of an instance: made by
// kivo_init, built and run by the first kivo_display, freed by its
// teardown.
#include "kivo.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "bp.h"
#include "data/assembly.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/progress.h"
#include "data/startup.h"
#include "data/toolbars.h"
#include "drivers/nestdrv.h"
#include "gp/fft.h"
#include "gp/gp.h"
#include "gp/measure.h"
#include "gp/pulse_window.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_drv.h"
#include "kivo_internal.h"
#include "ui/graph.h"
#include "ui/quit_signals.h"
#include "ui/ui.h"
#include "util/clock.h"
#include "util/leftovers.h"
#include "visa/visa.h"

int waitPanel = 0;

namespace {

// How long the panel's own loop rests between two rounds of events.
constexpr double kLoopSleep = 0.02;

Globals* live(void* handle) { return IsInstance(handle) ? static_cast<Globals*>(handle) : nullptr; }

// tempDir: "<project dir>/tmp<date and time as a number>", made now. A name
// another instance already took gets a suffix, so two instances never
// share a directory. The instance holds the lock of the directory's lock
// file while the directory is its own; the folders and temporary files a
// killed process left in the project directory (their locks are free) are
// removed first.
void makeTempDir(Globals* g) {
  util::removeLeftovers(g->lastDir.empty() ? std::filesystem::path(".") : std::filesystem::path(g->lastDir));
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "tmp%f", util::dateTimeNumber());
  const std::filesystem::path base = std::filesystem::path(g->lastDir) / stamp;
  std::filesystem::path dir = base;
  for (int n = 2; n < 1000; ++n) {
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) {
      const int lock = util::lockFolder(dir);
      if (lock >= 0) {
        g->tempDir = dir.string();
        g->tempDirMade = true;
        g->tempDirLock = lock;
        return;
      }
      // Without its lock the folder would pass for a stranger's: it is not used.
      std::filesystem::remove(dir, ec);
    } else if (ec) {
      break;  // not a taken name: the folder cannot be made here
    }
    dir = base.string() + "_" + std::to_string(n);
  }
  // Not reported: the sample files of this instance then cannot be written,
  // and the store says so where it fails.
  g->tempDir = base.string();
  g->tempDirMade = false;
}

// The driver's calibration image, or the panel's own block when the query
// fails; at most the block's size is copied from what a failed query left.
void takeCalibImage(Globals* g) {
  ViAddr image = nullptr;
  ViInt32 size = 0;
  const ViStatus s = kivodrv_dataRPZU_Q(VI_NULL, &image, &size);
  if (s >= 0 && image && size > 0) {
    g->calibImage = image;
    g->calibSize = size;
    return;
  }
  std::memset(g->ownCalibImage, 0, sizeof g->ownCalibImage);
  if (image && size > 0)
    std::memcpy(g->ownCalibImage, image, std::size_t(std::min<ViInt32>(size, CALIB_IMAGE_SIZE)));
  g->calibImage = g->ownCalibImage;
  g->calibSize = CALIB_IMAGE_SIZE;
}

// The panel's own event loop: events, a rest, again, until quit is set. A
// loop that can never get input again (a script that ended) ends as on a
// quit request.
template <typename Condition>
void runLoop(Condition running) {
  while (running()) {
    ui::processSystemEvents();
    if (!running()) break;
    if (!ui::waitForOperator(kLoopSleep)) break;
  }
}

// Forgets every window-tree node the instance points to, once the tree's
// records are freed.
void clearNodeRefs(Globals* g) {
  g->bpRoot = g->bpFunc = g->bpArm = g->bpTrg = nullptr;
  g->bpMsr = g->bpMsrParam = g->bpImp = g->bpImpSearch = g->bpImpExtra = nullptr;
  g->bpGnr = g->bpTmp = g->bpTst = g->bpLog = nullptr;
  for (BasePanel*& n : g->fnNode) n = nullptr;
  for (GraphRec& gr : g->graphs) gr.windowNode = gr.pcrsNode = gr.hstNode = nullptr;
}

}  // namespace

extern "C" KIVO_API int32_t kivo_init(uint32_t carrierSession, uint16_t position, uint16_t idQuery, uint16_t reset,
                                      intptr_t* handle) {
  if (!handle) return -1;
  const int hostPanel = int(*handle);
  *handle = 0;

  ViInt16 present = 0, type = 0;
  ViStatus s = nestdrv_m_type_q(carrierSession, ViInt16(position), &present, &type);
  if (s < 0 || present == 0 || type != KIVO_MODULE_TYPE) return s;

  ViChar rsrcName[VI_FIND_BUFLEN] = {};
  s = viGetAttribute(carrierSession, VI_ATTR_RSRC_NAME, rsrcName);
  if (s < 0) return s;
  rsrcName[VI_FIND_BUFLEN - 1] = '\0';

  ViSession session = VI_NULL;
  s = kivodrv_init(rsrcName, ViBoolean(idQuery), ViBoolean(reset), &session);
  if (s < 0) return s;
  s = kivodrv_connect(session, carrierSession, ViInt16(position), ViBoolean(idQuery), ViBoolean(reset));
  if (s < 0) {
    kivodrv_close(session);
    return s;
  }
  if (s > 0) {
    // The connection warned: the self-test says whether the module is sound.
    ViInt16 result = 0;
    ViChar message[KIVODRV_TEXT_SIZE] = {};
    const ViStatus t = kivodrv_self_test(session, &result, message);
    message[KIVODRV_TEXT_SIZE - 1] = '\0';
    if (t < 0 || result != 0)
      MessageforOperatorOK(nullptr, "Ошибка инициализации %s", message);
    else
      MessageforOperatorOK(nullptr, "%s", "Неопознанная ошибка инициализации");
  }

  Globals* g = NewGlobals();
  if (!g) {
    // Nothing may stay open for an instance that was never made.
    kivodrv_close(session);
    MessageforOperatorOK(nullptr, "%s", "Не возможно занять память");
    return 4;
  }
  *handle = reinterpret_cast<intptr_t>(g);
  g->moduleSession = session;
  g->panelState = 0;
  g->hostPanel = hostPanel;

  ViChar carrier[KIVODRV_TEXT_SIZE] = {};
  nestdrv_m_get_attribute(session, NESTDRV_ATTR_CARRIER_NAME, carrier);
  carrier[KIVODRV_TEXT_SIZE - 1] = '\0';
  g->carrierName = carrier;
  g->panelTitle = "мез.№ " + std::to_string(unsigned(position)) + " на " + carrier;

  g->devCount = 1;
  DeviceEntry& d = g->devices[0];
  d.type = KIVO_MODULE_TYPE;
  d.carrierSession = carrierSession;
  d.session = session;
  d.position = position;
  d.rsrcName = rsrcName;
  d.name = "КИВО " + g->panelTitle;
  return 0;
}

int kivoStartPanel(Globals* g) {
  g->panelState = -1;
  // Every text of the instance comes in the stored language.
  iniLoadfile(g, LanguageFilePath());
  g->imagesPanel = LoadPanelInLanguage(g, 0, gp_uir::IMAGES);
  if (waitPanel <= 0 || ui::panelConstant(waitPanel) != "PANEL")
    waitPanel = ui::loadPanel(0, gp_uir::resource(), gp_uir::PANEL);

  // A quit signal to the program ends the panel as its "Выход" answered
  // "Да" does.
  g->quitHandler = ui::addQuitHandler([g] {
    if (IsInstance(g)) g->quitRequest = 1;
  });

  std::error_code ec;
  g->lastDir = std::filesystem::current_path(ec).string();
  makeTempDir(g);

  g->graphs[GRAPH_TIME].ySteps = 1024;
  g->graphs[GRAPH_SPECTRUM].ySteps = 1000;
  if (gpLoad(g) != 0) {
    // The windows need every node of their tree: without one there is no
    // panel to run.
    MessageforOperatorOK(g, "%s", inLanguage(g, "Не возможно занять память", "Memory cannot be allocated"));
    gpClose(g);
    oscFree(g);
    return -1;
  }
  gpInit(g);
  takeCalibImage(g);
  g->panelState = 1;
  // The spectrum graph's left axis: -90 to 10 (dB).
  GraphRec& spectrum = g->graphs[GRAPH_SPECTRUM];
  if (spectrum.gpPanel > 0)
    ui::setAxisScalingMode(spectrum.gpPanel, gp_uir::GP_GRAPH, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, -90, 10);
  spectrum.yMin = -90;
  spectrum.yMax = 10;
  return 0;
}

extern "C" KIVO_API int32_t kivo_display(Globals* handle) {
  Globals* g = live(handle);
  if (!g) return -1;
  if (g->panelState == 1) {
    ui::displayPanel(g->mainPanel);
    return 0;
  }
  if (g->panelState == -1) return 0;

  if (kivoStartPanel(g) != 0) return 0;
  g->quitRequest = 0;
  runLoop([g] { return g->quitRequest == 0; });
  // A running operation sees the request and ends; then the teardown.
  runLoop([g] { return g->runBusy != 0; });
  gpClose(g);
  oscFree(g);
  return 0;
}

extern "C" KIVO_API int32_t kivo_hide(Globals* handle) {
  Globals* g = live(handle);
  if (!g) return -1;
  if (g->panelState == 1) {
    ui::hidePanel(g->mainPanel);
    if (g->aboutPanel > 0) ui::hidePanel(g->aboutPanel);
  }
  return 0;
}

extern "C" KIVO_API int32_t kivo_close(intptr_t* handle) {
  if (!handle) return -1;
  Globals* g = live(reinterpret_cast<void*>(*handle));
  if (!g) return -1;
  g->quitRequest = 1;
  g->runBusy = 0;
  return 0;
}

int oscFree(Globals* g) {
  if (!IsInstance(g)) return -1;
  if (g->progressPool.joinable()) {
    {
      std::lock_guard lock(g->progressMutex);
      g->progressThread = 0;
    }
    g->progressWake.notify_all();
    g->progressPool.join();
  }
  // The work arrays of the function windows and the store's open files go
  // with the instance.
  fftReleaseWork();
  gstReleaseWork();
  impReleaseWork();
  dtForgetAll(g);
  gpRemoveTempDir(g);
  if (g->tempDirLock >= 0) ::close(g->tempDirLock);
  g->tempDirLock = -1;
  if (g->quitHandler) ui::removeQuitHandler(g->quitHandler);
  g->quitHandler = 0;
  if (g->hostPanel != 0) ui::displayPanel(g->hostPanel);
  gpClose(g);
  // The window tree's records go first, while their panels still stand;
  // the panels go with the main window.
  if (BasePanel* root = g->bpRoot) {
    bp_delBP(root);
    clearNodeRefs(g);
  }
  if (g->panelState != 0) {
    if (g->aboutPanel > 0) ui::discardPanel(g->aboutPanel);
    if (g->imagesPanel > 0) ui::discardPanel(g->imagesPanel);
    if (g->mainPanel > 0) {
      ui::hidePanel(g->mainPanel);
      ui::discardPanel(g->mainPanel);
    }
    g->panelState = 0;
  }
  // The pull-downs of the toolbars went with no panel.
  for (int bar : g->pulldowns)
    ui::discardMenuBar(bar);
  g->pulldowns.clear();
  msrReleaseWork(g);
  FreeGlobals(g);
  return 0;
}
