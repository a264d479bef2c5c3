// The calibration panel CALIBR: the transfers of the calibration block,
// opening and closing the panel, page changes and step selection, the
// display of the working block on the pages, and the page controls the
// calibration steps use (the steps: calibr_step.h; their procedures:
// calibr_procs.h).
#pragma once

#include <vector>

#include "callbacks.h"

// Operations of CalibrDataRPZU: the control ids of the buttons kREAD and
// kWRITE, which pass their own id.
constexpr int kReadRPZU = 6;
constexpr int kWriteRPZU = 7;

// Locates the driver's image of the calibration block, resets the module
// when no step is chosen, and reads the module's memory into both images
// (kReadRPZU) or writes the working copy into it (kWriteRPZU).  Returns the
// last driver status (non-zero only when the reset failed).
int CalibrDataRPZU(int op);
KIVO_CTRL_CALLBACK(EEPROMCalibrCallback);

// Opens the panel (menu "Калибровка").
KIVO_MENU_CALLBACK(mnu_Calibr);
KIVO_CTRL_CALLBACK(TabCallback);
KIVO_CTRL_CALLBACK(CallbackCheck);
KIVO_CTRL_CALLBACK(CloseCalibrCallback);
// Re-applies the step selection of the active page after a page change.
void RestoreCheckSelection(int pagePanel);
// Shows or hides the main panel's "Цикл." box and start button.
void ShowMainStartCtrls(int visible);
// The step boxes of a page code in box order (the step is the index);
// page code 8 has those of page 4, pages without boxes none.
std::vector<int> StepBoxes(int page);

// ---- the pages (calibr_pages.cpp) ----

// Shows WorkBlock on a page and the page's result fields; pagePanel 0 stands
// for the active page, whose number and panel then go into CalibState.
void ShowCalibrPage(int pagePanel, int page);
// 1 writes the measured core means into the result fields, 0 clears them
// (unless "Цикл." is ticked, which keeps the last results on display).
void ShowMeasResults(int show);
// Reads the legend colours and paints the colour indicators of the page.
void ShowColorLegend();
KIVO_CTRL_CALLBACK(CallbackCLR);
KIVO_CTRL_CALLBACK(CallbackOfs);
KIVO_CTRL_CALLBACK(CallbackRng3);
KIVO_CTRL_CALLBACK(CallbackDi);
KIVO_CTRL_CALLBACK(CallbackDacS);
KIVO_CTRL_CALLBACK(CallbackDacGN);
KIVO_CTRL_CALLBACK(CallbackKD);
// The code mask of hand-edited code fields on a page code (0: none).
int CodeMask(int page);

// ---- the manual generator ----

void SetGenDefaults();
KIVO_CTRL_CALLBACK(CallbackR1);
KIVO_CTRL_CALLBACK(CallbackU0);
KIVO_CTRL_CALLBACK(CallbackU);
KIVO_CTRL_CALLBACK(CallbackFreq);
KIVO_CTRL_CALLBACK(CallbackNM);
KIVO_CTRL_CALLBACK(CallbackStartGen);

// ---- calibration steps ----

// Fills the text box of page "ГНПТ": 1 the connection prompt, 2 the entry
// prompt.
void ShowVoltagePrompt(int mode);
KIVO_CTRL_CALLBACK(CallbackInput);
KIVO_CTRL_CALLBACK(CallbackLV);
KIVO_CTRL_CALLBACK(CallbackCV);
