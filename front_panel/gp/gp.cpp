#include "gp/gp.h"

#include <filesystem>
#include <system_error>

#include "data/dialogs.h"
#include "gp_uir.h"
#include "kivo_drv.h"
#include "ui/ui.h"

int gpLoad(Globals* g) {
  if (!IsInstance(g)) return -1;
  const int main = ui::loadPanel(0, gp_uir::resource(), gp_uir::MAIN);
  if (main < 0) return main;
  g->mainPanel = main;
  // The panel's callback data is the instance, so its callbacks find it.
  ui::installPanelCallback(main, CloseMainPanel, g);
  ui::setPanelAttribute(main, ui::ATTR_TITLE, std::string("КИВО ") + g->panelTitle);
  ui::displayPanel(main);
  return 0;
}

int gpClose(Globals* g) {
  if (!IsInstance(g)) return -1;
  oscClose(g);
  g->quitRequest = 1;
  return 0;
}

void gpRemoveTempDir(Globals* g) {
  if (!IsInstance(g) || !g->tempDirMade || g->tempDir.empty()) return;
  const std::filesystem::path dir = g->tempDir;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) continue;
    // Files and links only; a link is removed, never followed.
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
      std::error_code rm;
      std::filesystem::remove(it->path(), rm);
    }
  }
  std::filesystem::remove(dir, ec);
  if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) g->tempDirMade = false;
}

int CloseMainPanel(int panel, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_CLOSE) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  if (MessageforOperator(g, "%s", g->language ? "Close panel?" : "Завершить работу?") == 0) {
    g->quitRequest = 1;
    gpRemoveTempDir(g);
  }
  return 0;
}
