// The panel resource of P_kivo: panel, control and menu numbers, and the
// table the panels are loaded from.
#pragma once

#include "ui/resource.h"

namespace uir {

// Panels and menu bars, numbered by the ASCII order of their constants; the
// tab pages of CALIBR after all other panels, in the order of theirs.
enum PanelNumber {
  CALIBR = 1, CFGP = 2, GNR = 3, HELP = 4, INFOP = 5, MP = 6, MSGP = 7, SELM = 8, SELP = 9, USEP = 10,
  TBL1 = 11, TBL2 = 12, TBL3 = 13, TBL4 = 14, TBL5 = 15, TBL6 = 16, TBL7 = 17,
};
enum MenuBarNumber { MNU = 1 };

// Controls of MP.
enum {
  MP_TEST = 2,
  MP_LOG = 3,
  MP_STARTSTOP = 4,
  MP_QUITBUTTON = 5,
  MP_PROGRESS = 6,
  MP_RESET = 7,
  MP_PICTURE_2 = 8,
  MP_NAME_2 = 9,
  MP_DECORATION = 10,
  MP_PICTURE = 11,
  MP_SPLITTER = 12,
  MP_CIKL = 13,
  MP_FARAM = 14,
  MP_IARAM = 15,
  MP_TYPE = 16,
  MP_READ = 17,
  MP_STATE_RAM = 18,
  MP_TEXTMSG = 19,
  MP_TEXTMSG_2 = 20,
  MP_CHAN = 21,
};

// Controls of CFGP.
enum {
  CFGP_COMMANDBUTTON_2 = 2,
  CFGP_ERROSC = 3,
  CFGP_ENABLEOSC = 4,
  CFGP_TYPLOG = 5,
  CFGP_RESET_STATE = 6,
  CFGP_OUTLOG = 7,
  CFGP_V = 8,
  CFGP_TEXTMSG_2 = 9,
};

// Controls of INFOP, SELP, SELM and MSGP.
enum { INFOP_PRG = 2, INFOP_LIST = 3, INFOP_COMMANDBUTTON = 4, INFOP_TEXTMSG_2 = 5, INFOP_TEXTMSG = 6 };
enum { SELP_COMMANDBUTTON = 2, SELP_TEXTMSG_2 = 3 };
enum { SELM_SELM = 2, SELM_NAME = 3 };
enum { MSGP_MSG1 = 2, MSGP_MSG2 = 3 };

// Controls of CALIBR, the calibration panel.
enum {
  CALIBR_CLOSE = 2,
  CALIBR_kStart = 3,
  CALIBR_TAB = 4,
  CALIBR_kCIKL = 5,
  CALIBR_kREAD = 6,
  CALIBR_kWRITE = 7,
  // manual generator
  CALIBR_kR1 = 8,
  CALIBR_kR2 = 9,
  CALIBR_kU0 = 10,
  CALIBR_kU1 = 11,
  CALIBR_kU2 = 12,
  CALIBR_kU3 = 13,
  CALIBR_kFREQ = 14,
  CALIBR_kNM = 15,
  CALIBR_kSTARTG = 16,
  CALIBR_TXTGN_1 = 17,
  CALIBR_TXTGN_2 = 18,
  CALIBR_TXTGN_3 = 19,
  CALIBR_TXTGN_4 = 20,
  CALIBR_TXTGN_5 = 21,
  CALIBR_TXTGN_6 = 22,
  // results and colour legend
  CALIBR_kRngMEAS1 = 23,
  CALIBR_kRngMEAS2 = 24,
  CALIBR_kRngMEAS3 = 25,
  CALIBR_kRngMEAS4 = 26,
  CALIBR_kRngMS5 = 27,
  CALIBR_kRngMS6 = 28,
  CALIBR_TXT1 = 29,
  CALIBR_TXT2 = 30,
  CALIBR_kCLR1 = 31,
  CALIBR_kCLR2 = 32,
  CALIBR_kCLR3 = 33,
  CALIBR_kCLR4 = 34,
  CALIBR_DECORATION = 35,
  CALIBR_TEXTMSG = 36,
};

// Page 0 "ГНПТ".
enum {
  TBL5_kCHECK1 = 2, TBL5_kCHECK2 = 3, TBL5_kCHECK3 = 4, TBL5_kCHECK4 = 5, TBL5_kCHECK5 = 6, TBL5_kCHECK6 = 7,
  TBL5_kD1 = 8, TBL5_kD2 = 9, TBL5_kD3 = 10, TBL5_kD4 = 11, TBL5_kD5 = 12, TBL5_kD6 = 13,
  TBL5_TEXTBOX = 14, TBL5_kINPUT = 15, TBL5_INPUT = 16,
  TBL5_TEXTMSG = 17, TBL5_TEXTMSG_2 = 18, TBL5_TEXTMSG_3 = 19,
};

// Page 1 "Смещение нуля ": a step box and its code field per step.
enum {
  TBL1_kCHECK11 = 2, TBL1_kNUM11 = 3, TBL1_kCHECK12 = 4, TBL1_kNUM12 = 5,
  TBL1_kCHECK13 = 6, TBL1_kNUM13 = 7, TBL1_kCHECK14 = 8, TBL1_kNUM14 = 9,
  TBL1_kCHECK21 = 10, TBL1_kNUM21 = 11, TBL1_kCHECK22 = 12, TBL1_kNUM22 = 13,
  TBL1_kCHECK23 = 14, TBL1_kNUM23 = 15, TBL1_kCHECK24 = 16, TBL1_kNUM24 = 17,
  TBL1_kCHECK31 = 18, TBL1_kNUM31 = 19, TBL1_kCHECK32 = 20, TBL1_kNUM32 = 21,
  TBL1_TEXTMSG = 22, TBL1_TEXTMSG_2 = 23, TBL1_TEXTMSG_3 = 24,
};

// Page 2 "Смещение нуля и диапазона АЦП": per step a box, four register
// fields and two colour indicators.
enum {
  TBL2_kCHECK11 = 2, TBL2_kNUM11 = 3, TBL2_kNUM12 = 4, TBL2_kNUM13 = 5, TBL2_kNUM14 = 6, TBL2_kCLR11 = 7, TBL2_kCLR12 = 8,
  TBL2_kCHECK12 = 9, TBL2_kNUM15 = 10, TBL2_kNUM16 = 11, TBL2_kNUM17 = 12, TBL2_kNUM18 = 13, TBL2_kCLR13 = 14,
  TBL2_kCLR14 = 15,
  TBL2_kCHECK21 = 16, TBL2_kNUM21 = 17, TBL2_kNUM22 = 18, TBL2_kNUM23 = 19, TBL2_kNUM24 = 20, TBL2_kCLR21 = 21,
  TBL2_kCLR22 = 22,
  TBL2_kCHECK22 = 23, TBL2_kNUM25 = 24, TBL2_kNUM26 = 25, TBL2_kNUM27 = 26, TBL2_kNUM28 = 27, TBL2_kCLR23 = 28,
  TBL2_kCLR24 = 29,
  TBL2_kCHECK31 = 30, TBL2_kNUM31 = 31, TBL2_kNUM32 = 32, TBL2_kNUM33 = 33, TBL2_kNUM34 = 34, TBL2_kCLR31 = 35,
  TBL2_kCLR32 = 36,
  TBL2_kCHECK32 = 37, TBL2_kNUM35 = 38, TBL2_kNUM36 = 39, TBL2_kNUM37 = 40, TBL2_kNUM38 = 41, TBL2_kCLR33 = 42,
  TBL2_kCLR34 = 43,
  TBL2_TEXTMSG = 44, TBL2_TEXTMSG_2 = 45, TBL2_TEXTMSG_3 = 46, TBL2_TEXTMSG_4 = 47, TBL2_TEXTMSG_5 = 48,
  TBL2_TEXTMSG_6 = 49, TBL2_TEXTMSG_7 = 50,
};

// Page 3 "DES   АЦП".
enum {
  TBL3_kCHECK1 = 2, TBL3_kCHECK2 = 3,
  TBL3_kNUM11 = 4, TBL3_kNUM12 = 5, TBL3_kNUM13 = 6, TBL3_kNUM14 = 7,
  TBL3_kNUM15 = 8, TBL3_kNUM16 = 9, TBL3_kNUM17 = 10, TBL3_kNUM18 = 11,
  TBL3_kNUM21 = 12, TBL3_kNUM22 = 13, TBL3_kNUM23 = 14, TBL3_kNUM24 = 15,
  TBL3_kNUM25 = 16, TBL3_kNUM26 = 17, TBL3_kNUM27 = 18, TBL3_kNUM28 = 19,
  TBL3_kCLR11 = 20, TBL3_kCLR12 = 21, TBL3_kCLR12_3 = 22, TBL3_kCLR12_4 = 23,
  TBL3_kCLR11_2 = 24, TBL3_kCLR12_2 = 25, TBL3_kCLR12_6 = 26, TBL3_kCLR12_5 = 27,
  TBL3_TEXTMSG = 28, TBL3_TEXTMSG_2 = 29, TBL3_TEXTMSG_3 = 30, TBL3_TEXTMSG_4 = 31,
};

// Page 4 "АЦП DES_TIME".
enum {
  TBL4_kCHECK1 = 2, TBL4_kCHECK2 = 3, TBL4_kCHECK3 = 4,
  TBL4_kNUM1 = 5, TBL4_kNUM2 = 6, TBL4_kNUM3 = 7, TBL4_kNUM4 = 8, TBL4_kNUM3_2 = 9, TBL4_kNUM4_2 = 10,
  TBL4_TEXTMSG = 11, TBL4_TEXTMSG_2 = 12, TBL4_TEXTMSG_3 = 13, TBL4_TEXTMSG_4 = 14, TBL4_TEXTMSG_5 = 15,
};

// Page 5 "ГИПФ".
enum { TBL6_kDI = 2, TBL6_kDACS = 3, TBL6_kDACGN = 4, TBL6_kKD = 5, TBL6_kState = 6, TBL6_kSUM = 7 };

// Page 6 "Калибровка уровней ": box n shows source s, input level g and
// comparator d with n = 4 s + 2 g + d + 1.
enum {
  TBL7_kNP1 = 2, TBL7_kKP1 = 3, TBL7_kNP2 = 4, TBL7_kKP2 = 5, TBL7_kNP3 = 6, TBL7_kKP3 = 7,
  TBL7_kNP4 = 8, TBL7_kKP4 = 9, TBL7_kNP5 = 10, TBL7_kKP5 = 11, TBL7_kNP6 = 12, TBL7_kKP6 = 13,
  TBL7_kNP7 = 14, TBL7_kKP7 = 15, TBL7_kNP8 = 16, TBL7_kKP8 = 17, TBL7_kNP9 = 18, TBL7_kKP9 = 19,
  TBL7_kNP10 = 20, TBL7_kKP10 = 21, TBL7_kFL1 = 22, TBL7_kCODE = 23,
  TBL7_TEXTMSG = 24, TBL7_TEXTMSG_2 = 25, TBL7_TEXTMSG_3 = 26, TBL7_TEXTMSG_4 = 27, TBL7_TEXTMSG_5 = 28,
  TBL7_TEXTMSG_6 = 29, TBL7_TEXTMSG_7 = 30,
};

// Menus and items of MNU, numbered from 2 depth first.
enum {
  MNU_INSTR = 2,
  MNU_INSTR_SELECT = 3,
  MNU_LOG = 4,
  MNU_LOG_ITEM_0 = 5,
  MNU_LOG_ITEM_6 = 6,
  MNU_LOG_ITEM_9 = 7,
  MNU_LOG_ITEM_7 = 8,
  MNU_LOG_SEPARATOR = 9,
  MNU_CFG = 10,
  MNU_Calibr = 11,
  MNU_HELP = 12,
  MNU_HELP_MENU_2 = 13,
};

const ui::Resource& resource();

}  // namespace uir
