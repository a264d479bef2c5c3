// Fuzz target: formula texts, compiled and evaluated by the formula engine
// (front_panel/formula/engine.cpp).
//
// Each input is a formula typed into a computed signal's box, compiled
// against a fixed time graph (C1 and C2 with a record of 40 samples, C3
// without data, M1 the computed signal itself), then evaluated over the
// whole record in two chunks, and once more in one.
//
// Checked: a compile or evaluation result is "" or one of the engine's
// messages; a text over 255 characters is refused; a compiled table keeps
// its capacities, its nodes read only nodes made before them, and its
// signal operands are signals with data other than M1; a failure is
// reported once with the later points 0; where nothing fails, the record
// evaluated in chunks is the record evaluated at once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formula/engine.h"
#include "fuzz_support.h"

namespace {

// The messages, as template texts with at most one %s.
const char* const kCompileMessages[] = {
    "Ошибка задания формулы.\nКоличество открывающихся скобок не соответствует количеству закрывающихся\n",
    "Ошибка задания формулы.\nФормула слишком сложна\n",
    "Ошибка задания параметра: %s\nНет данных сигнала.",
    "Ошибка задания параметра: %s\n",
    "Ошибка задания функции: %s\n",
    "Ошибка задания функции: %s\n Допустимы только SUMj и SUMk.",
    "Невозможно выполнить преобразование Фурье для данного объема данных.",
};
const char* const kEvalMessages[] = {
    "Ошибка операции деления! Деление на ноль!",
    "Деление на ноль!",
    "Невозможно выполнить преобразование Фурье. Ошибка выделения памяти!",
};

bool matches(const std::string& text, const std::string& tmpl) {
  const auto at = tmpl.find("%s");
  if (at == std::string::npos) return text == tmpl;
  const std::string head = tmpl.substr(0, at), tail = tmpl.substr(at + 2);
  return text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

template <std::size_t N>
bool known(const std::string& text, const char* const (&messages)[N]) {
  if (text.empty()) return true;
  for (const char* m : messages)
    if (matches(text, m)) return true;
  return false;
}

constexpr int kPoints = 40;
// The record in two chunks, as the panel evaluates a record piece by piece.
constexpr int kFirstChunk = 17;

const formula::Env& environment() {
  static const formula::Env env = [] {
    formula::Env e;
    e.count = kPoints;
    e.dt = 1e-3;
    e.t0 = -2e-3;
    e.fftDivider = 2;
    formula::Signal c1{"C1", true, {}}, c2{"C2", true, {}};
    for (int i = 0; i < kPoints; ++i) {
      c1.samples.push_back(0.5 * i - 1);            // 0 at point 2: divisions by it fail
      c2.samples.push_back(std::sin(0.3 * i) * 2);  // 0 at point 0
    }
    e.slots.push_back(c1);
    e.slots.push_back(c2);
    e.slots.push_back({"C3", false, {}});
    e.slots.push_back({"M1", true, std::vector<double>(kPoints, 1.0)});
    e.ownSlot = 3;
    return e;
  }();
  return env;
}

bool sameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// How many node runs one point may take: the product of the nested sums'
// turns, bounded; sums within sums multiply.
double pointCost(const formula::FormulaTable& t) {
  double cost = 1;
  for (int k = 0; k < t.nodeCount; ++k) {
    const auto& n = t.nodes[k];
    if (n.op == formula::Operator::Sum && n.sumTo >= n.sumFrom) cost *= n.sumTo - n.sumFrom + 1;
    if (cost > 1e9) break;
  }
  return cost * t.nodeCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const formula::Env& env = environment();
  formula::FormulaTable table;
  const std::string error = formula::compile(text, env, table);
  FUZZ_CHECK(known(error, kCompileMessages), error);
  if (text.size() > std::size_t(formula::kMaxFormulaChars))
    FUZZ_CHECK(error == "Ошибка задания формулы.\nФормула слишком сложна\n", error);
  FUZZ_CHECK(table.nodeCount >= 0 && table.nodeCount <= formula::kMaxNodes);
  for (int k = 0; k < table.nodeCount; ++k) {
    const auto& n = table.nodes[k];
    FUZZ_CHECK(n.operandCount >= 0 && n.operandCount <= formula::kMaxOperands);
    FUZZ_CHECK(n.childCount >= 0 && n.childCount <= formula::kMaxChildren);
    for (int c = 0; c < n.childCount; ++c) FUZZ_CHECK(n.children[c] >= 0 && n.children[c] < k);
    for (int p = 0; p < n.operandCount; ++p) {
      const auto& o = n.operands[p];
      FUZZ_CHECK(o.sign == 1 || o.sign == -1);
      if (o.kind == formula::OperandKind::Node) FUZZ_CHECK(o.index >= 0 && o.index < k);
      if (o.kind == formula::OperandKind::Signal)
        FUZZ_CHECK(o.index == 0 || o.index == 1, "only C1 and C2 have data and are not M1");
    }
    if (n.op == formula::Operator::Sample || n.wholeArray) FUZZ_CHECK(n.slot == 0 || n.slot == 1);
  }
  if (!error.empty()) return 0;
  FUZZ_CHECK(table.nodeCount >= 1);
  FUZZ_CHECK(table.wholeArrayNodes == 0 || (table.wholeArrayNodes == 1 && table.nodeCount == 2));
  if (pointCost(table) > 2e5) return 0;  // nested sums: correct, only slow
  std::vector<double> a(kFirstChunk), b(kPoints - kFirstChunk);
  std::string e1 = formula::evaluate(table, env, 0, a);
  FUZZ_CHECK(known(e1, kEvalMessages), e1);
  std::string e2 = formula::evaluate(table, env, kFirstChunk, b);
  FUZZ_CHECK(known(e2, kEvalMessages), e2);
  // One failure, reported once: the points after it are 0.
  if (!e1.empty()) {
    FUZZ_CHECK(e2.empty());
    for (double v : b) FUZZ_CHECK(v == 0.0);
  }
  if (!e1.empty() || !e2.empty()) return 0;

  // The same record at once, from a table compiled anew.
  formula::FormulaTable fresh;
  FUZZ_CHECK(formula::compile(text, env, fresh).empty(), "a formula compiled once and not twice");
  std::vector<double> all(kPoints);
  const std::string e = formula::evaluate(fresh, env, 0, all);
  FUZZ_CHECK(e.empty(), "failed at once, not in chunks: " + e);
  for (int i = 0; i < kPoints; ++i) {
    const double chunked = i < kFirstChunk ? a[i] : b[i - kFirstChunk];
    FUZZ_CHECK(sameValue(all[i], chunked), "point " + std::to_string(i) + ": " + std::to_string(all[i]) +
                                               " at once, " + std::to_string(chunked) + " in chunks");
  }
  return 0;
}
