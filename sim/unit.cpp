/*
 * Reads and writes the unit keys of a module in a stand file. readUnitKey lower-cases the key,
 * parses the value into one UnitSetup field and throws std::invalid_argument on a bad value.
 * unitKeys goes the other way: it emits only the fields that differ from a default-constructed
 * UnitSetup. Both directions use the same name tables, so the spelling that is written is the one
 * that reads back.
 */
#include "sim/unit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {

struct AcquisitionName {
  const char* name;
  Acquisition value;
};
constexpr AcquisitionName kAcquisitions[] = {
    {"normal", Acquisition::Normal},
    {"never", Acquisition::Never},
    {"norecord", Acquisition::NoRecord},
};

struct SourceClockName {
  const char* name;
  SourceClock value;
};
constexpr SourceClockName kSourceClocks[] = {
    {"stand", SourceClock::Stand},
    {"arming", SourceClock::Arming},
};

// Lowers ASCII only; every byte outside A to Z, cp1251 letters included, is left unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

}  // namespace

bool readUnitKey(std::string_view key, std::string_view value,
                 UnitSetup& unit) {
  const std::string k = lower(key);
  const std::string v(value);
  // A seed takes a "0x" prefix for hex. "0x10" switches to base 16 with digits "10" and gives 16.
  // "0x" alone is too short to be seen as hex, so base 10 reads "0", stops at 'x', and the end
  // check throws.
  if (k == "seed") {
    int base = 10;
    std::string_view digits = value;
    if (digits.size() > 2 && digits[0] == '0' &&
        (digits[1] == 'x' || digits[1] == 'X')) {
      base = 16;
      digits.remove_prefix(2);
    }
    unsigned long n = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), n, base);
    // The whole text must be digits and fit 32 bits: "4294967296" fails the range check, and "12a"
    // fails the end check.
    if (digits.empty() || ec != std::errc() ||
        end != digits.data() + digits.size() || n > 0xFFFFFFFFul)
      throw std::invalid_argument("\"" + v + "\" is no seed (0 to 0xFFFFFFFF)");
    unit.seed = std::uint32_t(n);
    return true;
  }
  if (k == "noise") {
    double n = 0;
    const auto [end, ec] =
        std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars also accepts "inf" and "nan", so the isfinite check is what rejects them;
    // negative levels are rejected as well.
    if (value.empty() || ec != std::errc() ||
        end != value.data() + value.size() || !std::isfinite(n) || n < 0)
      throw std::invalid_argument("\"" + v + "\" is no noise level (>= 0)");
    unit.noise = n;
    return true;
  }
  if (k == "acquisition") {
    // The value is compared lower-cased, so "Never" and "NEVER" both select Acquisition::Never.
    for (const AcquisitionName& a : kAcquisitions)
      if (lower(value) == a.name) {
        unit.acquisition = a.value;
        return true;
      }
    throw std::invalid_argument("\"" + v +
                                "\" is no acquisition (normal, never or "
                                "norecord)");
  }
  if (k == "sourceclock") {
    for (const SourceClockName& c : kSourceClocks)
      if (lower(value) == c.name) {
        unit.sourceClock = c.value;
        return true;
      }
    throw std::invalid_argument("\"" + v +
                                "\" is no source clock (stand or arming)");
  }
  // An unknown key leaves the unit untouched, so the caller can go on to try its own keys.
  return false;
}

std::vector<std::pair<std::string, std::string>> unitKeys(
    const UnitSetup& unit) {
  std::vector<std::pair<std::string, std::string>> out;
  // Fields equal to the defaults are left out, so reading the output back gives the same
  // UnitSetup.
  const UnitSetup plain;
  if (unit.seed != plain.seed)
    out.emplace_back("Seed", std::to_string(unit.seed));
  if (unit.noise != plain.noise) {
    char buf[32];
    // %.17g keeps enough digits for the double to read back exactly; 0.1, for example, is written
    // as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", unit.noise);
    out.emplace_back("Noise", buf);
  }
  if (unit.acquisition != plain.acquisition)
    for (const AcquisitionName& a : kAcquisitions)
      if (a.value == unit.acquisition) out.emplace_back("Acquisition", a.name);
  if (unit.sourceClock != plain.sourceClock)
    for (const SourceClockName& c : kSourceClocks)
      if (c.value == unit.sourceClock) out.emplace_back("SourceClock", c.name);
  return out;
}

}  // namespace sim
