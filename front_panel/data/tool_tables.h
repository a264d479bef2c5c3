// The template tables of the front panel's toolbar strips, by name
// (armm_c the trigger toolbar, armgm_c the graph toolbars, armgr_c the
// graphs' tool columns, armp_c, armpq_c the measurement windows, armi_c,
// armip_c, armid_c the pulse windows, armgnr_c, armtst_c, armtmp_c,
// armlog_c the generator, check, temperature and log windows, armc_c the
// per-signal strips). Rows are numbered from 0; read only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/toolbars.h"

struct ToolTable {
  std::string name;
  std::vector<ToolItem> rows;
  std::vector<std::string> callbackNames;  // per row, "" when none
};

const std::vector<ToolTable>& toolTables();
// The table of that name; an empty one when there is none.
const ToolTable& toolTable(std::string_view name);
