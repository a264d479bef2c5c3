// The front panel's toolbar strips: per-instance copies of template rows,
// built into strips by tbLoad and updated by tbSetPos and tbSetNum after
// callbacks changed their fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "ui/ui.h"

struct Globals;

// Row types of a template table besides the toolbar item types: -1 starts
// a new strip and is not an item.
constexpr int32_t TB_NEW_STRIP = -1;
// placement: the picture is a copy of the IMAGES control laid over the
// item (the number of the panel IMAGES).
constexpr int32_t TB_PLACE_COPY = 22;

// One toolbar item. The first twelve fields are the template; the last
// eight are filled when the item is built. Texts are UTF-8 strings: many
// Russian tips are longer in UTF-8 than any fixed buffer of the tables'
// original size.
struct ToolItem {
  int32_t type = 0;
  int32_t width = 0;
  int32_t shown = 0;    // 1: active, shown and taking room in its strip
  int32_t enabled = 0;  // 0: dimmed
  int32_t callbackKind = 0;  // 0: the toolbar calls callback for the item; 2: no callback of its own
  ui::CtrlCallback callback = nullptr;  // also the callback of the item's number box
  std::string tipRu, tipEn;
  int32_t picture = 0;      // control of IMAGES whose picture the item shows; 0: none
  int32_t numberPanel = 0;  // gp.uir panel laid over the item as its number box; 0: none
  int32_t placement = 0;    // TB_PLACE_COPY: a copy of the IMAGES control lies over the item
  int32_t menuBar = 0;      // gp.uir menu bar of the item's pull-down; 0: none
  std::string textRu, textEn;
  // filled when built
  int32_t hostPanel = 0;
  int32_t menuHandle = 0;
  int32_t valuePanel = 0, valueCtrl = 0;  // the control that holds the item's value
  int32_t position = 0;  // in its strip, from 1
  int32_t value = 0;     // a toggle's last value as its callback read it
  int32_t menuChoice = 0;  // the pull-down entry last chosen, from 0
  int32_t toolbar = 0;   // the strip; 0: never built
};

// Builds the strips of count template rows into items (mode 0: a strip per
// group of rows split by TB_NEW_STRIP rows; mode 2: a strip per shown row,
// hidden rows left out) on the host: panel hostPanelId of gp.uir loaded
// into parentPanel, or parentPanel itself when hostPanelId is 0. background
// is the IMAGES control of the strips' background; size the strips' text
// size; height and width, both non-zero, size the host. Returns the host.
int tbLoad(Globals* g, ToolItem* items, const ToolItem* templates, int count, int background, int hostPanelId,
           int parentPanel, int height, int width, int mode, int size);
// Lays the item's number box over it; returns 0.
int tbInsertNum(Globals* g, ToolItem* item);
// Places, dims and shows the item's number box, or hides it; returns 0.
int tbSetNum(ToolItem* item);
// Applies shown and enabled of count items to their strips.
int tbSetPos(ToolItem* items, int count);

// The language file the English menus and number boxes come from: kivo.lwl
// beside the programs unless a test named another (empty: back to it).
std::filesystem::path tbLanguageFile();
// A panel or a menu bar of gp.uir in the instance's language: through the
// language file when the instance speaks English and the file has it, else
// as the resource has it.
int LoadPanelInLanguage(Globals* g, int parent, int number);
int LoadMenuBarInLanguage(Globals* g, int parent, int number);
void tbSetLanguageFile(std::filesystem::path file);
