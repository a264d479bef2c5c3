// Printing a window of the front panel (see print.h).
#include "gp/print.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "ui/ui.h"
#include "util/launch.h"

int gpPrintPanel(Globals* g, int panel) {
  if (!IsInstance(g)) return -1;
  const char* notPrepared =
      inLanguage(g, "Не удалось подготовить окно к печати", "The window could not be prepared for printing");
  // Each printout is a file of its own in the user's temporary folder, not
  // in the instance's, which goes with the panel: a print command still
  // reading it after the panel has closed keeps it. It is removed once the
  // command has ended.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  std::string name = (folder / "kivo_print_XXXXXX.pdf").string();
  const int fd = ec ? -1 : ::mkstemps(name.data(), 4);
  if (fd < 0) {
    MessageforOperatorOK(g, "%s", notPrepared);
    return -1;
  }
  ::close(fd);
  const std::filesystem::path pdf = name;
  if (ui::printPanelToPdf(panel, pdf) < 0) {
    std::filesystem::remove(pdf, ec);
    MessageforOperatorOK(g, "%s", notPrepared);
    return -1;
  }
  const std::string program = util::programSetting("KIVO_PRINT", "lp");
  std::string error;
  if (!util::launch(program, {pdf.string()}, &error, [pdf] {
        std::error_code ignored;
        std::filesystem::remove(pdf, ignored);
      })) {
    std::filesystem::remove(pdf, ec);
    MessageforOperatorOK(g, inLanguage(g, "Не удалось запустить печать \"%s\": %s", "Cannot start printing \"%s\": %s"),
                         program.c_str(), error.c_str());
    return -1;
  }
  return 0;
}
