// The one stand of the process.
#include <cstdlib>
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

}  // namespace

std::recursive_mutex& standMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

Stand& stand() {
  std::lock_guard lock(standMutex());
  std::optional<Stand>& h = holder();
  if (!h) {
    const char* path = std::getenv(kStandEnv);
    h = path && *path ? loadStandFile(path) : defaultStand();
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
