// The panel resource of P_kivo: panel, control and menu numbers, and the
// table the panels are loaded from.
#pragma once

#include "ui/resource.h"

namespace uir {

// Panels and menu bars, numbered by the ASCII order of their constants.
enum PanelNumber { CALIBR = 1, CFGP = 2, GNR = 3, HELP = 4, INFOP = 5, MP = 6, MSGP = 7, SELM = 8, SELP = 9, USEP = 10 };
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
