// Start-up, configuration, menus, the check tree and the run engine.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "callbacks.h"

extern const char* const kProgramVersion;

// The program: start-up, the event loop and the orderly shutdown.  0 after a
// normal shutdown; -1 when a panel or the menu bar cannot be loaded or the
// configuration file is faulty.
int WinMain();
// Loads the panels and the menu bar (start-up's first step): 0, or -1 when
// one of them cannot be loaded.
int LoadPanels();
// Puts the whole program back to its state before WinMain (tests run it
// several times in one process).
void ResetProgramState();

// Reads vux.ini into the instrument table.  nullopt on success; "" when the
// file cannot be read or a count is not valid; else the first faulty
// section's name.
std::optional<std::string> ReadInstrConfig(const std::filesystem::path& path);
void FreeDrivers();

struct CheckNode;
// Builds the check tree under CheckRoot and shows it in TEST.
void BuildTestTree();
void InsertTreeItems(CheckNode* node);
void MergeUsedLists(CheckNode* check);

// The check run over the ticked items of the tree.
int RunCheckList(CheckNode* node);
void RunLeafCheck(CheckNode* check);
void PrintCheckHeader(CheckNode* node);
void PrintCheckResult(CheckNode* node);
int IsItemChecked(CheckNode* node);
int UncheckChildren(CheckNode* node);

KIVO_CTRL_CALLBACK(ExitProg);
KIVO_CTRL_CALLBACK(cfgp_OK);
KIVO_CTRL_CALLBACK(ClosePanelCallback);
KIVO_CTRL_CALLBACK(StartTest);
KIVO_CTRL_CALLBACK(ResetCallback);
KIVO_CTRL_CALLBACK(SelectCallbsck);
KIVO_MENU_CALLBACK(mnu_Config);
KIVO_MENU_CALLBACK(about);
KIVO_MENU_CALLBACK(sel_instr);
KIVO_MENU_CALLBACK(prot_clear);
KIVO_MENU_CALLBACK(prot_file);
KIVO_MENU_CALLBACK(file_view);
KIVO_MENU_CALLBACK(print_log);
