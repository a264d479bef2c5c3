// A test with the headless operator installed: every operator failure (a
// popup nobody expected, an idle loop with no action left) fails the test,
// and a popup the script expected but never came fails it at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless.h"
#include "ui/operator_script.h"
#include "ui/ui.h"

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() {
    op.onFailure([](const std::string& what) { ADD_FAILURE() << "operator: " << what; });
  }
  ~HeadlessTest() override {
    EXPECT_EQ(op.pendingPopups(), 0u) << "expected popups that never came";
  }
  // Runs an operator script to its end; returns the failures it reported.
  std::vector<std::string> runScript(const std::string& script) {
    std::vector<std::string> failures;
    op.onFailure([&](const std::string& f) { failures.push_back(f); });
    std::string error;
    EXPECT_TRUE(ui::headless::loadOperatorScriptText(op, script, &error)) << error;
    op.then([] { ui::quitUserInterface(0); });
    ui::runUserInterface();
    op.onFailure([](const std::string& what) { ADD_FAILURE() << "operator: " << what; });
    return failures;
  }
  ui::headless::Operator op;
};
