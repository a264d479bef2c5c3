// P_kivo: the calibration and check program of the КИВО module.
//
// It runs in real windows, or headless from an operator script
// (ui_qt/run_program.h). A run whose script went wrong ends with exit
// code 3; pictures of a headless run are named P_kivo_<panel>.png.
// SIGTERM, SIGINT and SIGHUP end it as "Выход" does.
#include "ui/quit_signals.h"
#include "ui_qt/run_program.h"
#include "vux.h"

int main() {
  ui::installQuitSignals();
  return ui::qt::runProgram("P_kivo", "P_kivo_", WinMain, ResetProgramState);
}
