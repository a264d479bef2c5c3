// The one stand of the process.
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "sim/stand.h"
#include "sim/stand_file.h"

namespace sim {

namespace {

std::optional<Stand>& holder() {
  static std::optional<Stand> installed;
  return installed;
}

// With KIVO_STAND_REPORT set, the stand writes at the end of the process what
// is still open and how often each operation was called, so a test that runs
// a whole program can see that it closed everything.
void writeExitReport() {
  const char* path = std::getenv(kStandReportEnv);
  if (!path || !*path || !holder()) return;
  std::ofstream out(path, std::ios::binary);
  const Stand& s = *holder();
  out << "open " << s.openCount() << '\n';
  for (const auto& [op, n] : s.callCounts()) out << "calls " << op << ' ' << n << '\n';
  for (const std::string& r : s.records()) out << r << '\n';
}

}  // namespace

std::recursive_mutex& standMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

Stand& stand() {
  std::lock_guard lock(standMutex());
  std::optional<Stand>& h = holder();
  if (!h) {
    // Registered after the stand's storage exists, so it runs before that goes.
    static const bool reporting = (std::atexit(writeExitReport), true);
    (void)reporting;
    const char* path = std::getenv(kStandEnv);
    if (path && *path) {
      h = loadStandFile(path);
      h->stateFile = stateFileOf(path);
    } else {
      h = defaultStand();
      h->stateFile = kDefaultStateFile;
    }
    h->clearRuntime();
  }
  return *h;
}

void installStand(Stand s) {
  std::lock_guard lock(standMutex());
  s.clearRuntime();
  holder() = std::move(s);
}

void resetStand() {
  std::lock_guard lock(standMutex());
  holder().reset();
}

void plugWiring(int check) {
  if (check < kWiringNone || check > kWiringSets)
    throw std::out_of_range("cable sets are 0 to 3");
  std::lock_guard lock(standMutex());
  for (Resource& r : stand().resources)
    for (Position& p : r.positions)
      if (p.present && p.type == kKivoType) p.module.wiring = check;
}

Stand defaultStand() {
  Stand s;
  s.addCarrier("VXI0::1::INSTR").putModule(2, kKivoType);
  return s;
}

}  // namespace sim
