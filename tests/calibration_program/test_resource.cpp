// The program's panel resource: its numbers are those the code uses, and
// every callback it names exists.
#include <gtest/gtest.h>

#include "P_kivo_uir.h"
#include "ui/resource.h"

namespace {

using uir::resource;

// Each name is looked up in the loaded resource and must give the number of the uir constant with
// the same name. Seventeen panels are covered, then the bar "MNU", then twelve of its menus and
// items, so a panel or menu added to the resource without a matching constant fails here.
TEST(PkivoResource, PanelAndMenuNumbersFollowTheRule) {
  // Each pair holds the name the resource is searched by and the constant the program's code uses;
  // the tab pages TBL1 to TBL7 come last, as the comment inside the table asks.
  const std::pair<const char*, int> panels[] = {
      {"CALIBR", uir::CALIBR}, {"CFGP", uir::CFGP}, {"GNR", uir::GNR},   {"HELP", uir::HELP},
      {"INFOP", uir::INFOP},   {"MP", uir::MP},     {"MSGP", uir::MSGP}, {"SELM", uir::SELM},
      {"SELP", uir::SELP},     {"USEP", uir::USEP},
      // tab pages, after all other panels
      {"TBL1", uir::TBL1},     {"TBL2", uir::TBL2},   {"TBL3", uir::TBL3},   {"TBL4", uir::TBL4},
      {"TBL5", uir::TBL5},     {"TBL6", uir::TBL6},   {"TBL7", uir::TBL7},
  };
  // ui::panelNumber reads the shared resource(). The streamed name labels a failing expectation,
  // so a single wrong number among the seventeen is named in the output and the loop still checks
  // the rest.
  for (const auto& [name, number] : panels) EXPECT_EQ(ui::panelNumber(resource(), name), number) << name;
  // The bar is checked on its own because every menu lookup below is made within a bar, and its
  // number must match before those results mean anything.
  EXPECT_EQ(ui::menuBarNumber(resource(), "MNU"), uir::MNU);
  // The entries are menus and items of the one bar "MNU". The log items appear as they stand (0,
  // 6, 9, 7) with a separator, and only listed entries are checked.
  const std::pair<const char*, int> menus[] = {
      {"MNU_INSTR", uir::MNU_INSTR},         {"MNU_INSTR_SELECT", uir::MNU_INSTR_SELECT},
      {"MNU_LOG", uir::MNU_LOG},             {"MNU_LOG_ITEM_0", uir::MNU_LOG_ITEM_0},
      {"MNU_LOG_ITEM_6", uir::MNU_LOG_ITEM_6}, {"MNU_LOG_ITEM_9", uir::MNU_LOG_ITEM_9},
      {"MNU_LOG_ITEM_7", uir::MNU_LOG_ITEM_7}, {"MNU_LOG_SEPARATOR", uir::MNU_LOG_SEPARATOR},
      {"MNU_CFG", uir::MNU_CFG},             {"MNU_Calibr", uir::MNU_Calibr},
      {"MNU_HELP", uir::MNU_HELP},           {"MNU_HELP_MENU_2", uir::MNU_HELP_MENU_2},
  };
  // ui::menuNumber takes the bar's name and the entry's name, so an item is found only under
  // "MNU".
  for (const auto& [name, number] : menus) EXPECT_EQ(ui::menuNumber(resource(), "MNU", name), number) << name;
}

// Controls are looked up by panel name and control name together, because the same control name
// recurs on several panels. "TEXTMSG_2" is on MP, CFGP, INFOP, SELP and most tab pages, each with
// its own constant.
TEST(PkivoResource, ControlIdsAreThoseTheCodeUses) {
  // The table is an unnamed local struct array, walked once in the loop at the end.
  const struct {
    // Panel name as the resource knows it, for example "CALIBR" or "TBL5".
    const char* panel;
    // Control name within that panel, kept in its own case, as in "kStart" or "TEXTMSG".
    const char* control;
    // Expected id: the uir constant named panel, underscore, control.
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

      // the calibration panel and its tab pages
      {"CALIBR", "CLOSE", uir::CALIBR_CLOSE}, {"CALIBR", "kStart", uir::CALIBR_kStart},
      {"CALIBR", "TAB", uir::CALIBR_TAB}, {"CALIBR", "kCIKL", uir::CALIBR_kCIKL},
      {"CALIBR", "kREAD", uir::CALIBR_kREAD}, {"CALIBR", "kWRITE", uir::CALIBR_kWRITE},
      {"CALIBR", "kR1", uir::CALIBR_kR1}, {"CALIBR", "kR2", uir::CALIBR_kR2},
      {"CALIBR", "kU0", uir::CALIBR_kU0}, {"CALIBR", "kU1", uir::CALIBR_kU1},
      {"CALIBR", "kU2", uir::CALIBR_kU2}, {"CALIBR", "kU3", uir::CALIBR_kU3},
      {"CALIBR", "kFREQ", uir::CALIBR_kFREQ}, {"CALIBR", "kNM", uir::CALIBR_kNM},
      {"CALIBR", "kSTARTG", uir::CALIBR_kSTARTG}, {"CALIBR", "TXTGN_1", uir::CALIBR_TXTGN_1},
      {"CALIBR", "TXTGN_2", uir::CALIBR_TXTGN_2}, {"CALIBR", "TXTGN_3", uir::CALIBR_TXTGN_3},
      {"CALIBR", "TXTGN_4", uir::CALIBR_TXTGN_4}, {"CALIBR", "TXTGN_5", uir::CALIBR_TXTGN_5},
      {"CALIBR", "TXTGN_6", uir::CALIBR_TXTGN_6}, {"CALIBR", "kRngMEAS1", uir::CALIBR_kRngMEAS1},
      {"CALIBR", "kRngMEAS2", uir::CALIBR_kRngMEAS2}, {"CALIBR", "kRngMEAS3", uir::CALIBR_kRngMEAS3},
      {"CALIBR", "kRngMEAS4", uir::CALIBR_kRngMEAS4}, {"CALIBR", "kRngMS5", uir::CALIBR_kRngMS5},
      {"CALIBR", "kRngMS6", uir::CALIBR_kRngMS6}, {"CALIBR", "TXT1", uir::CALIBR_TXT1},
      {"CALIBR", "TXT2", uir::CALIBR_TXT2}, {"CALIBR", "kCLR1", uir::CALIBR_kCLR1},
      {"CALIBR", "kCLR2", uir::CALIBR_kCLR2}, {"CALIBR", "kCLR3", uir::CALIBR_kCLR3},
      {"CALIBR", "kCLR4", uir::CALIBR_kCLR4}, {"CALIBR", "DECORATION", uir::CALIBR_DECORATION},
      {"CALIBR", "TEXTMSG", uir::CALIBR_TEXTMSG}, {"TBL5", "kCHECK1", uir::TBL5_kCHECK1},
      {"TBL5", "kCHECK2", uir::TBL5_kCHECK2}, {"TBL5", "kCHECK3", uir::TBL5_kCHECK3},
      {"TBL5", "kCHECK4", uir::TBL5_kCHECK4}, {"TBL5", "kCHECK5", uir::TBL5_kCHECK5},
      {"TBL5", "kCHECK6", uir::TBL5_kCHECK6}, {"TBL5", "kD1", uir::TBL5_kD1},
      {"TBL5", "kD2", uir::TBL5_kD2}, {"TBL5", "kD3", uir::TBL5_kD3},
      {"TBL5", "kD4", uir::TBL5_kD4}, {"TBL5", "kD5", uir::TBL5_kD5},
      {"TBL5", "kD6", uir::TBL5_kD6}, {"TBL5", "TEXTBOX", uir::TBL5_TEXTBOX},
      {"TBL5", "kINPUT", uir::TBL5_kINPUT}, {"TBL5", "INPUT", uir::TBL5_INPUT},
      {"TBL5", "TEXTMSG", uir::TBL5_TEXTMSG}, {"TBL5", "TEXTMSG_2", uir::TBL5_TEXTMSG_2},
      {"TBL5", "TEXTMSG_3", uir::TBL5_TEXTMSG_3}, {"TBL1", "kCHECK11", uir::TBL1_kCHECK11},
      {"TBL1", "kNUM11", uir::TBL1_kNUM11}, {"TBL1", "kCHECK12", uir::TBL1_kCHECK12},
      {"TBL1", "kNUM12", uir::TBL1_kNUM12}, {"TBL1", "kCHECK13", uir::TBL1_kCHECK13},
      {"TBL1", "kNUM13", uir::TBL1_kNUM13}, {"TBL1", "kCHECK14", uir::TBL1_kCHECK14},
      {"TBL1", "kNUM14", uir::TBL1_kNUM14}, {"TBL1", "kCHECK21", uir::TBL1_kCHECK21},
      {"TBL1", "kNUM21", uir::TBL1_kNUM21}, {"TBL1", "kCHECK22", uir::TBL1_kCHECK22},
      {"TBL1", "kNUM22", uir::TBL1_kNUM22}, {"TBL1", "kCHECK23", uir::TBL1_kCHECK23},
      {"TBL1", "kNUM23", uir::TBL1_kNUM23}, {"TBL1", "kCHECK24", uir::TBL1_kCHECK24},
      {"TBL1", "kNUM24", uir::TBL1_kNUM24}, {"TBL1", "kCHECK31", uir::TBL1_kCHECK31},
      {"TBL1", "kNUM31", uir::TBL1_kNUM31}, {"TBL1", "kCHECK32", uir::TBL1_kCHECK32},
      {"TBL1", "kNUM32", uir::TBL1_kNUM32}, {"TBL1", "TEXTMSG", uir::TBL1_TEXTMSG},
      {"TBL1", "TEXTMSG_2", uir::TBL1_TEXTMSG_2}, {"TBL1", "TEXTMSG_3", uir::TBL1_TEXTMSG_3},
      {"TBL2", "kCHECK11", uir::TBL2_kCHECK11}, {"TBL2", "kNUM11", uir::TBL2_kNUM11},
      {"TBL2", "kNUM12", uir::TBL2_kNUM12}, {"TBL2", "kNUM13", uir::TBL2_kNUM13},
      {"TBL2", "kNUM14", uir::TBL2_kNUM14}, {"TBL2", "kCLR11", uir::TBL2_kCLR11},
      {"TBL2", "kCLR12", uir::TBL2_kCLR12}, {"TBL2", "kCHECK12", uir::TBL2_kCHECK12},
      {"TBL2", "kNUM15", uir::TBL2_kNUM15}, {"TBL2", "kNUM16", uir::TBL2_kNUM16},
      {"TBL2", "kNUM17", uir::TBL2_kNUM17}, {"TBL2", "kNUM18", uir::TBL2_kNUM18},
      {"TBL2", "kCLR13", uir::TBL2_kCLR13}, {"TBL2", "kCLR14", uir::TBL2_kCLR14},
      {"TBL2", "kCHECK21", uir::TBL2_kCHECK21}, {"TBL2", "kNUM21", uir::TBL2_kNUM21},
      {"TBL2", "kNUM22", uir::TBL2_kNUM22}, {"TBL2", "kNUM23", uir::TBL2_kNUM23},
      {"TBL2", "kNUM24", uir::TBL2_kNUM24}, {"TBL2", "kCLR21", uir::TBL2_kCLR21},
      {"TBL2", "kCLR22", uir::TBL2_kCLR22}, {"TBL2", "kCHECK22", uir::TBL2_kCHECK22},
      {"TBL2", "kNUM25", uir::TBL2_kNUM25}, {"TBL2", "kNUM26", uir::TBL2_kNUM26},
      {"TBL2", "kNUM27", uir::TBL2_kNUM27}, {"TBL2", "kNUM28", uir::TBL2_kNUM28},
      {"TBL2", "kCLR23", uir::TBL2_kCLR23}, {"TBL2", "kCLR24", uir::TBL2_kCLR24},
      {"TBL2", "kCHECK31", uir::TBL2_kCHECK31}, {"TBL2", "kNUM31", uir::TBL2_kNUM31},
      {"TBL2", "kNUM32", uir::TBL2_kNUM32}, {"TBL2", "kNUM33", uir::TBL2_kNUM33},
      {"TBL2", "kNUM34", uir::TBL2_kNUM34}, {"TBL2", "kCLR31", uir::TBL2_kCLR31},
      {"TBL2", "kCLR32", uir::TBL2_kCLR32}, {"TBL2", "kCHECK32", uir::TBL2_kCHECK32},
      {"TBL2", "kNUM35", uir::TBL2_kNUM35}, {"TBL2", "kNUM36", uir::TBL2_kNUM36},
      {"TBL2", "kNUM37", uir::TBL2_kNUM37}, {"TBL2", "kNUM38", uir::TBL2_kNUM38},
      {"TBL2", "kCLR33", uir::TBL2_kCLR33}, {"TBL2", "kCLR34", uir::TBL2_kCLR34},
      {"TBL2", "TEXTMSG", uir::TBL2_TEXTMSG}, {"TBL2", "TEXTMSG_2", uir::TBL2_TEXTMSG_2},
      {"TBL2", "TEXTMSG_3", uir::TBL2_TEXTMSG_3}, {"TBL2", "TEXTMSG_4", uir::TBL2_TEXTMSG_4},
      {"TBL2", "TEXTMSG_5", uir::TBL2_TEXTMSG_5}, {"TBL2", "TEXTMSG_6", uir::TBL2_TEXTMSG_6},
      {"TBL2", "TEXTMSG_7", uir::TBL2_TEXTMSG_7}, {"TBL3", "kCHECK1", uir::TBL3_kCHECK1},
      {"TBL3", "kCHECK2", uir::TBL3_kCHECK2}, {"TBL3", "kNUM11", uir::TBL3_kNUM11},
      {"TBL3", "kNUM12", uir::TBL3_kNUM12}, {"TBL3", "kNUM13", uir::TBL3_kNUM13},
      {"TBL3", "kNUM14", uir::TBL3_kNUM14}, {"TBL3", "kNUM15", uir::TBL3_kNUM15},
      {"TBL3", "kNUM16", uir::TBL3_kNUM16}, {"TBL3", "kNUM17", uir::TBL3_kNUM17},
      {"TBL3", "kNUM18", uir::TBL3_kNUM18}, {"TBL3", "kNUM21", uir::TBL3_kNUM21},
      {"TBL3", "kNUM22", uir::TBL3_kNUM22}, {"TBL3", "kNUM23", uir::TBL3_kNUM23},
      {"TBL3", "kNUM24", uir::TBL3_kNUM24}, {"TBL3", "kNUM25", uir::TBL3_kNUM25},
      {"TBL3", "kNUM26", uir::TBL3_kNUM26}, {"TBL3", "kNUM27", uir::TBL3_kNUM27},
      {"TBL3", "kNUM28", uir::TBL3_kNUM28}, {"TBL3", "kCLR11", uir::TBL3_kCLR11},
      {"TBL3", "kCLR12", uir::TBL3_kCLR12}, {"TBL3", "kCLR12_3", uir::TBL3_kCLR12_3},
      {"TBL3", "kCLR12_4", uir::TBL3_kCLR12_4}, {"TBL3", "kCLR11_2", uir::TBL3_kCLR11_2},
      {"TBL3", "kCLR12_2", uir::TBL3_kCLR12_2}, {"TBL3", "kCLR12_6", uir::TBL3_kCLR12_6},
      {"TBL3", "kCLR12_5", uir::TBL3_kCLR12_5}, {"TBL3", "TEXTMSG", uir::TBL3_TEXTMSG},
      {"TBL3", "TEXTMSG_2", uir::TBL3_TEXTMSG_2}, {"TBL3", "TEXTMSG_3", uir::TBL3_TEXTMSG_3},
      {"TBL3", "TEXTMSG_4", uir::TBL3_TEXTMSG_4}, {"TBL4", "kCHECK1", uir::TBL4_kCHECK1},
      {"TBL4", "kCHECK2", uir::TBL4_kCHECK2}, {"TBL4", "kCHECK3", uir::TBL4_kCHECK3},
      {"TBL4", "kNUM1", uir::TBL4_kNUM1}, {"TBL4", "kNUM2", uir::TBL4_kNUM2},
      {"TBL4", "kNUM3", uir::TBL4_kNUM3}, {"TBL4", "kNUM4", uir::TBL4_kNUM4},
      {"TBL4", "kNUM3_2", uir::TBL4_kNUM3_2}, {"TBL4", "kNUM4_2", uir::TBL4_kNUM4_2},
      {"TBL4", "TEXTMSG", uir::TBL4_TEXTMSG}, {"TBL4", "TEXTMSG_2", uir::TBL4_TEXTMSG_2},
      {"TBL4", "TEXTMSG_3", uir::TBL4_TEXTMSG_3}, {"TBL4", "TEXTMSG_4", uir::TBL4_TEXTMSG_4},
      {"TBL4", "TEXTMSG_5", uir::TBL4_TEXTMSG_5}, {"TBL6", "kDI", uir::TBL6_kDI},
      {"TBL6", "kDACS", uir::TBL6_kDACS}, {"TBL6", "kDACGN", uir::TBL6_kDACGN},
      {"TBL6", "kKD", uir::TBL6_kKD}, {"TBL6", "kState", uir::TBL6_kState},
      {"TBL6", "kSUM", uir::TBL6_kSUM}, {"TBL7", "kNP1", uir::TBL7_kNP1},
      {"TBL7", "kKP1", uir::TBL7_kKP1}, {"TBL7", "kNP2", uir::TBL7_kNP2},
      {"TBL7", "kKP2", uir::TBL7_kKP2}, {"TBL7", "kNP3", uir::TBL7_kNP3},
      {"TBL7", "kKP3", uir::TBL7_kKP3}, {"TBL7", "kNP4", uir::TBL7_kNP4},
      {"TBL7", "kKP4", uir::TBL7_kKP4}, {"TBL7", "kNP5", uir::TBL7_kNP5},
      {"TBL7", "kKP5", uir::TBL7_kKP5}, {"TBL7", "kNP6", uir::TBL7_kNP6},
      {"TBL7", "kKP6", uir::TBL7_kKP6}, {"TBL7", "kNP7", uir::TBL7_kNP7},
      {"TBL7", "kKP7", uir::TBL7_kKP7}, {"TBL7", "kNP8", uir::TBL7_kNP8},
      {"TBL7", "kKP8", uir::TBL7_kKP8}, {"TBL7", "kNP9", uir::TBL7_kNP9},
      {"TBL7", "kKP9", uir::TBL7_kKP9}, {"TBL7", "kNP10", uir::TBL7_kNP10},
      {"TBL7", "kKP10", uir::TBL7_kKP10}, {"TBL7", "kFL1", uir::TBL7_kFL1},
      {"TBL7", "kCODE", uir::TBL7_kCODE}, {"TBL7", "TEXTMSG", uir::TBL7_TEXTMSG},
      {"TBL7", "TEXTMSG_2", uir::TBL7_TEXTMSG_2}, {"TBL7", "TEXTMSG_3", uir::TBL7_TEXTMSG_3},
      {"TBL7", "TEXTMSG_4", uir::TBL7_TEXTMSG_4}, {"TBL7", "TEXTMSG_5", uir::TBL7_TEXTMSG_5},
      {"TBL7", "TEXTMSG_6", uir::TBL7_TEXTMSG_6}, {"TBL7", "TEXTMSG_7", uir::TBL7_TEXTMSG_7},
  };
  // Unlike the panel and menu loops, the label joins panel and control with a dot, such as
  // "TBL2.kNUM11", to tell same-named controls apart.
  for (const auto& c : controls)
    EXPECT_EQ(ui::ctrlNumber(resource(), c.panel, c.control), c.id) << c.panel << "." << c.control;
}

// Passes only when ui::unresolvedCallbacks reports no names for the resource, that is, no callback
// the resource names is left without a match.
TEST(PkivoResource, EveryNamedCallbackExists) { EXPECT_TRUE(ui::unresolvedCallbacks(resource()).empty()); }

}  // namespace
