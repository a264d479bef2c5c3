// Toolbar strips built from template rows, one copy per instance.
#include "data/toolbars.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "data/globals.h"
#include "data/language.h"
#include "gp_uir.h"
#include "data/tool_tables.h"
#include "localize/localize.h"
#include "toolbar/toolbar.h"
#include "ui/ui.h"
#include "util/dirs.h"

namespace {

constexpr const char* kMenuFont = "NIMenu";
// Style flags every strip gets.
constexpr int kStripStyle = 0x10002;

std::filesystem::path& languageOverride() {
  static std::filesystem::path p;
  return p;
}

// The image name of an IMAGES control ("" when none).
std::string imageOf(Globals* g, int picture) {
  std::string name;
  if (g->imagesPanel > 0) ui::getCtrlAttribute(g->imagesPanel, picture, ui::ATTR_IMAGE_NAME, name);
  return name;
}

// The panel IMAGES of the instance, loaded when it is not yet.
void needImages(Globals* g) {
  if (g->imagesPanel <= 0 || !ui::panelExists(g->imagesPanel))
    g->imagesPanel = LoadPanelInLanguage(g, 0, gp_uir::IMAGES);
}

// The item's pull-down, in the instance's language.
int loadPulldown(Globals* g, int number) {
  const int bar = LoadMenuBarInLanguage(g, 0, number);
  if (bar > 0) {
    try {
      g->pulldowns.push_back(bar);
    } catch (const std::bad_alloc&) {
      // Not kept for the teardown: the bar outlives the instance, nothing worse.
    }
  }
  return bar;
}

// Every number box with texts of its own (the rings' items among them) comes
// through the language file; one the file has no texts for loads as it is.
int loadNumberBox(Globals* g, int parent, int number) { return LoadPanelInLanguage(g, parent, number); }

}  // namespace

int LoadPanelInLanguage(Globals* g, int parent, int number) {
  int panel = 0;
  if (g->language != 0 &&
      localize::loadLocalizedPanel(parent, gp_uir::resource(), number, tbLanguageFile(), panel) == localize::LOC_OK)
    return panel;
  return ui::loadPanel(parent, gp_uir::resource(), number);
}

int LoadMenuBarInLanguage(Globals* g, int parent, int number) {
  int bar = 0;
  if (g->language != 0 &&
      localize::loadLocalizedMenuBar(parent, gp_uir::resource(), number, tbLanguageFile(), bar) == localize::LOC_OK)
    return bar;
  for (const auto& def : gp_uir::resource().menuBars)
    if (ui::menuBarNumber(gp_uir::resource(), def.constant) == number)
      return ui::loadMenuBar(parent, gp_uir::resource(), def.constant);
  return ui::UI_ERR_RESOURCE;
}

std::filesystem::path tbLanguageFile() {
  return languageOverride().empty() ? util::programDir() / "kivo.lwl" : languageOverride();
}

void tbSetLanguageFile(std::filesystem::path file) { languageOverride() = std::move(file); }

// The width a toolbar label needs for its text in the toolbar font:
// narrow marks and blanks about 4 pixels, digits and Latin small letters
// about 7, other letters (capitals, Cyrillic) about 8, trailing blanks that
// pad the text left out, and the field's frame.
static int labelWidth(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return 0;
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (c < 0x80 && std::string_view(" ,.:;-'!|()[]ijlrtf1").find(char(c)) != std::string_view::npos) width += 4;
    else if (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) width += 7;
    else width += 8;
  }
  return width + 10;
}

// The row of the tool tables an item was made from: the first of the
// tables with the item's tips and picture; false for none.
static bool rowOf(const ToolItem& it, std::string_view& table, std::size_t& row) {
  for (const ToolTable& t : toolTables())
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      const ToolItem& x = t.rows[r];
      if (x.tipRu == it.tipRu && x.tipEn == it.tipEn && x.picture == it.picture && x.type == it.type) {
        table = t.name;
        row = r;
        return true;
      }
    }
  return false;
}

// The accessible name of an item whose tool tip does not tell it apart from
// another control of its window: in English the name the language file
// gives its row (a NAME line); in Russian the name below. The temperature
// window's toolbar button polls as the window's "Опрос температуры" button
// does, under the same tip; a computed signal's formula field has the tip
// its form button takes once the formula is chosen. Null for none.
static const std::string* accessibleName(Globals* g, const localize::Texts& english, const ToolItem& it) {
  struct RussianName {
    std::string_view table;
    std::size_t row;
    std::string tip, name;
  };
  static const RussianName kRussian[] = {{"armtmp_c", 2, "Опрос температуры", "Опросить температуры"},
                                         {"armc_c", 49, "Введите формулу", "Формула"}};
  const bool russian = g->language == 0;
  if (russian && std::none_of(std::begin(kRussian), std::end(kRussian),
                              [&it](const RussianName& r) { return r.tip == it.tipRu; }))
    return nullptr;
  std::string_view table;
  std::size_t row = 0;
  if (!rowOf(it, table, row)) return nullptr;
  if (russian) {
    for (const RussianName& r : kRussian)
      if (r.table == table && r.row == row) return &r.name;
    return nullptr;
  }
  const auto names = english.names.find(table);
  if (names == english.names.end()) return nullptr;
  const auto name = names->second.find(std::to_string(row));
  return name == names->second.end() ? nullptr : &name->second;
}

int tbLoad(Globals* g, ToolItem* items, const ToolItem* templates, int count, int background, int hostPanelId,
           int parentPanel, int height, int width, int mode, int size) {
  localize::Texts english;
  if (g->language != 0) localize::readLanguageFile(tbLanguageFile(), english);
  for (int i = 0; i < count; ++i) items[i] = templates[i];
  const int host = hostPanelId != 0 ? LoadPanelInLanguage(g, parentPanel, hostPanelId) : parentPanel;
  // A host of our own is a plain background under the strips.
  if (hostPanelId != 0) ui::setPanelAttribute(host, ui::ATTR_TITLEBAR_VISIBLE, 0);
  needImages(g);
  int tb = 0;
  int position = 1;
  bool newStrip = true;
  for (int i = 0; i < count; ++i) {
    ToolItem& it = items[i];
    if (mode == 2 && it.shown == 0) continue;
    if (it.type == TB_NEW_STRIP) {
      newStrip = true;
      continue;
    }
    const bool fresh = mode == 2 || newStrip;
    if (fresh) {
      tb = toolbar::newToolbar(host, 0, "", 0, 0);
      toolbar::setAttribute(tb, toolbar::TB_ATTR_STYLE, kStripStyle);
      toolbar::setAttribute(tb, toolbar::TB_ATTR_SIZE, size);
      toolbar::setCallbackData(tb, g);
      position = 1;
    }
    toolbar::insertItem(tb, -1, it.type, it.shown, inLanguage(g, it.tipRu, it.tipEn), it.callbackKind, it.callback, g);
    it.toolbar = tb;
    it.hostPanel = host;
    it.position = position++;
    int panel = 0, ctrl = 0;
    toolbar::getCtrlFromIndex(tb, it.position, panel, ctrl);
    it.valuePanel = panel;
    it.valueCtrl = ctrl;
    if (const std::string* name = accessibleName(g, english, it))
      ui::setCtrlAttribute(panel, ctrl, ui::ATTR_ACCESSIBLE_NAME, *name);
    if (it.type == toolbar::ITEM_TEXT_BOX || it.type == toolbar::ITEM_TEXT_BUTTON) {
      toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_FONT, std::string(kMenuFont));
      toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_FONT_SIZE, size - 4);
      const std::string text = inLanguage(g, it.textRu, it.textEn);
      if (it.type == toolbar::ITEM_TEXT_BOX) {
        // A text box that carries a number box or a copy shows a label and
        // takes no keyboard; one with a callback of its own and nothing
        // laid over it is an entry field (a signal's name, a formula).
        const bool entry = it.callbackKind == toolbar::CALL_ITEM && it.numberPanel == 0 &&
                           !(it.picture != 0 && it.placement == TB_PLACE_COPY);
        toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_NO_FOCUS, entry ? 0 : 1);
        toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_TEXT, text);
        // A label narrower than its text in the panel's fonts is widened to
        // hold it in its own size.
        if (!entry) it.width = std::max(it.width, labelWidth(text));
      } else {
        toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_ON_TEXT, text);
        toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_OFF_TEXT, text);
        // So is a text button, its frame besides.
        if (!text.empty()) it.width = std::max(it.width, labelWidth(text));
      }
    }
    toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_WIDTH, it.width);
    if (it.menuBar != 0) {
      it.menuHandle = loadPulldown(g, it.menuBar);
      if (it.menuHandle > 0) {
        // Menu 2 is the pull-down; its entries call back with the instance.
        std::vector<int> entries;
        ui::getMenuEntries(it.menuHandle, 2, entries);
        for (int e : entries)
          if (!ui::menuItemIsSeparator(it.menuHandle, e))
            ui::installMenuCallback(it.menuHandle, e, ui::menuItemCallback(it.menuHandle, e), g);
        toolbar::setPulldownMenu(tb, it.position, it.menuHandle, 2);
      }
    }
    if (it.picture != 0) {
      if (it.placement == TB_PLACE_COPY) {
        // A copy of the IMAGES control lies over the item and holds its value.
        ui::setCtrlAttribute(g->imagesPanel, it.picture, ui::ATTR_WIDTH, it.width);
        int left = 0;
        ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, left);
        const int copy = ui::duplicateCtrl(g->imagesPanel, it.picture, panel, "", 2, left + 2);
        if (copy > 0) {
          it.valueCtrl = copy;
          ui::installCtrlCallback(panel, copy, ui::ctrlCallback(panel, copy), g);
          // A ring's items in the instance's language.
          if (g->language != 0)
            localize::localizeItems(panel, copy, "IMAGES", ui::ctrlConstant(g->imagesPanel, it.picture),
                                    tbLanguageFile());
        }
        toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_WIDTH, it.width);
      } else {
        toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_IMAGE, imageOf(g, it.picture));
      }
    }
    if (it.numberPanel != 0) {
      tbInsertNum(g, &it);
      // The signal-choice boxes keep their own font.
      if (it.numberPanel != gp_uir::PADD) {
        ui::setCtrlAttribute(it.valuePanel, it.valueCtrl, ui::ATTR_TEXT_FONT, std::string(kMenuFont));
        ui::setCtrlAttribute(it.valuePanel, it.valueCtrl, ui::ATTR_TEXT_POINT_SIZE, size - 5);
      }
    }
    toolbar::setItemAttribute(tb, it.position, toolbar::ITEM_ATTR_DIMMED, it.enabled ? 0 : 1);
    if (fresh) {
      toolbar::setAttribute(tb, toolbar::TB_ATTR_BACKGROUND, imageOf(g, background));
      toolbar::display(tb);
      newStrip = false;
    }
  }
  if (height != 0 && width != 0) ui::setPanelSize(host, height, width);
  ui::displayPanel(host);
  return host;
}

int tbInsertNum(Globals* g, ToolItem* item) {
  int panel = 0, ctrl = 0;
  if (toolbar::getCtrlFromIndex(item->toolbar, item->position, panel, ctrl) < 0 || ctrl <= 0) return 0;
  int top = 0, left = 0, width = 0, height = 0;
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_TOP, top);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, left);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_WIDTH, width);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_HEIGHT, height);
  const int box = loadNumberBox(g, panel, item->numberPanel);
  if (box <= 0) return 0;
  ui::setPanelAttribute(box, ui::ATTR_TITLEBAR_VISIBLE, 0);
  ui::setPanelPos(box, top + 1, left + 2);
  ui::setPanelSize(box, height - 4, width - 4);
  item->valuePanel = box;
  item->valueCtrl = 2;
  // The box's control fills it.
  ui::setCtrlAttribute(box, 2, ui::ATTR_TOP, 0);
  ui::setCtrlAttribute(box, 2, ui::ATTR_LEFT, 0);
  ui::setCtrlAttribute(box, 2, ui::ATTR_WIDTH, width - 4);
  ui::setCtrlAttribute(box, 2, ui::ATTR_HEIGHT, height - 4);
  ui::installCtrlCallback(box, 2, item->callback, g);
  if (item->shown) {
    ui::displayPanel(box);
    if (!item->enabled) ui::setCtrlAttribute(box, 2, ui::ATTR_DIMMED, 1);
  }
  ui::installPanelCallback(box, ui::panelCallback(box), g);
  return 0;
}

int tbSetNum(ToolItem* item) {
  // Rows a strip never got (left out in mode 2) have no number box.
  if (item->toolbar == 0 || item->numberPanel == 0 || item->valuePanel == toolbar::stripPanel(item->toolbar) ||
      !ui::panelExists(item->valuePanel))
    return 0;
  if (item->shown) {
    int panel = 0, ctrl = 0, top = 0, left = 0, width = 0, height = 0;
    toolbar::getCtrlFromIndex(item->toolbar, item->position, panel, ctrl);
    ui::getCtrlAttribute(panel, ctrl, ui::ATTR_TOP, top);
    ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, left);
    ui::getCtrlAttribute(panel, ctrl, ui::ATTR_WIDTH, width);
    ui::getCtrlAttribute(panel, ctrl, ui::ATTR_HEIGHT, height);
    ui::setPanelPos(item->valuePanel, top + 1, left + 2);
    // An item whose width a callback changed takes its box along.
    ui::setPanelSize(item->valuePanel, height - 4, width - 4);
    ui::setCtrlAttribute(item->valuePanel, 2, ui::ATTR_WIDTH, width - 4);
    ui::setCtrlAttribute(item->valuePanel, 2, ui::ATTR_HEIGHT, height - 4);
    ui::setCtrlAttribute(item->valuePanel, 2, ui::ATTR_DIMMED, item->enabled ? 0 : 1);
    ui::displayPanel(item->valuePanel);
  } else {
    ui::hidePanel(item->valuePanel);
  }
  return 0;
}

int tbSetPos(ToolItem* items, int count) {
  for (int i = 0; i < count; ++i) {
    ToolItem& it = items[i];
    if (it.toolbar == 0) continue;  // never built (mode 2 left it out)
    toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_DIMMED, it.enabled ? 0 : 1);
    // A strip is laid out once, with the last of its items here: the
    // items after a switched one then move only to their final places.
    bool laterOnSameStrip = false;
    for (int j = i + 1; j < count && !laterOnSameStrip; ++j) laterOnSameStrip = items[j].toolbar == it.toolbar;
    toolbar::activateItem(it.toolbar, it.position, it.shown, laterOnSameStrip ? 0 : 1);
  }
  // The number boxes follow their items' final places.
  for (int i = 0; i < count; ++i)
    if (items[i].toolbar != 0 && items[i].numberPanel != 0) tbSetNum(&items[i]);
  return 0;
}
