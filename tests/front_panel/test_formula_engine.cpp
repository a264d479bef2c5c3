// The formula engine: compiling texts into node tables and evaluating them
// point by point, against signals held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formula/engine.h"

namespace {

using formula::Env;
using formula::FormulaTable;
using formula::Operator;
using formula::OperandKind;

// The record has 16 points, and point i lies at time -2 + 0.5*i. So point 4 is t=0 and point 15 is
// t=5.5.
constexpr long long kPoints = 16;
constexpr double kDt = 0.5, kT0 = -2.0;

// C1's samples as a function of the index: 1.0 at i=0, rising by 0.25 per point (i=4 gives 2.0).
// The cases compute expectations from this rather than from the stored samples.
double c1(long long i) { return 1.0 + 0.25 * double(i); }
// Mirrors env.t0 + i*env.dt, so the expected t of any point follows the record's own timing.
double tOf(long long i) { return kT0 + double(i) * kDt; }

// The time graph: C1 with data, C2 without, the computed M1 (the signal
// the formula is for) and F1.
Env makeEnv(int language = 0) {
  // The slot order fixes the signal indices the compiler reports: C1 is 0, C2 is 1, M1 is 2 and F1
  // is 3. Tables check C1 against index 0.
  Env env;
  env.count = kPoints;
  env.dt = kDt;
  env.t0 = kT0;
  env.language = language;
  // C1 is flagged as having data and holds one sample per point. C2 below is flagged as having
  // none and holds no samples.
  formula::Signal s1{"C1", true, {}};
  for (long long i = 0; i < kPoints; ++i) s1.samples.push_back(c1(i));
  env.slots.push_back(s1);
  env.slots.push_back({"C2", false, {}});
  // M1 holds real samples, and ownSlot marks it as slot 2. The no-data refusals of "M1*2" and
  // "M1(t)" therefore come from being the formula's own signal, not from empty samples.
  env.slots.push_back({"M1", true, std::vector<double>(kPoints, 7.0)});
  // F1 is a constant -3 at every point, so "F1-C1" gives -3 - c1(i) and "F1(0)*2" gives -6.
  env.slots.push_back({"F1", true, std::vector<double>(kPoints, -3.0)});
  env.ownSlot = 2;
  return env;
}

// One formula text, the language it is compiled in, and what compiling and evaluating it must
// produce.
struct Case {
  std::string text;
  int language;
  std::string compileError;              // "" : compiles
  // Only called for points before failsAt. That is why "1/(0*t)" can leave it null with failsAt 0.
  std::function<double(long long)> value;  // the value at point i (when it compiles)
  std::string evalError = {};            // the evaluation's message
  // -1 means no failure is expected. Otherwise every point from this index to the end must read
  // exactly 0.
  long long failsAt = -1;                // from this point on the values are 0
};

// Builds the deep nesting used by the limit cases, e.g. 50 "(" around "t".
std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

// Gives n operands joined by "+": sumOfOnes(10) is "1+1+1+1+1+1+1+1+1+1", whose value is 10, at
// the limit of operands in one node.
std::string sumOfOnes(int terms) {
  std::string r = "1";
  for (int k = 1; k < terms; ++k) r += "+1";
  return r;
}

// Messages are compared byte for byte, trailing newline included, so any change of wording in the
// engine fails these cases.
const std::string kParenRu =
    "Ошибка задания формулы.\nКоличество открывающихся скобок не соответствует количеству закрывающихся\n";
const std::string kParenEn = "Formula error.\nThe number of opening parentheses do not match the number of closing\n";
const std::string kComplexRu = "Ошибка задания формулы.\nФормула слишком сложна\n";
const std::string kComplexEn = "Formula error.\nThe formula is too complex\n";
std::string paramRu(const std::string& s) { return "Ошибка задания параметра: " + s + "\n"; }
std::string paramEn(const std::string& s) { return "Error parameter setting: " + s + "\n"; }
// The expected texts differ between languages beyond the wording: the English no-data text has a
// space after the newline and the Russian one does not. They are matched exactly as written.
std::string noDataRu(const std::string& s) { return "Ошибка задания параметра: " + s + "\nНет данных сигнала."; }
std::string noDataEn(const std::string& s) { return "Error parameter setting: " + s + "\n Absent data."; }
std::string funcRu(const std::string& s) { return "Ошибка задания функции: " + s + "\n"; }
std::string funcEn(const std::string& s) { return "Error function setting: " + s + "\n"; }
std::string sumVarRu(const std::string& s) { return "Ошибка задания функции: " + s + "\n Допустимы только SUMj и SUMk."; }
std::string sumVarEn(const std::string& s) {
  return "Error function setting: " + s + "\n Only SUMj and SUMk are acceptable.";
}
// Division messages differ by language. The Russian ctg case expects only the second sentence, the
// English cases one shared text.
const std::string kDivRu = "Ошибка операции деления! Деление на ноль!";
const std::string kZeroEn = "Zero division error!";

// A point function that ignores the index, for results the same at every point.
auto constant(double v) {
  return [v](long long) { return v; };
}

TEST(FormulaEngine, TextsCompileAndEvaluateAsWritten) {
  // Each case is compiled and evaluated on its own. Some worked results: "2^3^2" reads left to
  // right as (2^3)^2 = 64, while "2+3*4" gives 14, so + and - still bind more loosely.
  // "SUMj1:3(SUMk1:2(j*k))" gives (1+2+3)*(1+2) = 18. In "SUMk0:3(SUMk1:2(k))" the inner sum gives
  // 3 for each of the 4 outer values, so 12. In "SUMj0:2(1/(j-1))", j=0 gives -1, j=1 fails and
  // keeps that -1, and j=2 gives 1, so the total is -1.
  const std::vector<Case> cases = {
      // Operands.
      {"t", 0, "", tOf},
      {"5", 0, "", constant(5)},
      {"i", 0, "", [](long long i) { return double(i); }},
      {"pi", 0, "", constant(3.141592653589793)},
      {"2*PI", 0, "", constant(2 * 3.141592653589793)},
      {"j", 0, "", constant(0)},
      {"1.5e2+2.25", 0, "", constant(152.25)},
      {"1e-5*t", 0, "", [](long long i) { return 1e-5 * tOf(i); }},
      {"1E-5*t", 0, "", [](long long i) { return 1e-5 * tOf(i); }},
      {"10e+6*2", 0, "", constant(2e7)},
      {"C1*2+1", 0, "", [](long long i) { return 2 * c1(i) + 1; }},
      {"-C1*2", 0, "", [](long long i) { return -2 * c1(i); }},
      {"C1^2", 0, "", [](long long i) { return c1(i) * c1(i); }},
      {"F1-C1", 0, "", [](long long i) { return -3 - c1(i); }},
      {" t * 0 + 1 ", 0, "", constant(1)},
      // Left to right, no precedence among * / ^; each binds its neighbours.
      {"2*3+4", 0, "", constant(10)},
      {"2+3*4", 0, "", constant(14)},
      {"2^3^2", 0, "", constant(64)},
      {"2*3^2", 0, "", constant(36)},
      {"8/2/2", 0, "", constant(2)},
      {"1-2*3", 0, "", constant(-5)},
      {"-(t+1)", 0, "", [](long long i) { return -(tOf(i) + 1); }},
      {"2*(t+1)", 0, "", [](long long i) { return 2 * (tOf(i) + 1); }},
      {"((((t))))", 0, "", tOf},
      // Functions, by whole and partial names.
      {"-sin(t)", 0, "", [](long long i) { return -std::sin(tOf(i)); }},
      {"2^sin(t)", 0, "", [](long long i) { return std::pow(2, std::sin(tOf(i))); }},
      {"cos(t)", 0, "", [](long long i) { return std::cos(tOf(i)); }},
      {"co(t)", 0, "", [](long long i) { return std::cos(tOf(i)); }},
      {"tg(0.5)", 0, "", constant(std::tan(0.5))},
      {"0.01*tg(1+2*Pi*t*10e+6)", 0, "",
       [](long long i) { return 0.01 * std::tan(1 + 2 * 3.141592653589793 * tOf(i) * 10e6); }},
      {"tan(0.5)", 0, "", constant(std::tan(0.5))},
      {"ta(0.5)", 0, "", constant(std::tan(0.5))},
      {"ctg(0.5)", 0, "", constant(1 / std::tan(0.5))},
      {"g(0.5)", 0, "", constant(1 / std::tan(0.5))},
      {"log(100)", 0, "", constant(2)},
      {"lo(1000)", 0, "", constant(3)},
      {"ln(2)", 0, "", constant(std::log(2.0))},
      {"exp(1)", 0, "", constant(std::exp(1.0))},
      {"T(i)", 0, "", [](long long i) { return double(i) * kDt; }},
      {"D(i-3)", 0, "", [](long long i) { return i == 3 ? 1.0 : 0.0; }},
      {"D(1e-17)", 0, "", constant(1)},
      {"E(i-3)", 0, "", [](long long i) { return i > 3 ? 1.0 : 0.0; }},
      {"E(0-1)", 0, "", constant(0)},
      {"E((0-1)^0.5)", 0, "", constant(1)},  // not a number
      {"E(2.3e-16)", 0, "", constant(1)},
      {"E(2.2e-16)", 0, "", constant(0)},
      {"C(t)", 0, "", c1},
      {"F1(0)*2", 0, "", constant(-6)},
      // Sums; a sum inside a sum runs afresh for every outer value.
      {"SUMj0:10(j)", 0, "", constant(55)},
      {"SUMk1:3(k*k)", 0, "", constant(14)},
      {"SUMj1:3(SUMk1:2(j*k))", 0, "", constant(18)},
      {"SUMj3:1(j)", 0, "", constant(0)},
      // An inner sum over the same variable shadows it in its group only.
      {"SUMk0:3(SUMk1:2(k))", 0, "", constant(12)},
      {"SUMk0:3(SUMk1:1(j))", 0, "", constant(0)},
      {"SUMj0:16(1)", 0, "", constant(17)},
      {"SUMj0:2(j)+SUMk0:3(k)", 0, "", constant(9)},
      {"i+SUMj0:3(C1)", 0, "", [](long long i) { return double(i) + 4 * c1(i); }},
      // A failure inside a sum is silent and keeps the node's last result.
      {"SUMj0:2(1/(j-1))", 0, "", constant(-1)},
      // Nodes of a sum run only for the values the sum takes (j = 4 never).
      {"SUMj1:3(1/(j-4))", 0, "", constant(-1.0 / 3 - 1.0 / 2 - 1.0)},
      // Operator failures: the failing point and every later one are 0.
      {"1/(i-5)", 0, "", [](long long i) { return 1.0 / double(i - 5); }, kDivRu, 5},
      {"1/(i-5)", 1, "", [](long long i) { return 1.0 / double(i - 5); }, kZeroEn, 5},
      {"ctg(i-5)", 0, "", [](long long i) { return 1 / std::tan(double(i - 5)); }, "Деление на ноль!", 5},
      {"ctg(i-5)", 1, "", [](long long i) { return 1 / std::tan(double(i - 5)); }, kZeroEn, 5},
      {"1/(0*t)", 0, "", nullptr, kDivRu, 0},
      // Parentheses.
      {"(t", 0, kParenRu, nullptr},
      {"(t", 1, kParenEn, nullptr},
      {"t)+(t", 0, kParenRu, nullptr},
      {")t(", 0, kParenRu, nullptr},
      // Signals without data, and the formula's own signal.
      {"C2", 0, noDataRu("C2"), nullptr},
      {"C2", 1, noDataEn("C2"), nullptr},
      {"1+C2*3", 0, noDataRu("C2"), nullptr},
      {"M1*2", 0, noDataRu("M1"), nullptr},
      {"M1(t)", 0, noDataRu("M1"), nullptr},
      {"FFT(M1)", 0, noDataRu("M1"), nullptr},
      {"FFT(C2)", 0, noDataRu("C2"), nullptr},
      // Operands that are no operand: quoted from their second character on.
      {".5*t", 0, paramRu(".5*t"), nullptr},
      {".5*t", 1, paramEn(".5*t"), nullptr},
      {".5", 0, paramRu(".5"), nullptr},
      {"0x10", 0, paramRu("0x10"), nullptr},
      {"1,5", 0, paramRu("1,5"), nullptr},
      {"inf", 0, paramRu("inf"), nullptr},
      {"nan", 0, paramRu("nan"), nullptr},
      {"1.", 0, paramRu("1."), nullptr},
      {"1e+", 0, paramRu("1e+"), nullptr},
      {"1e999", 0, paramRu("1e999"), nullptr},
      {"2*-3", 0, paramRu("-3"), nullptr},
      {"2t", 0, paramRu("2t"), nullptr},
      {"C1C2", 0, paramRu("C1C2"), nullptr},
      {"pix", 0, paramRu("pix"), nullptr},
      {"x+1", 0, paramRu("x+1"), nullptr},
      {"2++3", 0, paramRu("+3"), nullptr},
      {"2+", 0, paramRu(""), nullptr},
      // References are the compiler's own.
      {"R0", 0, paramRu("R0"), nullptr},
      {"t+R0", 0, paramRu("R0"), nullptr},
      {"sin(t)+R1", 0, paramRu("R1"), nullptr},
      // Empty formulas and groups.
      {"", 0, paramRu(""), nullptr},
      {"   ", 0, paramRu(""), nullptr},
      {"()", 0, paramRu("()"), nullptr},
      {"sin()", 0, paramRu("sin()"), nullptr},
      {"1+()", 0, paramRu("()"), nullptr},
      // Terms with no sign between them.
      {"(t)x", 0, paramRu("(t)x"), nullptr},
      {"(t)2", 0, paramRu("(t)2"), nullptr},
      {"(t)(t)", 0, funcRu("(t)"), nullptr},
      {"(t)sin(t)", 0, funcRu("(t)sin"), nullptr},
      // Function names.
      {"xyz(t)", 0, funcRu("xyz"), nullptr},
      {"xyz(t)", 1, funcEn("xyz"), nullptr},
      {"2sin(t)", 0, funcRu("2sin"), nullptr},
      {"2(t)", 0, funcRu("2"), nullptr},
      {"SUMx0:10(j)", 0, sumVarRu("SUMx0:10"), nullptr},
      {"SUMx0:10(j)", 1, sumVarEn("SUMx0:10"), nullptr},
      {"SUM(j)", 0, sumVarRu("SUM"), nullptr},
      {"SUMj0:17(j)", 0, funcRu("SUMj0:17"), nullptr},
      {"SUMj0:17(j)", 1, funcEn("SUMj0:17"), nullptr},
      {"SUMj0(j)", 0, funcRu("SUMj0"), nullptr},
      {"SUMj0:(j)", 0, funcRu("SUMj0:"), nullptr},
      {"SUMj0:3x(j)", 0, funcRu("SUMj0:3x"), nullptr},
      {"SUMj0x10:3(j)", 0, funcRu("SUMj0x10:3"), nullptr},
      // FFT and IFFT stand alone over one signal.
      {"FFT(C1)+1", 0, funcRu("FFT"), nullptr},
      {"2*IFFT(C1)", 0, funcRu("IFFT"), nullptr},
      {"FFT(FFT(C1))", 0, funcRu("FFT"), nullptr},
      {"FFT(t)", 0, paramRu("t"), nullptr},
      {"FFT(-C1)", 0, paramRu("-C1"), nullptr},
      // Limits: 255 characters, 50 nodes, 10 operands in a node.
      {"t" + std::string(254, ' '), 0, "", tOf},
      {"t" + std::string(255, ' '), 0, kComplexRu, nullptr},
      {"t" + std::string(255, ' '), 1, kComplexEn, nullptr},
      {sumOfOnes(10), 0, "", constant(10)},
      {sumOfOnes(11), 0, kComplexRu, nullptr},
      {repeat("(", 50) + "t" + repeat(")", 50), 0, "", tOf},
      {repeat("(", 51) + "t" + repeat(")", 51), 0, kComplexRu, nullptr},
      {repeat("(t)+", 9) + "(t)", 0, "", [](long long i) { return 10 * tOf(i); }},
      {repeat("sin(", 25) + "t" + repeat(")", 25), 0, "",
       [](long long i) {
         // Applies sin 25 times starting from the point's t, matching the 25 nested calls in the
         // text. One level more is expected to be refused as too complex.
         double v = tOf(i);
         for (int k = 0; k < 25; ++k) v = std::sin(v);
         return v;
       }},
      {repeat("sin(", 26) + "t" + repeat(")", 26), 0, kComplexRu, nullptr},
  };
  // Every case gets a fresh record in its own language and an empty table, so nothing carries over
  // between cases.
  for (const Case& c : cases) {
    // Names the formula and language in any failure message from the checks below.
    SCOPED_TRACE("formula \"" + c.text + "\" language " + std::to_string(c.language));
    const Env env = makeEnv(c.language);
    FormulaTable table;
    // An empty returned string means the text compiled. Otherwise it is the message shown to the
    // user.
    const std::string error = formula::compile(c.text, env, table);
    EXPECT_EQ(error, c.compileError);
    // Evaluation is skipped whenever either side reports an error. A mismatch has already been
    // reported by the check above.
    if (!error.empty() || !c.compileError.empty()) continue;
    // Nodes read only nodes made before them, within the capacities.
    ASSERT_GE(table.nodeCount, 1);
    ASSERT_LE(table.nodeCount, formula::kMaxNodes);
    // Every node operand and child must point to an earlier node, so evaluating nodes in index
    // order finds each input already computed.
    for (int k = 0; k < table.nodeCount; ++k) {
      const auto& n = table.nodes[k];
      for (int p = 0; p < n.operandCount; ++p) {
        if (n.operands[p].kind == OperandKind::Node) {
          EXPECT_LT(n.operands[p].index, k);
        }
      }
      for (int ch = 0; ch < n.childCount; ++ch) EXPECT_LT(n.children[ch], k);
    }
    // Pre-filled with -99, so a point the evaluator leaves unwritten cannot pass as a 0 result.
    std::vector<double> out(kPoints, -99.0);
    // Evaluates all 16 points starting at point 0. The returned string is the failure message, or
    // empty.
    EXPECT_EQ(formula::evaluate(table, env, 0, out), c.evalError);
    for (long long i = 0; i < kPoints; ++i) {
      // For "1/(i-5)" with failsAt 5, points 0 to 4 expect 1/(i-5) (point 0 gives -0.2) and points
      // 5 to 15 expect 0.
      const double expect = c.failsAt >= 0 && i >= c.failsAt ? 0.0 : c.value(i);
      // A relative tolerance, never tighter than 1e-12 in absolute terms, so large results like
      // 2e7 are not held to absolute precision.
      EXPECT_NEAR(out[i], expect, 1e-12 * std::max(1.0, std::fabs(expect))) << "at point " << i;
    }
  }
}

TEST(FormulaEngine, TablesHoldTheNodesOfTheText) {
  const Env env = makeEnv();
  FormulaTable t;
  ASSERT_EQ(formula::compile("t", env, t), "");
  ASSERT_EQ(t.nodeCount, 1);
  // A lone operand still becomes a node: an Add with one operand.
  EXPECT_EQ(t.nodes[0].op, Operator::Add);
  ASSERT_EQ(t.nodes[0].operandCount, 1);
  EXPECT_EQ(t.nodes[0].operands[0].kind, OperandKind::Variable);
  // A variable operand stores the enum value of the variable as its index.
  EXPECT_EQ(t.nodes[0].operands[0].index, int(formula::Variable::T));

  ASSERT_EQ(formula::compile("5", env, t), "");
  ASSERT_EQ(t.nodeCount, 1);
  EXPECT_EQ(t.nodes[0].operands[0].kind, OperandKind::Constant);
  EXPECT_EQ(t.nodes[0].operands[0].value, 5.0);

  // 2*3+4: the product, then the sum of it and 4.
  ASSERT_EQ(formula::compile("2*3+4", env, t), "");
  // "2*3+4" gives the Multiply as node 0. The Add refers to it by index 0 and holds 4 as a
  // constant. Its one child is the node it reads.
  ASSERT_EQ(t.nodeCount, 2);
  EXPECT_EQ(t.nodes[0].op, Operator::Multiply);
  EXPECT_EQ(t.nodes[1].op, Operator::Add);
  ASSERT_EQ(t.nodes[1].operandCount, 2);
  EXPECT_EQ(t.nodes[1].operands[0].kind, OperandKind::Node);
  EXPECT_EQ(t.nodes[1].operands[0].index, 0);
  EXPECT_EQ(t.nodes[1].operands[1].value, 4.0);
  EXPECT_EQ(t.nodes[1].childCount, 1);

  // -sin(t): the sign is carried by a final sum node; C1 is slot 0.
  ASSERT_EQ(formula::compile("-sin(C1)", env, t), "");
  ASSERT_EQ(t.nodeCount, 3);
  // Signals are referred to by slot index, not by name; C1 is slot 0 in makeEnv.
  EXPECT_EQ(t.nodes[0].operands[0].kind, OperandKind::Signal);
  EXPECT_EQ(t.nodes[0].operands[0].index, 0);
  EXPECT_EQ(t.nodes[1].op, Operator::Sin);
  EXPECT_EQ(t.nodes[2].op, Operator::Add);
  EXPECT_EQ(t.nodes[2].operands[0].sign, -1);

  // SUMj0:10: bounds and the loop variable set at once.
  ASSERT_EQ(formula::compile("SUMj2:10(j)", env, t), "");
  // The sum sits at node 1. Both bounds are parsed to doubles, and compiling already sets vars.j
  // to the lower bound 2. No node needs the whole array.
  EXPECT_EQ(t.nodes[1].op, Operator::Sum);
  EXPECT_EQ(t.nodes[1].sumFrom, 2.0);
  EXPECT_EQ(t.nodes[1].sumTo, 10.0);
  EXPECT_EQ(t.vars.j, 2.0);
  EXPECT_EQ(t.wholeArrayNodes, 0);

  // The transform is counted as a whole-array node and records the slot it reads, here C1's slot
  // 0.
  ASSERT_EQ(formula::compile("FFT(C1)", env, t), "");
  EXPECT_EQ(t.wholeArrayNodes, 1);
  EXPECT_EQ(t.nodes[1].slot, 0);
}

// After a failure the table gives zeros without a new message; a table that
// did not compile gives zeros.
TEST(FormulaEngine, AFailureIsReportedOnceAndLaterChunksAreZero) {
  const Env env = makeEnv();
  FormulaTable t;
  // The division fails at point 5 of the first 8-point chunk.
  ASSERT_EQ(formula::compile("1/(i-5)+2", env, t), "");
  std::vector<double> a(8), b(8);
  EXPECT_EQ(formula::evaluate(t, env, 0, a), kDivRu);
  // Point 4 still computes 1/(4-5)+2 = 1.
  EXPECT_EQ(a[4], 1.0 / -1 + 2);
  EXPECT_EQ(a[5], 0.0);
  // The second chunk, from point 8, returns no message but only zeros: the failure stays recorded
  // in the table.
  EXPECT_EQ(formula::evaluate(t, env, 8, b), "");
  EXPECT_EQ(b, std::vector<double>(8, 0.0));

  std::vector<double> c(4, 5.0);
  // Recompiling a bad text into the same table leaves a table that only writes zeros, overwriting
  // the 5.0 fill without any message.
  EXPECT_NE(formula::compile("(t", env, t), "");
  EXPECT_EQ(formula::evaluate(t, env, 0, c), "");
  EXPECT_EQ(c, std::vector<double>(4, 0.0));
}

// The stop check is asked once per 65,536 points and sum terms together,
// its count going on from one evaluation to the next; a stop ends the
// evaluation at once, the point in hand unfinished, and later evaluations
// do nothing.
TEST(FormulaEngine, AStopCheckCountsTheTermsOfSumsAsPoints) {
  Env env = makeEnv();
  // With the default 16 points, "SUMj0:17" is refused, so a bound of 1000000 needs a record at
  // least that long.
  env.count = 1000000;  // a sum's bounds lie within the record
  FormulaTable t;
  ASSERT_EQ(formula::compile("SUMj0:1000000(j)", env, t), "");
  int asked = 0;
  bool stop = false;
  formula::StopCheck check;
  // Counts each call and answers with the current stop flag.
  check.stop = [&] { return ++asked, stop; };
  std::vector<double> one(1);
  EXPECT_EQ(formula::evaluate(t, env, 0, one, &check), "");
  // 0+1+...+1000000 = 1000000*1000001/2 = 500000500000.
  EXPECT_EQ(one[0], 500000500000.0);
  // The 1000001 terms plus the one point make 1000002 counts. 1000002/65536 is 15.26, so the check
  // was asked 15 times.
  EXPECT_EQ(asked, 15) << "1,000,001 terms and the point";
  // The remainder, 1000002 - 983040 = 16962, stays in the check and carries into the next
  // evaluation.
  EXPECT_EQ(check.counted, 1000002 - 15 * 65536);

  // The next check comes 65536 - 16962 = 48574 counts later, inside point 1's sum. It now answers
  // stop, so both points stay 0 in place of the 9.0 fill.
  stop = true;
  std::vector<double> two(2, 9.0);
  EXPECT_EQ(formula::evaluate(t, env, 1, two, &check), "");
  EXPECT_TRUE(check.stopped);
  EXPECT_EQ(asked, 16) << "stopped at the first check inside the sum";
  EXPECT_EQ(two, std::vector<double>(2, 0.0));
  // Once stopped, evaluation no longer calls the check, so asked stays 16.
  EXPECT_EQ(formula::evaluate(t, env, 3, two, &check), "");
  EXPECT_EQ(asked, 16);

  // Plain points count alone.
  FormulaTable i;
  ASSERT_EQ(formula::compile("i", env, i), "");
  // A new check starts its count at 0. asked is reset only after the lambda is set, before
  // evaluating.
  formula::StopCheck points;
  points.stop = [&] { return ++asked, false; };
  std::vector<double> many(3 * 65536 - 1);
  asked = 0;
  EXPECT_EQ(formula::evaluate(i, env, 0, many, &points), "");
  // 3*65536 - 1 = 196607 points pass two full multiples of 65536, so there are two checks.
  EXPECT_EQ(asked, 2);
  // The last point still holds its own index, 196606, so no check stopped the run.
  EXPECT_EQ(many.back(), double(many.size() - 1));
}

// Index and time must continue across chunks, taken from the first point of each chunk rather than
// restarting at 0.
TEST(FormulaEngine, IndexAndTimeRunOnOverTwoChunks) {
  Env env = makeEnv();
  constexpr long long kChunk = 1048576;
  env.count = 2 * kChunk;
  env.dt = 4e-10;
  env.t0 = -1e-6;  // the pretrigger
  FormulaTable i, t;
  ASSERT_EQ(formula::compile("i", env, i), "");
  ASSERT_EQ(formula::compile("t", env, t), "");
  std::vector<double> out(kChunk);
  for (long long first = 0; first < env.count; first += kChunk) {
    ASSERT_EQ(formula::evaluate(i, env, first, out), "");
    // In the second chunk, out[0] must be 1048576, not 0.
    for (long long k = 0; k < kChunk; ++k) ASSERT_EQ(out[k], double(first + k));
    ASSERT_EQ(formula::evaluate(t, env, first, out), "");
    // Time is checked every 4099th point within a few ulps, since t0 plus index times dt is
    // rounded.
    for (long long k = 0; k < kChunk; k += 4099) ASSERT_DOUBLE_EQ(out[k], -1e-6 + double(first + k) * 4e-10);
  }
  // The last point must equal exactly -1e-6 + 2097151*4e-10, computed in the same form.
  EXPECT_EQ(out.back(), -1e-6 + double(2 * kChunk - 1) * 4e-10);
}

// C1 = 3 cos at bin 4 + 1 cos at bin 20 over 64 points.
Env transformEnv(int divider) {
  // A 64-point record whose C1 is replaced by a cosine of amplitude 3 at bin 4 plus one of
  // amplitude 1 at bin 20.
  Env env = makeEnv();
  env.count = 64;
  env.fftDivider = divider;
  // makeEnv already filled C1 with 16 samples, and these must be dropped first.
  env.slots[0].samples.clear();
  for (int k = 0; k < 64; ++k)
    env.slots[0].samples.push_back(3 * std::cos(2 * M_PI * 4 * k / 64) + std::cos(2 * M_PI * 20 * k / 64));
  return env;
}

// Evaluates the table over the record in chunks of the given size.
std::vector<double> inChunks(FormulaTable& t, const Env& env, long long chunk) {
  // Any chunk size works. With 64 points and chunks of 24, the chunks are 24, 24 and 16, the last
  // one short.
  std::vector<double> all;
  for (long long first = 0; first < env.count; first += chunk) {
    std::vector<double> out(std::min(chunk, env.count - first));
    EXPECT_EQ(formula::evaluate(t, env, first, out), "");
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

TEST(FormulaEngine, TransformsCoverTheWholeRecordChunkByChunk) {
  struct Want {
    const char* text;
    int divider;
    std::function<double(int)> value;
  };
  // The FFT output gives each cosine's amplitude at its bin. Divider 2 zeroes bins from 64/4 = 16
  // up, so bin 20 goes and bin 4 stays. IFFT of C1 with divider 1 gives C1 back, and with divider
  // 2 loses the bin-20 cosine. Dividers 0 and -5 act as 1.
  const std::vector<Want> wants = {
      {"FFT(C1)", 1, [](int k) { return k == 4 ? 3.0 : k == 20 ? 1.0 : 0.0; }},
      {"FFT(C1)", 0, [](int k) { return k == 4 ? 3.0 : k == 20 ? 1.0 : 0.0; }},  // m < 1 counts as 1
      {"FFT(C1)", 2, [](int k) { return k == 4 ? 3.0 : 0.0; }},                  // zero from n / 4
      {"IFFT(C1)", 1,
       [](int k) { return 3 * std::cos(2 * M_PI * 4 * k / 64) + std::cos(2 * M_PI * 20 * k / 64); }},
      {"IFFT(C1)", 2, [](int k) { return 3 * std::cos(2 * M_PI * 4 * k / 64); }},
      {"IFFT(C1)", -5,
       [](int k) { return 3 * std::cos(2 * M_PI * 4 * k / 64) + std::cos(2 * M_PI * 20 * k / 64); }},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(std::string(w.text) + " m=" + std::to_string(w.divider));
    const Env env = transformEnv(w.divider);
    FormulaTable whole, parts;
    // Two tables from one text: one read as a single 64-point chunk, the other in chunks of 24.
    // Their results must match exactly, so the transform covers the whole record whatever the
    // chunking.
    ASSERT_EQ(formula::compile(w.text, env, whole), "");
    ASSERT_EQ(formula::compile(w.text, env, parts), "");
    const std::vector<double> a = inChunks(whole, env, 64), b = inChunks(parts, env, 24);
    ASSERT_EQ(a.size(), 64u);
    EXPECT_EQ(a, b);
    for (int k = 0; k < 64; ++k) EXPECT_NEAR(a[k], w.value(k), 1e-9) << "at " << k;
  }
  // A record too long for the transform is refused.
  Env big = transformEnv(1);
  // A count equal to kTransformLimit is refused and one less is accepted, so the limit itself is
  // excluded.
  big.count = formula::kTransformLimit;
  FormulaTable t;
  EXPECT_EQ(formula::compile("FFT(C1)", big, t),
            "Невозможно выполнить преобразование Фурье для данного объема данных.");
  big.count = formula::kTransformLimit - 1;
  EXPECT_EQ(formula::compile("IFFT(C1)", big, t), "");
}

}  // namespace
