// The signal rings of the pulse window and of the measurement parameter
// window.
#pragma once

int PADDCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
