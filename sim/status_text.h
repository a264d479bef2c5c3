// Names and operator texts of the statuses that VISA and the simulated
// drivers return.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/export.h"
#include "visa/visa.h"

namespace sim {

// The text for a status (UTF-8, well under 256 bytes); nullopt for a status
// this stand never returns.
SIM_API std::optional<std::string> statusText(ViStatus status);
// The constant's name ("VI_ERROR_TMO"); empty for an unknown status.
SIM_API std::string_view statusName(ViStatus status);
// The status a name stands for (exact, upper case); nullopt when unknown.
SIM_API std::optional<ViStatus> statusByName(std::string_view name);

}  // namespace sim
