// The program's panel resource: its numbers are those the code uses, and
// every callback it names exists.
#include <gtest/gtest.h>

#include "P_kivo_uir.h"
#include "ui/resource.h"

namespace {

using uir::resource;

TEST(PkivoResource, PanelAndMenuNumbersFollowTheRule) {
  const std::pair<const char*, int> panels[] = {
      {"CALIBR", uir::CALIBR}, {"CFGP", uir::CFGP}, {"GNR", uir::GNR},   {"HELP", uir::HELP},
      {"INFOP", uir::INFOP},   {"MP", uir::MP},     {"MSGP", uir::MSGP}, {"SELM", uir::SELM},
      {"SELP", uir::SELP},     {"USEP", uir::USEP},
  };
  for (const auto& [name, number] : panels) EXPECT_EQ(ui::panelNumber(resource(), name), number) << name;
  EXPECT_EQ(ui::menuBarNumber(resource(), "MNU"), uir::MNU);
  const std::pair<const char*, int> menus[] = {
      {"MNU_INSTR", uir::MNU_INSTR},         {"MNU_INSTR_SELECT", uir::MNU_INSTR_SELECT},
      {"MNU_LOG", uir::MNU_LOG},             {"MNU_LOG_ITEM_0", uir::MNU_LOG_ITEM_0},
      {"MNU_LOG_ITEM_6", uir::MNU_LOG_ITEM_6}, {"MNU_LOG_ITEM_9", uir::MNU_LOG_ITEM_9},
      {"MNU_LOG_ITEM_7", uir::MNU_LOG_ITEM_7}, {"MNU_LOG_SEPARATOR", uir::MNU_LOG_SEPARATOR},
      {"MNU_CFG", uir::MNU_CFG},             {"MNU_Calibr", uir::MNU_Calibr},
      {"MNU_HELP", uir::MNU_HELP},           {"MNU_HELP_MENU_2", uir::MNU_HELP_MENU_2},
  };
  for (const auto& [name, number] : menus) EXPECT_EQ(ui::menuNumber(resource(), "MNU", name), number) << name;
}

TEST(PkivoResource, ControlIdsAreThoseTheCodeUses) {
  const struct {
    const char* panel;
    const char* control;
    int id;
  } controls[] = {
      {"MP", "TEST", uir::MP_TEST},           {"MP", "LOG", uir::MP_LOG},
      {"MP", "STARTSTOP", uir::MP_STARTSTOP}, {"MP", "QUITBUTTON", uir::MP_QUITBUTTON},
      {"MP", "PROGRESS", uir::MP_PROGRESS},   {"MP", "RESET", uir::MP_RESET},
      {"MP", "PICTURE_2", uir::MP_PICTURE_2}, {"MP", "NAME_2", uir::MP_NAME_2},
      {"MP", "DECORATION", uir::MP_DECORATION}, {"MP", "PICTURE", uir::MP_PICTURE},
      {"MP", "SPLITTER", uir::MP_SPLITTER},   {"MP", "CIKL", uir::MP_CIKL},
      {"MP", "FARAM", uir::MP_FARAM},         {"MP", "IARAM", uir::MP_IARAM},
      {"MP", "TYPE", uir::MP_TYPE},           {"MP", "READ", uir::MP_READ},
      {"MP", "STATE_RAM", uir::MP_STATE_RAM}, {"MP", "TEXTMSG", uir::MP_TEXTMSG},
      {"MP", "TEXTMSG_2", uir::MP_TEXTMSG_2}, {"MP", "CHAN", uir::MP_CHAN},
      {"CFGP", "COMMANDBUTTON_2", uir::CFGP_COMMANDBUTTON_2}, {"CFGP", "ERROSC", uir::CFGP_ERROSC},
      {"CFGP", "ENABLEOSC", uir::CFGP_ENABLEOSC}, {"CFGP", "TYPLOG", uir::CFGP_TYPLOG},
      {"CFGP", "RESET_STATE", uir::CFGP_RESET_STATE}, {"CFGP", "OUTLOG", uir::CFGP_OUTLOG},
      {"CFGP", "V", uir::CFGP_V},             {"CFGP", "TEXTMSG_2", uir::CFGP_TEXTMSG_2},
      {"INFOP", "PRG", uir::INFOP_PRG},       {"INFOP", "LIST", uir::INFOP_LIST},
      {"INFOP", "COMMANDBUTTON", uir::INFOP_COMMANDBUTTON}, {"INFOP", "TEXTMSG_2", uir::INFOP_TEXTMSG_2},
      {"INFOP", "TEXTMSG", uir::INFOP_TEXTMSG}, {"SELP", "COMMANDBUTTON", uir::SELP_COMMANDBUTTON},
      {"SELP", "TEXTMSG_2", uir::SELP_TEXTMSG_2}, {"SELM", "SELM", uir::SELM_SELM},
      {"SELM", "NAME", uir::SELM_NAME},       {"MSGP", "MSG1", uir::MSGP_MSG1},
      {"MSGP", "MSG2", uir::MSGP_MSG2},
  };
  for (const auto& c : controls)
    EXPECT_EQ(ui::ctrlNumber(resource(), c.panel, c.control), c.id) << c.panel << "." << c.control;
}

TEST(PkivoResource, EveryNamedCallbackExists) { EXPECT_TRUE(ui::unresolvedCallbacks(resource()).empty()); }

}  // namespace
