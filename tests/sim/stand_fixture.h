// Each test installs the stand it needs and leaves none behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/stand.h"

class StandTest : public ::testing::Test {
 protected:
  void TearDown() override { sim::resetStand(); }

  static sim::Stand& install(sim::Stand s) {
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(std::move(s));
    return sim::stand();
  }
  static sim::Stand& st() { return sim::stand(); }

  // Statuses of the logged calls of one operation, in order.
  static std::vector<ViStatus> statuses(const std::string& operation) {
    std::vector<ViStatus> out;
    for (const sim::Call& c : st().log(operation)) out.push_back(c.status);
    return out;
  }
};
