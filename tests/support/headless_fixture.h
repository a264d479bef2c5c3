// A test with the headless operator installed: every operator failure (a
// popup nobody expected, an idle loop with no action left) fails the test,
// and a popup the script expected but never came fails it at the end.
#pragma once

#include <gtest/gtest.h>

#include "ui/headless.h"

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() {
    op.onFailure([](const std::string& what) { ADD_FAILURE() << "operator: " << what; });
  }
  ~HeadlessTest() override {
    EXPECT_EQ(op.pendingPopups(), 0u) << "expected popups that never came";
  }
  ui::headless::Operator op;
};
