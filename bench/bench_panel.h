// The benchmarks' front panel: the module at position 2 of the stand's
// carrier VXI0::1::INSTR, assembled headless.
#pragma once

#include <cstdint>
#include <utility>

#include "data/globals.h"
#include "drivers/nestdrv.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "sim/stand.h"

namespace bench {

// The default stand with a 1 MHz sine of 0.8 V on input 1 of the module at
// position 2 and a 3 MHz sine of 0.5 V on its input 2, installed; false
// when the stand has no such carrier.
inline bool installTwoSineStand() {
  sim::Stand stand = sim::defaultStand();
  const int carrierIndex = stand.resourceIndex("VXI0::1::INSTR");
  if (carrierIndex < 0) return false;
  sim::Module& module = stand.resources[std::size_t(carrierIndex)].position(2).module;
  module.sources[0] = {sim::SourceForm::Sine, 0.8, 1e6};
  module.sources[1] = {sim::SourceForm::Sine, 0.5, 3e6};
  sim::installStand(std::move(stand));
  return true;
}

// The carrier session into carrier and the module's panel instance with
// its windows built, or nullptr.  The headless operator must exist first:
// the panel may ask it something while it starts.
inline Globals* openPanel(ViSession& carrier) {
  carrier = VI_NULL;
  if (nestdrv_init("VXI0::1::INSTR", VI_FALSE, VI_FALSE, &carrier) < 0) return nullptr;
  intptr_t handle = 0;
  if (kivo_init(carrier, 2, 1, 0, &handle) != 0 || handle == 0) return nullptr;
  Globals* g = reinterpret_cast<Globals*>(handle);
  return kivoStartPanel(g) == 0 ? g : nullptr;
}

}  // namespace bench
