// Language files: the texts of a panel resource in another language, and
// loading panels and menu bars with them.
//
// A language file is cp1251 text, one text a line; blank lines and lines
// starting with '#' are skipped:
//   PANEL <panel constant><TAB><title>
//   CTRL <panel constant> <control constant><TAB><text>
//   TIP <panel constant> <control constant><TAB><tool tip>
//   NAME <table> <row><TAB><name>
//        (the accessible name of a row of a program's own tables, read by
//        the program: names)
//   MENU <menu bar constant> <menu or item constant><TAB><label>
//   ITEM <panel constant> <control constant> <index><TAB><label>
//   COLUMN <panel constant> <control constant> <index><TAB><label>
//        (a table's column, from 0)
// A control's text is the face of a text message and the label of every
// other control. In a text, a backslash starts an escape: \t stands for a
// tab, \n for a line end and a doubled backslash for one backslash. A panel
// or menu bar has texts in the file when at least one line names it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "ui/resource.h"

namespace localize {

// The kinds of text line, as the reader takes them: the line's first word,
// the number of words after it before the tab, and whether the last of those
// is an index (a decimal from 0).
enum class LineKind { Panel, Control, Tip, Name, Menu, Item, Column };
struct LineForm {
  LineKind kind;
  std::string_view word;
  int keyWords;
  bool indexed;
};
inline constexpr LineForm kLineForms[] = {
    {LineKind::Panel, "PANEL", 1, false}, {LineKind::Control, "CTRL", 2, false},
    {LineKind::Tip, "TIP", 2, false},     {LineKind::Name, "NAME", 2, false},
    {LineKind::Menu, "MENU", 2, false},   {LineKind::Item, "ITEM", 3, true},
    {LineKind::Column, "COLUMN", 3, true},
};

enum Error {
  LOC_OK = 0,
  LOC_ERR_FILE = -1,     // the file cannot be read, or a line is not in the form above
  LOC_ERR_MISSING = -2,  // the file holds no texts of that panel or menu bar
  LOC_ERR_LOAD = -3,     // the panel or menu bar cannot be loaded from the resource
};

struct Texts {
  std::map<std::string, std::string, std::less<>> panels;  // panel -> title
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> controls;  // panel -> control -> text
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tips;      // panel -> control -> tool tip
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> names;     // table -> row -> name
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> menus;     // bar -> entry -> label
  // panel -> control -> item index (from 0) -> label, of rings, list boxes and selectors
  std::map<std::string, std::map<std::string, std::map<int, std::string>, std::less<>>, std::less<>> items;
  // panel -> control -> column index (from 0) -> label, of tables
  std::map<std::string, std::map<std::string, std::map<int, std::string>, std::less<>>, std::less<>> columns;

  bool hasPanel(std::string_view panel) const {
    return panels.count(panel) || controls.count(panel) || tips.count(panel) || items.count(panel) ||
           columns.count(panel);
  }
  bool hasMenuBar(std::string_view bar) const { return menus.count(bar) > 0; }
  // The text for it, or nullptr when the file gives none.
  const std::string* title(std::string_view panel) const;
  const std::string* control(std::string_view panel, std::string_view control) const;
  const std::string* menuEntry(std::string_view bar, std::string_view entry) const;
  const std::string* item(std::string_view panel, std::string_view control, int index) const;
  const std::string* column(std::string_view panel, std::string_view control, int index) const;
};

// Reads a language file; on LOC_ERR_FILE, error (if given) says why.
int readLanguageFile(const std::filesystem::path& file, Texts& out, std::string* error = nullptr);

// Loads panel `number` of the resource and gives it the file's texts. 0 with
// the new panel in `panel`; otherwise a negative Error and no panel made, so
// that the caller loads the panel as the resource has it.
int loadLocalizedPanel(int parent, const ui::Resource& res, int number, const std::filesystem::path& file,
                       int& panel);
int loadLocalizedPanel(int parent, const ui::Resource& res, int number, const Texts& texts, int& panel);
// The same for menu bar `number`, loaded onto `panel` (0: none).
int loadLocalizedMenuBar(int panel, const ui::Resource& res, int number, const std::filesystem::path& file,
                         int& menuBar);
int loadLocalizedMenuBar(int panel, const ui::Resource& res, int number, const Texts& texts, int& menuBar);
// Gives a loaded panel the file's texts for the constant it was loaded from
// (its title and controls); LOC_ERR_MISSING leaves it as it is.
int localizePanel(int panel, const std::filesystem::path& file);
int localizePanel(int panel, const Texts& texts);
// Gives one control (a copy made at run time, say) the item labels the
// file has for control `control` of panel `of` of the resource; items keep
// their values. LOC_ERR_MISSING when the file has none.
int localizeItems(int panel, int ctrl, std::string_view of, std::string_view control, const std::filesystem::path& file);
int localizeItems(int panel, int ctrl, std::string_view of, std::string_view control, const Texts& texts);

}  // namespace localize
