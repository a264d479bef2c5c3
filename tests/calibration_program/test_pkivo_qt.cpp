// The main window in real Qt widgets (offscreen): its picture goes into the
// build tree for a person to look at.
#include <gtest/gtest.h>

#include "pkivo_fixture.h"
#include "ui_qt/qt_backend.h"

namespace {

TEST(PkivoQt, TheMainWindowRendersWithEveryControl) {
  ASSERT_TRUE(ui::qt::install());
  ResetProgramState();
  ASSERT_EQ(LoadPanels(), 0);
  ui::setPanelAttribute(MP, ui::ATTR_TITLE, "Панель калибровки модуля КИВО");
  ui::setCtrlVal(MP, uir::MP_NAME_2, "Панель калибровки модуля КИВО");
  ui::appendTextBoxLine(MP, uir::MP_LOG, "*** Тест 1 \"Проверка КИВО\" НОРМА ***");
  BuildTestTree();
  ui::setTreeItemAttribute(MP, uir::MP_TEST, 0, ui::ATTR_IMAGE_INDEX, 0);
  ui::setTreeItemAttribute(MP, uir::MP_TEST, 2, ui::ATTR_IMAGE_INDEX, 1);
  ui::displayPanel(MP);
  ui::processSystemEvents();
  const auto png = std::filesystem::path(PKIVO_PNG_DIR) / "P_kivo_MP.png";
  ASSERT_TRUE(ui::qt::grabPanel(MP, png));
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
  for (int id = uir::MP_TEST; id <= uir::MP_CHAN; ++id) EXPECT_NE(ui::qt::widgetForControl(MP, id), nullptr) << id;
  for (int panel : {CFGP, INFOP, SELP}) {
    ui::displayPanel(panel);
    ui::processSystemEvents();
    ASSERT_TRUE(ui::qt::grabPanel(panel, std::filesystem::path(PKIVO_PNG_DIR) /
                                             ("P_kivo_" + ui::panelConstant(panel) + ".png")));
  }
  ResetProgramState();
  ui::setBackend(nullptr);
}

}  // namespace
