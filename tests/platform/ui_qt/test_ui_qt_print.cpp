// A panel's window printed by the Qt backend offscreen: the window is
// painted onto one PDF page (turned for a wide window), with its texts in
// the page's fonts; the printout goes into the build tree, where it can be
// looked at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>

#include "ui/model.h"
#include "ui/resource.h"
#include "ui_qt/qt_backend.h"
#include "util/files.h"

namespace {

// Built once and shared by both tests. The single panel is 480 wide and 200 high, so its window is
// wider than it is tall. Its Cyrillic title and labels need fonts embedded in the printout.
const ui::Resource& resource() {
  using namespace ui;
  static const Resource res{
      .name = "qt_print.uir",
      .panels = {{.constant = "WIDE",
                  .title = "Панель управления",
                  .top = 40, .left = 40, .height = 200, .width = 480,
                  .controls = {{.constant = "GO", .kind = Kind::CommandButton, .label = "ПУСК",
                                .top = 20, .left = 20, .width = 90, .height = 26},
                               {.constant = "LEVEL", .kind = Kind::Numeric, .label = "Уровень, В", .value = 0.25,
                                .top = 80, .left = 20, .width = 100}}}},
  };
  return res;
}

class QtPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    // The offscreen platform lets Qt run without a display. Overwrite is 0, so a platform already
    // set in the environment is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Clears any panels left from earlier tests, so panel ids start afresh.
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
  }
  void TearDown() override {
    ui::resetAll();
    // Removes the Qt backend so that later tests do not run against it.
    ui::setBackend(nullptr);
  }
};

TEST_F(QtPrint, TheWindowIsPaintedOntoOnePage) {
  const int panel = ui::loadPanel(0, resource(), "WIDE");
  ASSERT_GT(panel, 0);
  ui::displayPanel(panel);
  const std::filesystem::path pdf = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "printed panel.pdf";
  // Deletes the output of an earlier run, so an old file cannot make the checks pass.
  std::filesystem::remove(pdf);
  ASSERT_EQ(ui::printPanelToPdf(panel, pdf), ui::UI_OK);
  const std::string body = util::readFile(pdf).value_or("");
  // rfind at position 0 tests for a prefix. A missing file reads as "" and fails here.
  ASSERT_EQ(body.rfind("%PDF-", 0), 0u);
  EXPECT_NE(body.find("%%EOF"), std::string::npos);
  const std::regex page(R"(/Type\s*/Page\b)");
  // The \b stops /Type /Pages from matching, so only the page objects themselves are counted.
  EXPECT_EQ(std::distance(std::sregex_iterator(body.begin(), body.end(), page), std::sregex_iterator()), 1);
  std::smatch box;
  // The two captures are the width and the height of the page box.
  ASSERT_TRUE(std::regex_search(body, box, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])")));
  EXPECT_GT(std::stod(box[1]), std::stod(box[2])) << "a wide window gets a landscape page";
  EXPECT_NE(body.find("/FontFile"), std::string::npos) << "the window's texts were painted";
  EXPECT_EQ(body.find("/BaseFont /Helvetica"), std::string::npos) << "not the text page";
}

TEST_F(QtPrint, APanelThatIsGoneIsAnErrorAndAnUnwritableFileToo) {
  // After resetAll no panel was given id 4711.
  EXPECT_EQ(ui::printPanelToPdf(4711, "x.pdf"), ui::UI_ERR_PANEL);
  const int panel = ui::loadPanel(0, resource(), "WIDE");
  ui::displayPanel(panel);
  // The panel is valid here, so the error can come only from the directory that does not exist.
  EXPECT_EQ(ui::printPanelToPdf(panel, "/no-such-dir/x.pdf"), ui::UI_ERR_FILE);
}

}  // namespace
