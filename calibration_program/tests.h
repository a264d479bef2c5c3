// The module's check procedures and the memory-settings callbacks.
#pragma once

#include "callbacks.h"

KIVO_CTRL_CALLBACK(IACallback);
KIVO_CTRL_CALLBACK(FACallback);
KIVO_CTRL_CALLBACK(VCallback);
