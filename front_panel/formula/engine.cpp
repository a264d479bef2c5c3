// The formula engine: the compiler (innermost parenthesised group first,
// each flat expression left to right with no precedence among * / ^, then
// one signed sum) and the node evaluator.
#include "formula/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include "analysis/analysis.h"

namespace formula {

namespace {

// ---- messages ----

struct Text {
  const char* ru;
  const char* en;
};

constexpr Text kParenthesis{
    "Ошибка задания формулы.\nКоличество открывающихся скобок не соответствует количеству закрывающихся\n",
    "Formula error.\nThe number of opening parentheses do not match the number of closing\n"};
constexpr Text kTooComplex{"Ошибка задания формулы.\nФормула слишком сложна\n",
                           "Formula error.\nThe formula is too complex\n"};
constexpr Text kNoData{"Ошибка задания параметра: %s\nНет данных сигнала.", "Error parameter setting: %s\n Absent data."};
constexpr Text kParameter{"Ошибка задания параметра: %s\n", "Error parameter setting: %s\n"};
constexpr Text kFunction{"Ошибка задания функции: %s\n", "Error function setting: %s\n"};
constexpr Text kSumVariable{"Ошибка задания функции: %s\n Допустимы только SUMj и SUMk.",
                            "Error function setting: %s\n Only SUMj and SUMk are acceptable."};
constexpr Text kDivision{"Ошибка операции деления! Деление на ноль!", "Zero division error!"};
constexpr Text kCotangent{"Деление на ноль!", "Zero division error!"};
constexpr Text kTransformSize{"Невозможно выполнить преобразование Фурье для данного объема данных.",
                              "It is impossible to perform the Fourier transform for this data size."};
constexpr Text kTransformMemory{"Невозможно выполнить преобразование Фурье. Ошибка выделения памяти!",
                                "It is impossible to perform the Fourier transform. Allocating memory error!"};

const char* pick(const Env& env, const Text& t) { return env.language != 0 ? t.en : t.ru; }

// The message with its one %s replaced by arg.
std::string message(const Env& env, const Text& t, const std::string& arg = {}) {
  std::string s = pick(env, t);
  const auto at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, arg);
  return s;
}

constexpr double kPi = 3.141592653589793;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// ---- the working text ----

// The text being compiled: the formula's bytes, with each compiled part
// replaced by one reference element that names its node.  References lie
// outside the byte range, so no typed text can forge one.  Every element
// remembers the stretch of the formula it stands for, so that messages
// quote the operator's own text.
constexpr char32_t kRef = 0x110000;
bool isRef(char32_t c) { return c >= kRef; }
char32_t refTo(int node) { return kRef + static_cast<char32_t>(node); }
int refNode(char32_t c) { return static_cast<int>(c - kRef); }

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isSign(char32_t c) { return c == '+' || c == '-'; }
bool isOperator(char32_t c) { return c == '*' || c == '/' || c == '^'; }
// What may follow an operand: the end, a sign or an operator.
bool endsOperand(const std::u32string& s, std::size_t p) { return p >= s.size() || isSign(s[p]) || isOperator(s[p]); }

struct Stretch {
  std::size_t begin = 0, end = 0;
};

struct Work {
  std::u32string s;
  std::vector<Stretch> at;

  std::size_t size() const { return s.size(); }
  Work part(std::size_t from, std::size_t to) const {
    return {s.substr(from, to - from), std::vector<Stretch>(at.begin() + long(from), at.begin() + long(to))};
  }
  // Elements [from, to) become the given elements, each standing for the
  // whole replaced stretch.
  void replace(std::size_t from, std::size_t to, const std::u32string& with) {
    const std::size_t b = from < at.size() ? at[from].begin : (at.empty() ? 0 : at.back().end);
    const std::size_t e = to > from ? at[to - 1].end : b;
    s.replace(from, to - from, with);
    at.erase(at.begin() + long(from), at.begin() + long(to));
    at.insert(at.begin() + long(from), with.size(), Stretch{b, e});
  }
  void prependPlus() {
    const std::size_t b = at.empty() ? 0 : at.front().begin;
    s.insert(s.begin(), U'+');
    at.insert(at.begin(), Stretch{b, b});
  }
};

// A decimal number at p: digits, optionally '.' and digits, optionally e
// or E, an optional sign and digits.  The position behind it, or npos when
// the text there is not such a number.
template <class S>
std::size_t scanNumber(const S& s, std::size_t p) {
  std::size_t q = p;
  auto digits = [&] {
    const std::size_t from = q;
    while (q < s.size() && isDigit(char32_t(s[q]))) ++q;
    return q > from;
  };
  if (!digits()) return std::string::npos;
  if (q < s.size() && s[q] == '.') {
    ++q;
    if (!digits()) return std::string::npos;
  }
  if (q < s.size() && (s[q] == 'e' || s[q] == 'E')) {
    ++q;
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
    if (!digits()) return std::string::npos;
  }
  return q;
}

// The value of the number scanned at [p, q): false when out of the range of
// doubles.
template <class S>
bool numberValue(const S& s, std::size_t p, std::size_t q, double* v) {
  std::string text;
  for (std::size_t k = p; k < q; ++k) text += char(s[k]);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), *v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(*v);
}

// ---- the compiler ----

class Compiler {
 public:
  Compiler(const std::string& text, const Env& env, FormulaTable& t) : src_(text), env_(env), t_(t) {}
  std::string run();

 private:
  const std::string& src_;  // the formula without blanks
  const Env& env_;
  FormulaTable& t_;
  std::string error_;

  bool fail(const Text& text, const std::string& arg = {}) {
    error_ = message(env_, text, arg);
    return false;
  }
  // The formula's text that elements [from, to) of w stand for.
  std::string quote(const Work& w, std::size_t from, std::size_t to) const {
    if (from >= to || from >= w.size()) return {};
    const std::size_t b = w.at[from].begin, e = w.at[std::min(to, w.size()) - 1].end;
    return e > b ? src_.substr(b, e - b) : std::string();
  }
  int newNode();
  bool addOperand(FormulaNode& n, const Operand& o);
  bool checkSignal(int slot);
  int findSignal(const Work& w, std::size_t p) const;
  int getForm(Work w);
  std::size_t getParam(const Work& w, std::size_t p, int node);
  std::size_t currMlt(const Work& w, std::size_t op) const;
  bool getFunc(int node, const std::string& name, const Work& group, bool alone);
  bool getSum(FormulaNode& n, const std::string& name);
};

int Compiler::newNode() {
  if (t_.nodeCount >= kMaxNodes) {
    fail(kTooComplex);
    return -1;
  }
  return t_.nodeCount++;
}

bool Compiler::addOperand(FormulaNode& n, const Operand& o) {
  if (n.operandCount >= kMaxOperands) return fail(kTooComplex);
  if (o.kind == OperandKind::Node) {
    if (n.childCount >= kMaxChildren) return fail(kTooComplex);
    n.children[n.childCount++] = o.index;
  }
  n.operands[n.operandCount++] = o;
  return true;
}

// A signal a formula may read: one with data, and not the computed signal
// itself (its file is rewritten while the formula would read it).
bool Compiler::checkSignal(int slot) {
  const Signal& s = env_.slots[std::size_t(slot)];
  if (slot == env_.ownSlot || !s.valid) return fail(kNoData, s.name);
  return true;
}

// The first slot whose signal's name starts the text at p; -1 none.
int Compiler::findSignal(const Work& w, std::size_t p) const {
  for (std::size_t k = 0; k < env_.slots.size(); ++k) {
    const std::string& name = env_.slots[k].name;
    if (name.empty() || p + name.size() > w.size()) continue;
    bool same = true;
    for (std::size_t c = 0; c < name.size() && same; ++c) same = w.s[p + c] == char32_t(static_cast<unsigned char>(name[c]));
    if (same) return int(k);
  }
  return -1;
}

// Reads the operand at p (its sign, then the operand) into the node; the
// position behind it, or npos after an error.
std::size_t Compiler::getParam(const Work& w, std::size_t p, int node) {
  FormulaNode& n = t_.nodes[node];
  Operand o;
  o.sign = w.s[p] == '-' ? -1 : 1;
  const std::size_t a = p + 1;
  auto refuse = [&] {
    fail(kParameter, quote(w, a, w.size()));
    return std::string::npos;
  };
  if (a >= w.size()) return refuse();
  const char32_t c = w.s[a];
  std::size_t end = std::string::npos;
  if (isDigit(c)) {
    end = scanNumber(w.s, a);
    if (end == std::string::npos || !numberValue(w.s, a, end, &o.value)) return refuse();
    o.kind = OperandKind::Constant;
  } else if ((c == 'P' || c == 'p') && a + 1 < w.size() && (w.s[a + 1] == 'I' || w.s[a + 1] == 'i')) {
    o.kind = OperandKind::Constant;
    o.value = kPi;
    end = a + 2;
  } else if (isRef(c)) {
    o.kind = OperandKind::Node;
    o.index = refNode(c);
    end = a + 1;
  } else if (c == 'i' || c == 'j' || c == 'k' || c == 't') {
    o.kind = OperandKind::Variable;
    o.index = int(c == 'i' ? Variable::I : c == 'j' ? Variable::J : c == 'k' ? Variable::K : Variable::T);
    end = a + 1;
  } else if (c == 'R') {
    // References come from the compiler only.
    return refuse();
  } else {
    const int slot = findSignal(w, a);
    if (slot < 0) return refuse();
    if (!checkSignal(slot)) return std::string::npos;
    o.kind = OperandKind::Signal;
    o.index = slot;
    end = a + env_.slots[std::size_t(slot)].name.size();
  }
  // Operands are joined by signs and operators only ("2t", "C1C2").
  if (!endsOperand(w.s, end)) return refuse();
  if (!addOperand(n, o)) return std::string::npos;
  return end;
}

// The sign that starts the left operand of the operator at op: the later
// of the last '+' and the last '-' in front of it, where a sign behind the
// e of an exponent sends the search back once to the sign before it.
std::size_t Compiler::currMlt(const Work& w, std::size_t op) const {
  auto last = [&](char32_t sign) {
    std::size_t p = w.s.rfind(sign, op - 1);
    if (p != std::u32string::npos && p > 0 && (w.s[p - 1] == 'e' || w.s[p - 1] == 'E'))
      p = w.s.rfind(sign, p - 1);
    return p;
  };
  const std::size_t plus = last('+'), minus = last('-');
  if (plus == std::u32string::npos) return minus == std::u32string::npos ? 0 : minus;
  if (minus == std::u32string::npos) return plus;
  return std::max(plus, minus);
}

// Compiles a flat expression: the products, quotients and powers from the
// left, each over its two neighbours, then one signed sum of what is left.
// The sum node's index, or -1 after an error.
int Compiler::getForm(Work w) {
  if (w.size() == 0 || !isSign(w.s[0])) w.prependPlus();
  for (;;) {
    const std::size_t op = w.s.find_first_of(U"*/^");
    if (op == std::u32string::npos) break;
    const std::size_t from = currMlt(w, op);
    const int node = newNode();
    if (node < 0) return -1;
    const std::size_t left = getParam(w, from, node);
    if (left == std::string::npos) return -1;
    if (left != op) {
      fail(kParameter, quote(w, from + 1, w.size()));
      return -1;
    }
    const std::size_t right = getParam(w, op, node);
    if (right == std::string::npos) return -1;
    FormulaNode& n = t_.nodes[node];
    n.op = w.s[op] == '^' ? Operator::Power : w.s[op] == '*' ? Operator::Multiply : Operator::Divide;
    std::u32string with = U"+";
    with += refTo(node);
    w.replace(from, right, with);
  }
  const int node = newNode();
  if (node < 0) return -1;
  t_.nodes[node].op = Operator::Add;
  for (std::size_t p = 0; p < w.size();) {
    p = getParam(w, p, node);
    if (p == std::string::npos) return -1;
  }
  return node;
}

// A sum's name: SUMj or SUMk, the lower bound, ':' and the upper bound,
// both within 0 .. the record's point count.
bool Compiler::getSum(FormulaNode& n, const std::string& name) {
  if (name.size() < 4 || (name[3] != 'j' && name[3] != 'k')) return fail(kSumVariable, name);
  n.sumVar = name[3] == 'j' ? Variable::J : Variable::K;
  const std::size_t aEnd = scanNumber(name, 4);
  if (aEnd == std::string::npos || aEnd >= name.size() || name[aEnd] != ':') return fail(kFunction, name);
  const std::size_t bEnd = scanNumber(name, aEnd + 1);
  if (bEnd != name.size()) return fail(kFunction, name);
  double a = 0, b = 0;
  const double count = double(std::max<long long>(env_.count, 0));
  if (!numberValue(name, 4, aEnd, &a) || !numberValue(name, aEnd + 1, bEnd, &b) || a > count || b > count)
    return fail(kFunction, name);
  n.sumFrom = a;
  n.sumTo = b;
  (n.sumVar == Variable::J ? t_.vars.j : t_.vars.k) = a;
  return true;
}

// Makes the node a function of its group by the function's name.  alone:
// the function and its group are the whole formula.
bool Compiler::getFunc(int node, const std::string& name, const Work& group, bool alone) {
  FormulaNode& n = t_.nodes[node];
  auto within = [&](const char* word) { return std::string(word).find(name) != std::string::npos; };
  if (isDigit(char32_t(name[0]))) return fail(kFunction, name);
  if (name.find("sin") != std::string::npos) {
    n.op = Operator::Sin;
  } else if (within("cos")) {
    n.op = Operator::Cos;
  } else if (name == "tg") {
    n.op = Operator::Tan;
  } else if (within("ctg")) {
    n.op = Operator::Ctg;
  } else if (within("tan")) {
    n.op = Operator::Tan;
  } else if (within("log")) {
    n.op = Operator::Log10;
  } else if (within("ln")) {
    n.op = Operator::Ln;
  } else if (within("exp")) {
    n.op = Operator::Exp;
  } else if (within("T")) {
    n.op = Operator::Time;
  } else if (name[0] == 'D') {
    n.op = Operator::Delta;
  } else if (name[0] == 'E') {
    n.op = Operator::Step;
  } else if (within("FFT") || within("IFFT")) {
    n.op = within("FFT") ? Operator::Fft : Operator::InvFft;
    // FFT(name) and IFFT(name) make the whole record by themselves, so
    // they stand alone and read the signal their group names.
    if (!alone) return fail(kFunction, name);
    const std::string arg = quote(group, 0, group.size());
    const int slot = findSignal(group, 0);
    if (slot < 0 || env_.slots[std::size_t(slot)].name != arg) return fail(kParameter, arg);
    if (!checkSignal(slot)) return false;
    if (env_.count >= kTransformLimit) return fail(kTransformSize);
    n.slot = slot;
    n.wholeArray = 1;
  } else if (name.rfind("SUM", 0) == 0) {
    n.op = Operator::Sum;
    if (!getSum(n, name)) return false;
  } else {
    int slot = -1;
    for (std::size_t k = 0; k < env_.slots.size() && slot < 0; ++k)
      if (env_.slots[k].name.find(name) != std::string::npos) slot = int(k);
    if (slot < 0) return fail(kFunction, name);
    if (!checkSignal(slot)) return false;
    n.op = Operator::Sample;
    n.slot = slot;
  }
  return true;
}

std::string Compiler::run() {
  // Counts and order of the parentheses.
  int depth = 0;
  for (char c : src_) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth < 0) break;
  }
  if (depth != 0) return message(env_, kParenthesis);

  Work w;
  for (std::size_t k = 0; k < src_.size(); ++k) {
    w.s += char32_t(static_cast<unsigned char>(src_[k]));
    w.at.push_back({k, k + 1});
  }
  for (;;) {
    if (t_.nodeCount > 0 && w.s.find_first_of(U"+-*/^)") == std::u32string::npos) break;
    const std::size_t close = w.s.find(U')');
    std::size_t open = std::u32string::npos, nameStart = 0;
    Work group;
    if (close == std::u32string::npos) {
      group = w;
    } else {
      open = w.s.rfind(U'(', close);
      group = w.part(open + 1, close);
      nameStart = open;
      while (nameStart > 0 && !isSign(w.s[nameStart - 1]) && !isOperator(w.s[nameStart - 1]) && w.s[nameStart - 1] != '(')
        --nameStart;
    }
    const std::size_t end = close == std::u32string::npos ? w.size() : close + 1;
    if (group.size() == 0) {
      fail(kParameter, quote(w, nameStart, end));
      return error_;
    }
    const bool first = t_.nodeCount == 0;
    int node = getForm(group);
    if (node < 0) return error_;
    if (open != std::u32string::npos && nameStart < open) {
      std::string name;
      for (std::size_t k = nameStart; k < open; ++k) {
        if (isRef(w.s[k])) {
          // Something in front of the name with no sign between ("(t)sin(t)").
          fail(kFunction, quote(w, nameStart, open));
          return error_;
        }
        name += char(w.s[k]);
      }
      const int f = newNode();
      if (f < 0) return error_;
      FormulaNode& fn = t_.nodes[f];
      Operand x;
      x.kind = OperandKind::Node;
      x.index = node;
      if (!addOperand(fn, x)) return error_;
      const bool alone = first && nameStart == 0 && end == w.size() && t_.nodeCount == 2;
      if (!getFunc(f, name, group, alone)) return error_;
      t_.wholeArrayNodes += fn.wholeArray;
      node = f;
    }
    w.replace(open == std::u32string::npos ? 0 : nameStart, end, std::u32string(1, refTo(node)));
  }
  // What is left is one reference to the last node ("(t)x" leaves more).
  if (w.size() != 1 || !isRef(w.s[0]) || refNode(w.s[0]) != t_.nodeCount - 1) {
    fail(kParameter, quote(w, 0, w.size()));
    return error_;
  }
  return {};
}

// Marks the nodes that a sum runs itself: every node below a sum.
void markInsideSums(FormulaTable& t) {
  auto mark = [&](auto&& self, int node) -> void {
    const FormulaNode& n = t.nodes[node];
    for (int c = 0; c < n.childCount; ++c) {
      t.nodes[n.children[c]].insideSum = true;
      self(self, n.children[c]);
    }
  };
  for (int k = 0; k < t.nodeCount; ++k)
    if (t.nodes[k].op == Operator::Sum) mark(mark, k);
}

// ---- the evaluator ----

class Evaluator {
 public:
  Evaluator(FormulaTable& t, const Env& env, StopCheck* check) : t_(t), env_(env), check_(check) {}

  // The node loop at one point: every node that no sum runs, in node
  // order.  false and the message after a failure; true after a stop too
  // (stopped() tells), with the table left as the stop found it.
  bool point(long long i, std::string* error) {
    t_.vars.i = double(i);
    t_.vars.t = env_.t0 + double(i) * env_.dt;
    t_.vars.step = env_.dt;
    for (int k = 0; k < t_.nodeCount; ++k) {
      if (t_.nodes[k].insideSum) continue;
      if (!run(k, error)) return false;
      if (stopped()) return true;
    }
    return true;
  }

  bool stopped() const { return check_ && check_->stopped; }
  // One more point or sum term evaluated: the check is asked when its
  // count comes round.  true when the evaluation must end.
  bool counted() {
    if (!check_) return false;
    if (check_->stopped) return true;
    if (++check_->counted >= check_->every) {
      check_->counted = 0;
      if (check_->stop && check_->stop()) check_->stopped = true;
    }
    return check_->stopped;
  }

 private:
  FormulaTable& t_;
  const Env& env_;
  StopCheck* check_;

  double sample(int slot) const {
    if (slot < 0 || std::size_t(slot) >= env_.slots.size()) return 0;
    const Signal& sig = env_.slots[std::size_t(slot)];
    const double i = t_.vars.i - double(sig.first);
    return i >= 0 && i < double(sig.samples.size()) ? sig.samples[std::size_t(i)] : 0.0;
  }
  double variable(int v) const {
    switch (Variable(v)) {
      case Variable::I: return t_.vars.i;
      case Variable::J: return t_.vars.j;
      case Variable::K: return t_.vars.k;
      case Variable::T: return t_.vars.t;
    }
    return 0;
  }
  double value(const Operand& o) const {
    double v = 0;
    switch (o.kind) {
      case OperandKind::Constant: v = o.value; break;
      case OperandKind::Variable: v = variable(o.index); break;
      case OperandKind::Node: v = t_.nodes[o.index].result; break;
      case OperandKind::Signal: v = sample(o.index); break;
    }
    return o.sign < 0 ? -v : v;
  }

  // The node's operator; its result stays as it was after a failure.
  bool run(int k, std::string* error) {
    FormulaNode& n = t_.nodes[k];
    const double x = n.operandCount > 0 && n.operands[0].kind == OperandKind::Node ? t_.nodes[n.operands[0].index].result
                                                                                   : 0.0;
    auto failWith = [&](const Text& text) {
      if (error) *error = message(env_, text);
      return false;
    };
    double r = 0;
    switch (n.op) {
      case Operator::None: return true;
      case Operator::Add:
        for (int p = 0; p < n.operandCount; ++p) r += value(n.operands[p]);
        break;
      case Operator::Multiply: r = value(n.operands[0]) * value(n.operands[1]); break;
      case Operator::Divide: {
        const double d = value(n.operands[1]);
        if (d == 0.0) return failWith(kDivision);
        r = value(n.operands[0]) / d;
        break;
      }
      case Operator::Power: r = std::pow(value(n.operands[0]), value(n.operands[1])); break;
      case Operator::Sin: r = std::sin(x); break;
      case Operator::Cos: r = std::cos(x); break;
      case Operator::Tan: r = std::tan(x); break;
      case Operator::Ctg: {
        const double tg = std::tan(x);
        if (tg == 0.0) return failWith(kCotangent);
        r = 1.0 / tg;
        break;
      }
      case Operator::Log10: r = std::log10(x); break;
      case Operator::Ln: r = std::log(x); break;
      case Operator::Exp: r = std::exp(x); break;
      case Operator::Delta: r = std::fabs(x) <= kEpsilon ? 1.0 : 0.0; break;
      case Operator::Step: r = x >= kEpsilon || std::isnan(x) ? 1.0 : 0.0; break;
      case Operator::Time: r = x * t_.vars.step; break;
      case Operator::Sample: r = sample(n.slot); break;
      case Operator::Sum:
        r = sum(n);
        // A stop inside the sum: the table may be gone.
        if (stopped()) return true;
        break;
      case Operator::Fft:
      case Operator::InvFft:
        // Whole-record nodes are served from the table's transform.
        return true;
    }
    n.result = r;
    return true;
  }

  // A sum: its group evaluated afresh for every value of the loop
  // variable; failures inside are silent and leave the previous result.
  // The sum counts on its own and sets the variable at every turn, so an
  // inner sum over the same variable shadows it for its group only.
  // Every term counts towards the stop check; after a stop the sum ends
  // without a further look at the table.
  double sum(const FormulaNode& n) {
    double& var = n.sumVar == Variable::J ? t_.vars.j : t_.vars.k;
    double acc = 0, v = n.sumFrom;
    for (; n.sumTo >= v; v += 1.0) {
      var = v;
      for (int c = 0; c < n.childCount; ++c)
        if (!doFunc(n.children[c])) return 0;
      acc += t_.nodes[n.operands[0].index].result;
      if (counted()) return 0;
    }
    var = v;
    return acc;
  }
  // A node below a sum: its children depth first, then the node itself.
  // false after a stop.
  bool doFunc(int k) {
    const FormulaNode& n = t_.nodes[k];
    if (n.op != Operator::Sum)
      for (int c = 0; c < n.childCount; ++c)
        if (!doFunc(n.children[c])) return false;
    run(k, nullptr);
    return !stopped();
  }
};

// FFT or IFFT of the whole record into the table's transform; "" or the
// message.
std::string makeTransform(FormulaTable& t, const Env& env) {
  const FormulaNode* f = nullptr;
  for (int k = 0; k < t.nodeCount; ++k)
    if (t.nodes[k].wholeArray) f = &t.nodes[k];
  const long long n = std::max<long long>(env.count, 0);
  if (n >= kTransformLimit) return message(env, kTransformSize);
  const long long m = std::max(env.fftDivider, 1);
  std::vector<double> im;
  try {
    t.transform.assign(std::size_t(n), 0.0);
    im.assign(std::size_t(n), 0.0);
  } catch (const std::bad_alloc&) {
    t.transform.clear();
    return message(env, kTransformMemory);
  }
  if (n == 0 || !f) return {};
  if (f->slot >= 0 && std::size_t(f->slot) < env.slots.size()) {
    const std::vector<double>& s = env.slots[std::size_t(f->slot)].samples;
    std::copy_n(s.begin(), std::min<std::size_t>(s.size(), std::size_t(n)), t.transform.begin());
  }
  std::vector<double>& re = t.transform;
  if (analysis::FFT(re, im) != analysis::ANALYSIS_OK) {
    re.clear();
    return message(env, kTransformMemory);
  }
  const long long low = n / (2 * m);
  if (f->op == Operator::Fft) {
    for (long long k = 0; k < n / 2; ++k) re[k] = 2.0 * std::sqrt(re[k] * re[k] + im[k] * im[k]) / double(n);
    std::fill(re.begin() + low, re.end(), 0.0);
  } else {
    const long long cut = n - n / m;
    std::fill(re.begin() + low, re.begin() + low + cut, 0.0);
    std::fill(im.begin() + low, im.begin() + low + cut, 0.0);
    if (analysis::InvFFT(re, im) != analysis::ANALYSIS_OK) {
      re.clear();
      return message(env, kTransformMemory);
    }
  }
  return {};
}

}  // namespace

std::string compile(const std::string& text, const Env& env, FormulaTable& table) {
  table = FormulaTable{};
  if (text.size() > std::size_t(kMaxFormulaChars)) return message(env, kTooComplex);
  std::string src;
  for (char c : text)
    if (c != ' ') src += c;
  Compiler compiler(src, env, table);
  std::string error = compiler.run();
  if (error.empty()) {
    markInsideSums(table);
    table.compiled = true;
  }
  return error;
}

std::string evaluate(FormulaTable& table, const Env& env, long long first, std::span<double> out,
                     StopCheck* check) {
  std::fill(out.begin(), out.end(), 0.0);
  if (check && check->stopped) return {};
  if (!table.compiled || table.failed || table.nodeCount <= 0 || first < 0) return {};
  std::string error;
  if (table.wholeArrayNodes != 0) {
    if (!table.transformReady) {
      error = makeTransform(table, env);
      table.transformReady = true;
      if (!error.empty()) {
        table.failed = true;
        return error;
      }
    }
    const std::vector<double>& tr = table.transform;
    for (std::size_t k = 0; k < out.size(); ++k) {
      const unsigned long long p = static_cast<unsigned long long>(first) + k;
      if (p >= tr.size()) break;
      out[k] = tr[p];
    }
    return {};
  }
  Evaluator ev(table, env, check);
  const FormulaNode& last = table.nodes[table.nodeCount - 1];
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (!ev.point(first + static_cast<long long>(k), &error)) {
      // The failing point and every later one stay 0.
      table.failed = true;
      return error;
    }
    if (ev.stopped()) return {};
    out[k] = last.result;
    if (ev.counted()) return {};
  }
  return {};
}

}  // namespace formula
