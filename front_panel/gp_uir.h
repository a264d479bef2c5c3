// The front panel's panel resource: the panels and menu bars it loads, with
// their constants, numbers, titles, controls and callbacks.
#pragma once

#include "ui/resource.h"

namespace gp_uir {

// Panel numbers.
enum Panel { IMAGES = 22, MAIN = 25, PANEL = 28 };
// Controls of PANEL (the wait panel).
enum PanelCtrl { PANEL_TEXTMSG = 2 };

const ui::Resource& resource();

}  // namespace gp_uir
