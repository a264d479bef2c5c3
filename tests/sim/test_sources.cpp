// Signal sources on the module's inputs: each form's voltage at known
// times of the stand clock, and their text in stand and bench files.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "sim/source.h"

namespace {

using sim::Source;
using sim::SourceForm;

TEST(Sources, EachFormGivesItsVoltageAtItsTime) {
  struct Case {
    Source source;
    double t, volts;
  };
  const double f = 1e6, us = 1e-6;  // one cycle per microsecond
  const Case cases[] = {
      {{SourceForm::None, 1, f}, 0.3 * us, 0},
      {{SourceForm::Dc, 0.25, 0, 0.5}, 123.4, 0.75},
      {{SourceForm::Sine, 2, f}, 0, 0},
      {{SourceForm::Sine, 2, f}, 0.25 * us, 2},
      {{SourceForm::Sine, 2, f}, 0.75 * us, -2},
      {{SourceForm::Sine, 2, f, 0.5}, 0.25 * us, 2.5},
      // 90 degrees ahead: a cosine.
      {{SourceForm::Sine, 2, f, 0, 90}, 0, 2},
      {{SourceForm::Sine, 2, f, 0, -90}, 0.5 * us, 2},
      {{SourceForm::Square, 1, f}, 0.1 * us, 1},
      {{SourceForm::Square, 1, f}, 0.6 * us, -1},
      {{SourceForm::Square, 1, f, 0, 0, 0.25}, 0.2 * us, 1},
      {{SourceForm::Square, 1, f, 0, 0, 0.25}, 0.3 * us, -1},
      {{SourceForm::Square, 1, f, 0.5, 180}, 0.1 * us, -0.5},
      {{SourceForm::Triangle, 1, f}, 0.125 * us, 0.5},
      {{SourceForm::Triangle, 1, f}, 0.25 * us, 1},
      {{SourceForm::Triangle, 1, f}, 0.5 * us, 0},
      {{SourceForm::Triangle, 1, f}, 0.875 * us, -0.5},
      {{SourceForm::Triangle, 1, f, -1, 90}, 0, 0},
      {{SourceForm::Pulse, 0.8, f, 0.1, 0, 0.1}, 0.05 * us, 0.9},
      {{SourceForm::Pulse, 0.8, f, 0.1, 0, 0.1}, 0.15 * us, 0.1},
      // Whole cycles later, and far out on a clock that has run for days.
      {{SourceForm::Sine, 2, f}, 7.25 * us, 2},
      // 1e15 cycles and a fraction that a plain product f·t loses.
      {{SourceForm::Sine, 1, 1e9}, 1e6 + std::ldexp(1, -32),
       std::sin(2 * M_PI * std::ldexp(1e9, -32))},
      {{SourceForm::Square, 1, 1e9}, 2e6 + std::ldexp(1, -30), -1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(sim::sourceVolts(c.source, c.t), c.volts, 1e-9)
        << sim::sourceText(c.source) << " at " << c.t;
  }
}

TEST(Sources, TextReadsBackTheSameSource) {
  const Source sources[] = {
      {},
      {SourceForm::Dc, -0.3, 0},
      {SourceForm::Sine, 0.5, 1e6},
      {SourceForm::Square, 0.1, 2.5e5, 0.05},
      {SourceForm::Triangle, 1, 1e3, 0, 12.5},
      {SourceForm::Pulse, 0.7, 1e5, -0.1, 0, 0.01},
      {SourceForm::Sine, 1.0 / 3, 1e6 / 7, 0.1, 0.2, 0.3},
  };
  for (const Source& s : sources) {
    EXPECT_EQ(sim::readSource(sim::sourceText(s)), s) << sim::sourceText(s);
    EXPECT_EQ(sim::readSource(sim::sourceText(s, ','), ','), s);
  }
  EXPECT_EQ(sim::sourceText({SourceForm::Sine, 0.5, 1e6}), "sine 0.5 1000000");
  EXPECT_EQ(sim::sourceText({SourceForm::Pulse, 1, 10, 0, 0, 0.25}, ','),
            "pulse,1,10,0,0,0.25");
  EXPECT_EQ(sim::readSource("  Sine\t0.5   1e6  "),
            (Source{SourceForm::Sine, 0.5, 1e6}));
  EXPECT_EQ(sim::readSource("none"), Source{});
  EXPECT_THROW(sim::readSource(""), std::invalid_argument);
  EXPECT_THROW(sim::readSource("sine,1,1e6", ' '), std::invalid_argument);
}

}  // namespace
