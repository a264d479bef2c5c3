// How a program of this project starts its user interface, the same way
// for every program: in real windows, or with KIVO_UI=headless without
// windows, driven by the operator script KIVO_OPERATOR_SCRIPT names; the
// transcript of popups and windows goes to the file KIVO_TRANSCRIPT names.
// KIVO_PICTURES, set to a folder, shows a headless run in real widgets as
// well and keeps there a picture of every window each time the program
// waits for the operator: <prefix><PANEL>.png. A folder that is not there
// is made, with its parents.
#pragma once

#include <functional>

namespace ui::qt {

// Runs body under that user interface and returns its result; 2 when
// there is no display for the windows or the pictures' folder cannot be
// made (stderr says why), 3 when the operator script went
// wrong (it could not be read, an action was refused, a popup nobody
// expected came, or expected popups or actions never came). after runs
// once body has returned, while the model still holds the program's
// windows.
int runProgram(const char* program, const char* picturePrefix, const std::function<int()>& body,
               const std::function<void()>& after = {});

}  // namespace ui::qt
