// The formula engine (not built yet: every formula is refused).
#include "formula/engine.h"

namespace formula {

std::string compile(const std::string&, const Env&, FormulaTable&) { return "Ошибка задания формулы."; }
std::string evaluate(FormulaTable&, const Env&, long long, std::span<double>) { return "Ошибка задания формулы."; }

}  // namespace formula
