// The module's check procedures and the memory-settings callbacks.
#pragma once

#include <cstdint>

#include "callbacks.h"

struct CheckNode;

// Adds the module's groups and checks under the root of the check tree.
void AddModuleChecks(CheckNode* root);

std::int32_t SelfTestCheck(CheckNode* node);
std::int32_t TestOKoff1Check(CheckNode* node);
std::int32_t TestOKoff2Check(CheckNode* node);
std::int32_t TestOKoff3Check(CheckNode* node);
std::int32_t RamCheck(CheckNode* node);

KIVO_CTRL_CALLBACK(IACallback);
KIVO_CTRL_CALLBACK(FACallback);
KIVO_CTRL_CALLBACK(VCallback);
