// The module's acquisition: opening and closing the channels of channel
// signals, sending the whole configuration, arming the module, waiting for a
// record and reading it into the channel signals' sample files.  Everything
// runs on the panel's thread; every driver call goes through drvCall.
#pragma once

#include <cstdint>

#include "drivers/kivodrv.h"

struct Globals;
struct SignalRec;

// Makes the channel of a new channel signal ready; 0, or the negative status
// of a failed reopening of the module session.
int32_t oscAddCh(Globals* g, SignalRec* s);
// Switches the channel off; closes the module session when no other channel
// signal on the time graph uses the device.
void oscDelCh(Globals* g, SignalRec* s);
// Sends the whole configuration to every device row in use, clears
// settingsDirty; returns drvStatus.
int32_t oscConfig(Globals* g);
// Arms the module (configuring it first when settingsDirty); 0 or a status.
int32_t oscStart(Globals* g);
// Stops every device row in use; drvStatus.
int32_t oscStop(Globals* g);
// Waits for the record of device row `device` (-1: the trigger master, or
// row 0) and reads every channel signal of the time graph into its sample
// file; 0, a driver status, or -1 when stopped or timed out.
int32_t oscWait(Globals* g, int device);
// The transfer's progress callback: asks for a stop once per 1,024 samples.
ViStatus asynrCallback(ViSession session, void* callbackData, ViInt32 total, ViInt32 moved);
