// The compiled form of a formula (filled in by the engine).
#pragma once

#include <cstdint>

namespace formula {

struct FormulaTable {
  std::int32_t nodeCount = 0;
};

}  // namespace formula

// The panel's records hold one table per computed signal.
using FormulaTable = formula::FormulaTable;
