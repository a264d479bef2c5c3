// The host program's one panel: buttons that open, hide and close the
// front panel, and the result of the last call.
#pragma once

#include "ui/resource.h"

namespace host_uir {

enum HostCtrl { HOST_OPEN = 2, HOST_HIDE, HOST_CLOSE, HOST_EXIT, HOST_RESULT };

const ui::Resource& resource();

}  // namespace host_uir

int HostOpen(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int HostHide(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int HostClose(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int HostExit(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
