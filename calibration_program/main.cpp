// P_kivo: the calibration and check program of the КИВО module.
//
// It runs in real windows.  With KIVO_UI=headless it runs without windows,
// driven by the operator script that KIVO_OPERATOR_SCRIPT names; the
// transcript of popups and windows goes to the file KIVO_TRANSCRIPT names.
// A run whose script went wrong ends with exit code 3.  KIVO_PICTURES, set
// to a folder, shows the headless run in real widgets as well (Qt, offscreen
// where QT_QPA_PLATFORM says so) and keeps there a picture of every window
// each time the program waits for the operator: P_kivo_<panel>.png.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ui/headless.h"
#include "ui/operator_script.h"
#include "ui_qt/qt_backend.h"
#include "vux.h"

namespace {

int runHeadless() {
  ui::headless::Operator op;
  op.onFailure([](const std::string& what) { std::fprintf(stderr, "P_kivo: %s\n", what.c_str()); });
  if (const char* pictures = std::getenv("KIVO_PICTURES"); pictures && *pictures) {
    std::unique_ptr<ui::Backend> view = ui::qt::makeView();
    if (!view) {
      std::fprintf(stderr, "P_kivo: no display for the pictures of the windows\n");
      return 2;
    }
    op.setView(std::move(view));
    const std::filesystem::path dir = pictures;
    op.onIdle([dir] { ui::qt::grabShownPanels(dir, "P_kivo_"); });
  }
  const char* script = std::getenv("KIVO_OPERATOR_SCRIPT");
  if (script && *script) {
    std::string error;
    if (!ui::headless::loadOperatorScript(op, script, &error)) {
      std::fprintf(stderr, "P_kivo: operator script %s: %s\n", script, error.c_str());
      return 3;
    }
  }
  const int rc = WinMain();
  bool scriptFailed = !op.failures().empty();
  if (op.pendingPopups() > 0) {
    std::fprintf(stderr, "P_kivo: %zu expected popups never came\n", op.pendingPopups());
    scriptFailed = true;
  }
  if (op.pendingActions() > 0) {
    std::fprintf(stderr, "P_kivo: %zu scripted actions never ran\n", op.pendingActions());
    scriptFailed = true;
  }
  if (const char* path = std::getenv("KIVO_TRANSCRIPT"); path && *path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& line : op.transcript()) out << line << '\n';
  }
  ResetProgramState();
  return scriptFailed ? 3 : rc;
}

}  // namespace

int main() {
  const char* mode = std::getenv("KIVO_UI");
  if (mode && std::string(mode) == "headless") return runHeadless();
  if (!ui::qt::install()) {
    std::fprintf(stderr, "P_kivo: no display for the windows (set DISPLAY, or run under xvfb-run)\n");
    return 2;
  }
  const int rc = WinMain();
  ResetProgramState();
  return rc;
}
