// kivo_host [RESOURCE [POSITION]]: a host program of the front panel. It
// loads libkivo.so by name, finds the КИВО module (at RESOURCE and
// POSITION when given, else at the first carrier position that holds one,
// in VISA search order), shows its own panel and opens the module's front
// panel in it. Its buttons open, hide and close the panel; "Выход" ends it,
// closing a running panel first. It runs in windows or headless from an
// operator script as P_kivo does (ui_qt/run_program.h), its pictures
// named kivo_<PANEL>.png.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/nestdrv.h"
#include "dynlib/dynlib.h"
#include "host_uir.h"
#include "ui/quit_signals.h"
#include "ui/ui.h"
#include "ui_qt/run_program.h"
#include "visa/visa.h"

namespace {

constexpr int16_t kKivoType = 57;

struct Exports {
  int32_t (*init)(uint32_t, uint16_t, uint16_t, uint16_t, intptr_t*) = nullptr;
  int32_t (*display)(void*) = nullptr;
  int32_t (*hide)(void*) = nullptr;
  int32_t (*close)(intptr_t*) = nullptr;
};

struct Host {
  Exports kivo;
  ViSession rm = VI_NULL;
  std::vector<ViSession> carriers;  // every carrier session the host opened
  ViSession carrier = VI_NULL;      // the one the module sits on
  uint16_t position = 0;
  int panel = 0;
  intptr_t handle = 0;   // the live instance, 0 when none
  bool exitRequested = false;
};

Host host;

void showResult(const char* what, int32_t result) {
  ui::setCtrlVal(host.panel, host_uir::HOST_RESULT, std::string(what) + " " + std::to_string(result));
}

// Makes an instance and runs its panel until it closes; false when
// kivo_init made none (the operator is told).
bool openPanel() {
  intptr_t handle = host.panel;
  const int32_t rc = host.kivo.init(host.carrier, host.position, 1, 0, &handle);
  showResult("kivo_init", rc);
  if (handle == 0) {
    char text[128];
    std::snprintf(text, sizeof text, "Панель КИВО не создана (kivo_init: %d)", int(rc));
    ui::messagePopup("Хост панели КИВО", text);
    return false;
  }
  host.handle = handle;
  const int32_t shown = host.kivo.display(reinterpret_cast<void*>(handle));
  // The first display has torn the instance down: the handle is gone.
  host.handle = 0;
  showResult("kivo_display", shown);
  return true;
}

int closePanel() {
  if (host.handle == 0) return 0;
  const int32_t rc = host.kivo.close(&host.handle);
  showResult("kivo_close", rc);
  return rc;
}

// Finds the first carrier position holding a КИВО module: on the given
// resource, or on every resource VISA lists, in its order.
bool findModule(const char* resource, int position) {
  if (viOpenDefaultRM(&host.rm) < 0) return false;
  std::vector<std::string> candidates;
  if (resource) {
    candidates.push_back(resource);
  } else {
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    ViChar desc[VI_FIND_BUFLEN] = {};
    if (viFindRsrc(host.rm, "?*INSTR", &list, &count, desc) >= 0) {
      for (ViUInt32 i = 0; i < count; ++i) {
        if (i > 0 && viFindNext(list, desc) < 0) break;
        candidates.push_back(desc);
      }
      if (list != VI_NULL) viClose(list);
    }
  }
  for (const std::string& r : candidates) {
    ViSession carrier = VI_NULL;
    if (nestdrv_init(r.c_str(), VI_FALSE, VI_FALSE, &carrier) < 0) continue;
    host.carriers.push_back(carrier);
    for (int p = position > 0 ? position : 1; p <= (position > 0 ? position : 4); ++p) {
      ViInt16 present = 0, type = 0;
      if (nestdrv_m_type_q(carrier, ViInt16(p), &present, &type) >= 0 && present && type == kKivoType) {
        host.carrier = carrier;
        host.position = uint16_t(p);
        return true;
      }
    }
  }
  return false;
}

void closeAll() {
  for (ViSession c : host.carriers) nestdrv_close(c);
  host.carriers.clear();
  if (host.rm != VI_NULL) viClose(host.rm);
  host.rm = VI_NULL;
}

int runHost(const char* resource, int position) {
  if (!findModule(resource, position)) {
    ui::messagePopup("Хост панели КИВО", "Модуль КИВО не найден");
    closeAll();
    return 1;
  }
  host.panel = ui::loadPanel(0, host_uir::resource(), "HOST");
  if (host.panel < 0) {
    closeAll();
    return 2;
  }
  ui::displayPanel(host.panel);
  if (!openPanel()) {
    closeAll();
    return 1;
  }
  if (!host.exitRequested) ui::runUserInterface();
  closeAll();
  return 0;
}

}  // namespace

// Button callbacks of the host panel.
int HostOpen(int, int, int event, void*, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  if (host.handle == 0)
    openPanel();
  else
    showResult("kivo_display", host.kivo.display(reinterpret_cast<void*>(host.handle)));
  return 0;
}

int HostHide(int, int, int event, void*, int, int) {
  if (event == ui::EVENT_COMMIT) showResult("kivo_hide", host.kivo.hide(reinterpret_cast<void*>(host.handle)));
  return 0;
}

int HostClose(int, int, int event, void*, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  if (host.handle == 0)
    showResult("kivo_close", host.kivo.close(&host.handle));
  else
    closePanel();
  return 0;
}

int HostExit(int, int, int event, void*, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  host.exitRequested = true;
  closePanel();
  ui::quitUserInterface(0);
  return 0;
}

int main(int argc, char** argv) {
  // SIGTERM, SIGINT and SIGHUP end the host as its "Выход" does, the
  // panel first as on its own "Выход" answered "Да".
  ui::installQuitSignals();
  std::string error;
  dynlib::Handle lib = dynlib::load("libkivo.so", &error);
  if (lib) {
    host.kivo.init = dynlib::bind<decltype(host.kivo.init)>(lib, "kivo_init", &error);
    host.kivo.display = dynlib::bind<decltype(host.kivo.display)>(lib, "kivo_display", &error);
    host.kivo.hide = dynlib::bind<decltype(host.kivo.hide)>(lib, "kivo_hide", &error);
    host.kivo.close = dynlib::bind<decltype(host.kivo.close)>(lib, "kivo_close", &error);
  }
  if (!lib || !host.kivo.init || !host.kivo.display || !host.kivo.hide || !host.kivo.close) {
    std::fprintf(stderr, "kivo_host: libkivo.so: %s\n", error.c_str());
    return 2;
  }
  const char* resource = argc > 1 ? argv[1] : nullptr;
  int position = 0;
  if (argc > 2) {
    char* end = nullptr;
    const long p = std::strtol(argv[2], &end, 10);
    if (!end || *end != '\0' || p < 1 || p > 4) {
      std::fprintf(stderr, "kivo_host: position %s: a number from 1 to 4\n", argv[2]);
      return 2;
    }
    position = int(p);
  }
  return ui::qt::runProgram("kivo_host", "kivo_", [&] { return runHost(resource, position); },
                            [] { ui::resetAll(); });
}
