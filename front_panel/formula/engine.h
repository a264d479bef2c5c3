// The formula engine of the computed signals: a formula's text compiled
// into a table of nodes and evaluated point by point, over signals handed
// to it in memory.  It knows nothing of windows or of the sample store.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formula/table.h"

namespace formula {

// A signal of the time graph as the formula sees it: its name, whether it
// holds a record, and its samples.
struct Signal {
  std::string name;
  bool valid = true;
  std::vector<double> samples;
  // The point samples[0] stands for: a caller that evaluates a record in
  // windows hands over each window's samples alone; points outside them
  // read 0.
  long long first = 0;
};

// What a formula is compiled and evaluated against: the time graph's
// signals in slot order, the record's length, the time of point i (t0 + i
// dt), the language of the messages, the computed signal's own slot (-1
// none) and the FFT divider.
struct Env {
  std::vector<Signal> slots;
  long long count = 0;
  double dt = 0, t0 = 0;
  int language = 0;
  int ownSlot = -1;
  int fftDivider = 1;
};

// FFT and IFFT work over the whole record, of fewer points than this.
inline constexpr long long kTransformLimit = 32505856;

// Compiles the text into the table; "" on success, else the message to
// show (the table is then not usable).
std::string compile(const std::string& text, const Env& env, FormulaTable& table);
// A stop check for a long evaluation: `stop` is asked once every `every`
// evaluated points, each term of a sum counting as a point, so that a
// formula of any cost is asked as often.  The count goes on from one
// evaluate to the next.  Once `stop` says true the evaluation ends at once
// and touches the table no more (the check may process events that discard
// it); `stopped` then stays true and every later evaluate does nothing.
struct StopCheck {
  std::function<bool()> stop;
  long long every = 65536;
  long long counted = 0;
  bool stopped = false;
};

// Evaluates points first .. first + out.size() - 1 into out; "" when no
// point failed (or the check stopped it), else the message of the failure.
std::string evaluate(FormulaTable& table, const Env& env, long long first, std::span<double> out,
                     StopCheck* check = nullptr);

}  // namespace formula
