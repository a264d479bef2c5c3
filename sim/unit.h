// What makes one simulated КИВО unit differ from another: the seed its
// hidden imperfections are drawn from, the noise of its readings and how its
// acquisitions end. Part of a module's description (stand files keep it);
// the physics itself is sim/physics.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/export.h"

namespace sim {

// Seed of a module that the stand gives no other.
inline constexpr std::uint32_t kDefaultUnitSeed = 1;

// How the module's acquisitions end.
enum class Acquisition {
  Normal,    // ready (bit 0) once the record time has passed
  Never,     // never ready: the ready state stays 0
  NoRecord,  // "ready" once the record time has passed, but without bit 0
};

// What the phase of the sources on the module's inputs counts from: the
// stand's clock, so that each record meets them where the time of its arming
// finds them, or each arming, so that every record meets them alike (a
// test's records, and the pictures of them, are then the same run after
// run).
enum class SourceClock {
  Stand,
  Arming,
};

struct UnitSetup {
  std::uint32_t seed = kDefaultUnitSeed;
  // Noise of each sample, rms, in steps of the reading (1/2048 of the input
  // range on the digitizer, 0.01 dB and 0.05 degree on the amplitude-and-
  // phase path); 0: none.
  double noise = 0;
  Acquisition acquisition = Acquisition::Normal;
  SourceClock sourceClock = SourceClock::Stand;

  bool operator==(const UnitSetup&) const = default;
};

// The stand-file keys of a unit, as unitKeys spells them.
inline constexpr std::string_view kUnitKeys[] = {"Seed", "Noise", "Acquisition", "SourceClock"};

// Stand-file keys of a unit, after the module prefix ("Position2."):
// "seed" (0 to 0xFFFFFFFF), "noise" (a number >= 0), "acquisition"
// (normal, never or norecord) and "sourceclock" (stand or arming), compared
// in lower case. Returns false when
// `key` is none of them; throws std::invalid_argument with the reason for a
// bad value.
SIM_API bool readUnitKey(std::string_view key, std::string_view value,
                         UnitSetup& unit);
// The keys and values that differ from a default unit, spelled for writing.
SIM_API std::vector<std::pair<std::string, std::string>> unitKeys(
    const UnitSetup& unit);

}  // namespace sim
