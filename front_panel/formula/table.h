// The compiled form of a formula: an ordered list of nodes, each one
// operator over its operands, in which every node reads only nodes made
// before it.  The formula's value is the result of the last node.
#pragma once

#include <cstdint>
#include <vector>

namespace formula {

// Capacities of a table; a formula that needs more is refused.
inline constexpr int kMaxFormulaChars = 255;
inline constexpr int kMaxNodes = 50;
inline constexpr int kMaxOperands = 10;
inline constexpr int kMaxChildren = 10;

// What a node computes.
enum class Operator : std::int8_t {
  None,
  Add,       // signed sum of the operands
  Multiply,  // operand 0 times operand 1
  Divide,    // operand 0 over operand 1
  Power,     // operand 0 raised to operand 1
  Sin,
  Cos,
  Tan,
  Ctg,
  Log10,
  Ln,
  Exp,
  Delta,     // D(x): 1 at |x| <= eps
  Step,      // E(x): 1 at x >= eps or NaN
  Time,      // T(x): x times the sampling step
  Sample,    // a signal's sample at the current point
  Sum,       // SUMj / SUMk
  Fft,
  InvFft,
};

enum class OperandKind : std::int8_t { Constant, Variable, Node, Signal };
// The formula variables: i (point index), j and k (sum loop variables), t
// (time of the point).
enum class Variable : std::int8_t { I, J, K, T };

// One operand: its sign and what it reads.
struct Operand {
  OperandKind kind = OperandKind::Constant;
  std::int8_t sign = 1;    // +1 or -1
  std::int32_t index = 0;  // Variable: the Variable; Node: the node; Signal: the slot position
  double value = 0;        // Constant: the number
};

struct FormulaNode {
  std::int32_t wholeArray = 0;  // 1 for FFT and IFFT: the node makes the whole record at once
  std::int32_t operandCount = 0;
  Operand operands[kMaxOperands] = {};
  Operator op = Operator::None;
  double result = 0;
  Variable sumVar = Variable::J;  // a sum's loop variable
  double sumFrom = 0, sumTo = 0;  // a sum's bounds
  std::int32_t childCount = 0;
  std::int32_t children[kMaxChildren] = {};  // the nodes whose results this node reads
  std::int32_t slot = -1;    // Sample, Fft, InvFft: the slot position of the signal read
  bool insideSum = false;    // run by the sum that holds it, not by the node loop
};

// The formula variables of one table's evaluation.
struct Variables {
  double i = 0, j = 0, k = 0, t = 0, step = 0;
};

struct FormulaTable {
  std::int32_t wholeArrayNodes = 0;
  char formulaText[kMaxFormulaChars + 1] = {};  // the text of the last successful build (written by the panel)
  std::int32_t nodeCount = 0;
  FormulaNode nodes[kMaxNodes] = {};
  Variables vars;
  bool compiled = false;  // compile succeeded
  bool failed = false;    // an operator failed: every later point is 0
  // FFT / IFFT: the transform of the whole record, made at the first
  // evaluation and served chunk by chunk.
  bool transformReady = false;
  std::vector<double> transform;
};

}  // namespace formula

// The panel's records hold one table per computed signal.
using FormulaTable = formula::FormulaTable;
