#include "gp/main_menu.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bp.h"
#include "data/assembly.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/startup.h"
#include "gp/graph_geometry.h"
#include "gp/panel_config.h"
#include "gp/print.h"
#include "gp/ranges.h"
#include "gp_uir.h"
#include "ui/ui.h"
#include "util/files.h"
#include "util/leftovers.h"

namespace {

// The file dialog of both directions: "*.cfg" in the last directory, which
// it does not change.
int selectConfigFile(Globals* g, bool save, const char* title, std::filesystem::path& chosen) {
  ui::FileSelectRequest request;
  request.defaultDir = g->lastDir;
  request.defaultFile = "*.cfg";
  request.filter = "*.cfg";
  request.title = title;
  request.save = save;
  request.allowCancel = true;
  return ui::fileSelectPopup(request, chosen);
}

// A configuration file is told by ".cfg" anywhere in its path.
bool namesConfigFile(const std::filesystem::path& path) { return path.string().find(".cfg") != std::string::npos; }

void loadConfig(Globals* g) {
  const char* error = inLanguage(g, "Ошибка открытия конфигурации панели", "Error opening panel configuration");
  std::filesystem::path path;
  const int chosen =
      selectConfigFile(g, false, inLanguage(g, "Открыть конфигурацию панели", "Open panel configuration"), path);
  if (chosen < 0) {
    MessageforOperatorOK(g, "%s", error);
    return;
  }
  if (chosen == ui::VAL_NO_FILE_SELECTED || !namesConfigFile(path)) return;

  // The block is the file's first 296 bytes; a longer file gives them.
  std::array<std::uint8_t, kPanelConfigSize> image{};
  std::ifstream in(path, std::ios::binary);
  if (in) in.read(reinterpret_cast<char*>(image.data()), std::streamsize(image.size()));
  const bool complete = in && std::size_t(in.gcount()) == image.size();
  // A file the panel cannot read whole, or whose values the windows cannot
  // show, is refused as a whole: the settings stay as they were.
  if (!complete || !pcCheckImage(image, g->devCount, nullptr)) {
    MessageforOperatorOK(g, "%s", error);
    return;
  }
  g->config = pcFromImage(image);
  gpInit(g);
}

void saveConfig(Globals* g) {
  std::filesystem::path path;
  if (selectConfigFile(g, true, inLanguage(g, "Сохранить конфигурацию панели", "Save panel configuration"), path) <= 0)
    return;
  const char* error =
      inLanguage(g, "Ошибка сохранения конфигурации панели", "Error saving panel configuration to the file");
  if (!namesConfigFile(path)) {
    MessageforOperatorOK(g, "%s", error);
    return;
  }
  std::array<std::uint8_t, kPanelConfigSize> image{};
  pcEncode(g->config, image);
  // Written beside the file and renamed over it: a failed save leaves the
  // old file whole. What a killed save left in the folder goes first.
  util::removeLeftovers(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
  if (!util::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size())))
    MessageforOperatorOK(g, "%s", error);
}

// The choice is stored for the next start; the texts and the check marks
// keep showing the language in effect.
void chooseLanguage(Globals* g, int next) {
  const int previous = g->nextLanguage;
  g->nextLanguage = next;
  const std::filesystem::path path = LanguageFilePath();
  if (iniWritefile(g, path) < 0) {
    // The stored choice stays as it was, and so does the one made before.
    g->nextLanguage = previous;
    const std::string shown = path.string();
    MessageforOperatorOK(g, inLanguage(g, "Ошибка файла конфигурации %s", "Configuration file error %s"),
                         shown.c_str());
    return;
  }
  if (g->nextLanguage != g->language)
    MessageforOperatorOK(g, "%s",
                         inLanguage(g, "Смена языка произойдет при следующем запуске панели",
                                    "Language changes after next panel load"));
}

}  // namespace

void RUXCallback(int menuBar, int menuItem, void*, int) {
  Globals* g = menuInstance(menuBar);
  if (!g) return;
  switch (menuItem) {
    case gp_uir::MENU_FILE_OPEN:
      loadConfig(g);
      break;
    case gp_uir::MENU_FILE_SAVE:
      saveConfig(g);
      break;
    case gp_uir::MENU_SUBMENU_OSC:
      gpPrintPanel(g, g->graphs[GRAPH_TIME].gpPanel);
      break;
    case gp_uir::MENU_SUBMENU_FFT:
      gpPrintPanel(g, g->graphs[GRAPH_SPECTRUM].gpPanel);
      break;
    case gp_uir::MENU_SUBMENU_GST:
      gpPrintPanel(g, g->graphs[GRAPH_HISTOGRAM].gpPanel);
      break;
    case gp_uir::MENU_SUBMENU_MSR:
      gpPrintPanel(g, g->msrPanel);
      break;
    case gp_uir::MENU_SUBMENU_IMP:
      gpPrintPanel(g, g->impPanel);
      break;
    case gp_uir::MENU_FILE_CLOSE:
      // The control panel's exit button asks the same question.
      ExitCallback(g->mainPanel, 0, ui::EVENT_COMMIT, g, 0, 0);
      break;
    case gp_uir::MENU_SUBMENU_4_RUS:
      chooseLanguage(g, 0);
      break;
    case gp_uir::MENU_SUBMENU_4_ENG:
      chooseLanguage(g, 1);
      break;
    default:
      // "Real64", "Real32", "Int16": the data type is fixed.
      break;
  }
}
