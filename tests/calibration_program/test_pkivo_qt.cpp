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
  ui::insertTreeItem(MP, uir::MP_TEST, ui::VAL_CHILD, -1, ui::VAL_LAST, "Проверка КИВО", 0);
  ui::insertTreeItem(MP, uir::MP_TEST, ui::VAL_CHILD, 0, ui::VAL_LAST, "Самоконтроль", 1);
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
