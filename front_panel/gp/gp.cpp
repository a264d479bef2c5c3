#include "gp/gp.h"

#include <filesystem>
#include <system_error>

#include "gp/store.h"
#include "kivo_drv.h"

int gpClose(Globals* g) {
  if (!IsInstance(g)) return -1;
  for (int kind = 0; kind < 3; ++kind)
    for (int i = 0; i < g->kindCount[kind] && i < SIGNALS_PER_KIND; ++i) dtClose(g, g->kindList[kind][i]);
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
