// The check tree: its items, numbers and the instruments carried up to groups.
#include <gtest/gtest.h>

#include "common.h"
#include "pkivo_fixture.h"
#include "tests.h"
#include "ui/model.h"

namespace {

// Fixture that loads the panels first because the tree is built into the MP_TEST list on the main
// panel.
class CheckTree : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    ASSERT_EQ(LoadPanels(), 0);
  }
  // Each tree item's value is an index into CheckNodes; .at throws on an index that is out of
  // range.
  CheckNode* nodeOfItem(int item) {
    ui::Value v;
    ui::getValueFromIndex(MP, uir::MP_TEST, item, v);
    return CheckNodes.at(static_cast<std::size_t>(std::get<int>(v))).get();
  }
};

TEST_F(CheckTree, TheModuleRowsAppearExpandedWithTheirNumbers) {
  // Turned on in both the control and the variable, so the test can see that building the tree
  // clears both.
  ui::setCtrlVal(CFGP, uir::CFGP_OUTLOG, 1);
  cfgOutLog = 1;
  BuildTestTree();
  const std::pair<const char*, const char*> expected[] = {
      {"Проверка КИВО", "Тест 1"},
      {"Самоконтроль", "Тест 1.1"},
      {"Тесты \"ОК отключен\"", "Тест 1.2"},
      {"Тест \"ОК отключен  1\"", "Тест 1.2.1"},
      {"Тест \"ОК отключен  2\"", "Тест 1.2.2"},
      {"Тест \"ОК отключен  3\"", "Тест 1.2.3"},
      {"Тесты \"Проверка ОЗУ\"", "Тест 1.3"},
  };
  int items = 0;
  ui::getNumListItems(MP, uir::MP_TEST, items);
  ASSERT_EQ(items, 7);
  for (int i = 0; i < items; ++i) {
    std::string label;
    // Starts at 1 so that an attribute that is never read cannot pass as 0.
    int collapsed = 1, mark = 1;
    ui::getLabelFromIndex(MP, uir::MP_TEST, i, label);
    ui::getTreeItemAttribute(MP, uir::MP_TEST, i, ui::ATTR_COLLAPSED, collapsed);
    ui::getTreeItemAttribute(MP, uir::MP_TEST, i, ui::ATTR_MARK_STATE, mark);
    EXPECT_EQ(label, expected[i].first);
    EXPECT_EQ(collapsed, 0);
    EXPECT_EQ(mark, 0);
    const CheckNode* node = nodeOfItem(i);
    EXPECT_EQ(node->number, expected[i].second);
    // Link rules for every node: its treeItem is its own row, it sits at its index among its
    // parent's children, and its depth is one more than its parent's.
    EXPECT_EQ(node->treeItem, i);
    EXPECT_EQ(node->parent->children[static_cast<std::size_t>(node->index)], node);
    EXPECT_EQ(node->depth, node->parent->depth + 1);
  }
  int parent = 0;
  // Row 5, the third "ОК отключен" test, hangs under row 2, its group.
  ui::getTreeItemParent(MP, uir::MP_TEST, 5, parent);
  EXPECT_EQ(parent, 2);
  // The self-test row runs a check procedure, while the group row has none.
  EXPECT_EQ(nodeOfItem(1)->proc, &SelfTestCheck);
  EXPECT_EQ(nodeOfItem(2)->proc, nullptr);
  EXPECT_EQ(CheckRoot.name, "Панель калибровки модуля КИВО");
  // Building the tree also clears "stop at the first error".
  int outlog = 1;
  ui::getCtrlVal(CFGP, uir::CFGP_OUTLOG, outlog);
  EXPECT_EQ(outlog, 0);
  EXPECT_EQ(cfgOutLog, 0);
}

TEST_F(CheckTree, GroupsListEachInstrumentOnceAndKnowWhetherItIsOpen) {
  // Gives the module record an open session, which is what makes a node that uses it count as
  // open.
  InstrTable[0].session = 401;
  NumOfInstrVXI = 1;
  BuildTestTree();
  const CheckNode* group = nodeOfItem(0);
  const CheckNode* okOff = nodeOfItem(2);
  // The group's own entry and its checks' entries point to the same record, so the record is
  // listed once.
  ASSERT_EQ(okOff->instr.size(), 1u) << "the group's own entry and its checks' entries are one instrument";
  EXPECT_EQ(okOff->instr[0], &InstrTable[0]);
  // The module group: the self-test's empty entry, then the module.
  ASSERT_EQ(group->instr.size(), 2u);
  EXPECT_EQ(group->instr[0], nullptr);
  EXPECT_EQ(group->instr[1], &InstrTable[0]);
  EXPECT_EQ(CheckRoot.instr.size(), 2u);
  // allOpen is 1 only when every listed entry has an open instrument. The self-test's null entry
  // therefore keeps it, its group and the root at 0.
  EXPECT_EQ(nodeOfItem(1)->allOpen, 0) << "an empty entry counts as not open";
  EXPECT_EQ(nodeOfItem(3)->allOpen, 1);
  EXPECT_EQ(okOff->allOpen, 1);
  EXPECT_EQ(group->allOpen, 0);
  EXPECT_EQ(CheckRoot.allOpen, 0);
}

TEST_F(CheckTree, WithoutAModuleNoNodeIsOpen) {
  BuildTestTree();
  for (const auto& n : CheckNodes) EXPECT_EQ(n->allOpen, 0) << n->name;
}

// Numbers follow the position among siblings, and each level adds ".n". The second child of the
// root becomes "Тест 2", and two levels below it the node is "Тест 2.1.1" at depth 3.
TEST_F(CheckTree, ASecondTopLevelGroupIsNumberedTest2) {
  CheckNode templ;
  templ.name = "Другая";
  CheckNode* a = AddCheckNode(&CheckRoot, templ, nullptr);
  CheckNode* b = AddCheckNode(&CheckRoot, templ, nullptr);
  CheckNode* b1 = AddCheckNode(b, templ, nullptr);
  CheckNode* b11 = AddCheckNode(b1, templ, nullptr);
  EXPECT_EQ(a->number, "Тест 1");
  EXPECT_EQ(b->number, "Тест 2");
  EXPECT_EQ(b1->number, "Тест 2.1");
  EXPECT_EQ(b11->number, "Тест 2.1.1");
  EXPECT_EQ(b11->depth, 3);
}

}  // namespace
