// Printing a window of the front panel (see print.h).
#include "gp/print.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "data/dialogs.h"
#include "data/globals.h"
#include "ui/ui.h"
#include "util/launch.h"

int gpPrintPanel(Globals* g, int panel) {
  if (!IsInstance(g)) return -1;
  const bool en = g->language != 0;
  // Each printout gets a file of its own, so that a print command still
  // reading the previous one never sees it overwritten; the directory's
  // files go with it at the teardown.
  static unsigned printNo = 0;
  const std::filesystem::path pdf =
      std::filesystem::path(g->tempDir) / ("print" + std::to_string(++printNo) + ".pdf");
  std::error_code ec;
  if (g->tempDir.empty() || !std::filesystem::is_directory(g->tempDir, ec) || ui::printPanelToPdf(panel, pdf) < 0) {
    MessageforOperatorOK(g, "%s",
                         en ? "The window could not be prepared for printing" : "Не удалось подготовить окно к печати");
    return -1;
  }
  const std::string program = util::programSetting("KIVO_PRINT", "lp");
  std::string error;
  if (!util::launch(program, {pdf.string()}, &error)) {
    MessageforOperatorOK(g, en ? "Cannot start printing \"%s\": %s" : "Не удалось запустить печать \"%s\": %s",
                         program.c_str(), error.c_str());
    return -1;
  }
  return 0;
}
