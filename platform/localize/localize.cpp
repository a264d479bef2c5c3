// Language files and localised loads.
#include "localize/localize.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "ui/model.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "util/files.h"
#include "util/text.h"

namespace localize {

namespace {

// Accepts only \t, \n and a doubled backslash. Any other escape letter, or a text ending in a
// single backslash, fails the whole line.
bool unescape(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// Splits "WORD WORD ..." into its blank-separated words.
std::vector<std::string_view> words(std::string_view s) {
  // Only spaces separate words, and runs of spaces give no empty words, so "CTRL  P1 C2" gives
  // three words.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Splits the line at its first tab into key words and the unescaped text. The first word picks the
// LineForm, and the word count must be keyWords + 1. For example, "ITEM P C 2<TAB>Label" has four
// words and is stored as items["P"]["C"][2]. A repeated key overwrites the earlier text.
bool parseLine(std::string_view line, Texts& t) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  const auto key = words(line.substr(0, tab));
  std::string text;
  if (key.empty() || !unescape(line.substr(tab + 1), text)) return false;
  const auto form = std::find_if(std::begin(kLineForms), std::end(kLineForms),
                                 [&](const LineForm& f) { return f.word == key[0]; });
  if (form == std::end(kLineForms) || key.size() != std::size_t(form->keyWords) + 1) return false;
  int index = 0;
  if (form->indexed) {
    // The index is the last key word; a non-numeric or negative index such as "2a" or "-1" refuses
    // the line.
    const std::string_view digits = key.back();
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || index < 0) return false;
  }
  // key[1] is the panel, table or bar constant for every kind. key[2] exists for every kind except
  // Panel, since their keyWords is at least 2.
  const std::string a(key[1]);
  switch (form->kind) {
    case LineKind::Panel: t.panels[a] = std::move(text); break;
    case LineKind::Control: t.controls[a][std::string(key[2])] = std::move(text); break;
    case LineKind::Tip: t.tips[a][std::string(key[2])] = std::move(text); break;
    case LineKind::Name: t.names[a][std::string(key[2])] = std::move(text); break;
    case LineKind::Menu: t.menus[a][std::string(key[2])] = std::move(text); break;
    case LineKind::Item: t.items[a][std::string(key[2])][index] = std::move(text); break;
    case LineKind::Column: t.columns[a][std::string(key[2])][index] = std::move(text); break;
  }
  return true;
}

// Two-level lookup, outer key then inner key. Both map levels use std::less<>, so string_view keys
// need no std::string copy.
template <class Map>
const typename Map::mapped_type::mapped_type* find2(const Map& m, std::string_view a, std::string_view b) {
  auto i = m.find(a);
  if (i == m.end()) return nullptr;
  auto j = i->second.find(b);
  return j == i->second.end() ? nullptr : &j->second;
}

// Linear search for the definition whose constant ui::panelNumber maps to number; null when none
// matches.
const ui::PanelDef* panelByNumber(const ui::Resource& res, int number) {
  for (const auto& p : res.panels)
    if (ui::panelNumber(res, p.constant) == number) return &p;
  return nullptr;
}

const ui::MenuBarDef* barByNumber(const ui::Resource& res, int number) {
  for (const auto& b : res.menuBars)
    if (ui::menuBarNumber(res, b.constant) == number) return &b;
  return nullptr;
}

// The labels of a control's items; each keeps its value.
void applyItems(int panel, int ctrl, const std::map<int, std::string>& labels) {
  // If the item count cannot be read, nothing changes. Labels with an index beyond the count are
  // skipped. Each replaced item is given back the value it had, so only its label changes.
  int count = 0;
  if (ui::getNumListItems(panel, ctrl, count) < 0) return;
  for (const auto& [index, label] : labels) {
    ui::Value value;
    if (index < count && ui::getValueFromIndex(panel, ctrl, index, value) == ui::UI_OK)
      ui::replaceListItem(panel, ctrl, index, label, value);
  }
}

// Applies the title, item labels, column labels, tips and control texts in turn. A control whose
// constant ctrlId does not resolve is skipped.
void applyPanel(int panel, const std::string& constant, const Texts& t) {
  if (const std::string* title = t.title(constant)) ui::setPanelAttribute(panel, ui::ATTR_TITLE, *title);
  if (auto items = t.items.find(constant); items != t.items.end())
    for (const auto& [ctrl, labels] : items->second)
      if (const int id = ui::ctrlId(panel, ctrl); id > 0) applyItems(panel, id, labels);
  if (auto columns = t.columns.find(constant); columns != t.columns.end())
    for (const auto& [ctrl, labels] : columns->second)
      if (const int id = ui::ctrlId(panel, ctrl); id > 0)
        for (const auto& [index, label] : labels) ui::setTableColumnLabel(panel, id, index + 1, label);
  if (auto tips = t.tips.find(constant); tips != t.tips.end())
    for (const auto& [ctrl, tip] : tips->second)
      if (const int id = ui::ctrlId(panel, ctrl); id > 0) ui::setCtrlAttribute(panel, id, ui::ATTR_TOOLTIP_TEXT, tip);
  auto texts = t.controls.find(constant);
  if (texts == t.controls.end()) return;
  ui::Panel* p = ui::findPanel(panel);
  for (const auto& [ctrl, text] : texts->second) {
    const int id = ui::ctrlId(panel, ctrl);
    if (id < 0) continue;
    // A text message takes the text as its value; every other kind takes it as its label.
    if (p->control(id)->kind == ui::Kind::TextMessage)
      ui::setCtrlVal(panel, id, text);
    else
      ui::setCtrlAttribute(panel, id, ui::ATTR_LABEL_TEXT, text);
  }
}

// Reads the file into a fresh Texts and passes that on. A read error is returned without calling
// then, so nothing is loaded or changed.
int withFile(const std::filesystem::path& file, auto&& then) {
  Texts t;
  if (const int rc = readLanguageFile(file, t); rc != LOC_OK) return rc;
  return then(t);
}

}  // namespace

const std::string* Texts::title(std::string_view panel) const {
  auto i = panels.find(panel);
  return i == panels.end() ? nullptr : &i->second;
}
const std::string* Texts::control(std::string_view panel, std::string_view ctrl) const {
  return find2(controls, panel, ctrl);
}
const std::string* Texts::menuEntry(std::string_view bar, std::string_view entry) const {
  return find2(menus, bar, entry);
}
const std::string* Texts::item(std::string_view panel, std::string_view ctrl, int index) const {
  const auto* labels = find2(items, panel, ctrl);
  if (!labels) return nullptr;
  auto i = labels->find(index);
  return i == labels->end() ? nullptr : &i->second;
}
const std::string* Texts::column(std::string_view panel, std::string_view ctrl, int index) const {
  const auto* labels = find2(columns, panel, ctrl);
  if (!labels) return nullptr;
  auto i = labels->find(index);
  return i == labels->end() ? nullptr : &i->second;
}

int readLanguageFile(const std::filesystem::path& file, Texts& out, std::string* error) {
  const auto bytes = util::readFile(file);
  if (!bytes) {
    if (error) *error = "cannot read " + file.string();
    return LOC_ERR_FILE;
  }
  const std::string text = util::cp1251ToUtf8(*bytes);
  Texts t;
  std::size_t start = 0;
  int lineNo = 0;
  // Lines end at '\n' with a trailing '\r' removed; a last line without '\n' is still read.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a '#' in the first column marks a comment. No trimming is done, so a line of only
    // blanks reaches parseLine and fails there for lack of a tab.
    if (line.empty() || line[0] == '#') continue;
    if (!parseLine(line, t)) {
      if (error) *error = file.string() + ":" + std::to_string(lineNo) + ": not a text line";
      return LOC_ERR_FILE;
    }
  }
  // out is replaced only after the whole file parses, so a bad line leaves it untouched.
  out = std::move(t);
  return LOC_OK;
}

int loadLocalizedPanel(int parent, const ui::Resource& res, int number, const Texts& texts, int& panel) {
  const ui::PanelDef* def = panelByNumber(res, number);
  if (!def) return LOC_ERR_LOAD;
  // Checked before loading so that LOC_ERR_MISSING creates no panel, leaving the caller free to
  // load it plain.
  if (!texts.hasPanel(def->constant)) return LOC_ERR_MISSING;
  const int h = ui::loadPanel(parent, res, number);
  if (h <= 0) return LOC_ERR_LOAD;
  applyPanel(h, def->constant, texts);
  panel = h;
  return LOC_OK;
}

int loadLocalizedPanel(int parent, const ui::Resource& res, int number, const std::filesystem::path& file,
                       int& panel) {
  return withFile(file, [&](const Texts& t) { return loadLocalizedPanel(parent, res, number, t, panel); });
}

int loadLocalizedMenuBar(int panel, const ui::Resource& res, int number, const Texts& texts, int& menuBar) {
  const ui::MenuBarDef* def = barByNumber(res, number);
  if (!def) return LOC_ERR_LOAD;
  auto labels = texts.menus.find(def->constant);
  // A bar with no MENU lines is refused before anything is loaded.
  if (labels == texts.menus.end()) return LOC_ERR_MISSING;
  const int h = ui::loadMenuBar(panel, res, def->constant);
  if (h <= 0) return LOC_ERR_LOAD;
  for (const auto& [entry, label] : labels->second)
    if (const int id = ui::menuItemId(h, entry); id > 0) ui::setMenuBarAttribute(h, id, ui::ATTR_ITEM_NAME, label);
  menuBar = h;
  return LOC_OK;
}

int loadLocalizedMenuBar(int panel, const ui::Resource& res, int number, const std::filesystem::path& file,
                         int& menuBar) {
  return withFile(file, [&](const Texts& t) { return loadLocalizedMenuBar(panel, res, number, t, menuBar); });
}

int localizePanel(int panel, const Texts& texts) {
  if (!ui::findPanel(panel)) return LOC_ERR_LOAD;
  // The constant the panel was loaded from selects which texts apply.
  const std::string constant = ui::panelConstant(panel);
  if (!texts.hasPanel(constant)) return LOC_ERR_MISSING;
  applyPanel(panel, constant, texts);
  return LOC_OK;
}

int localizePanel(int panel, const std::filesystem::path& file) {
  return withFile(file, [&](const Texts& t) { return localizePanel(panel, t); });
}

int localizeItems(int panel, int ctrl, std::string_view of, std::string_view control, const Texts& texts) {
  if (!ui::findPanel(panel)) return LOC_ERR_LOAD;
  // of and control name the panel and control in the resource, not the target ctrl, so one set of
  // labels can serve any copy of that control.
  const auto* labels = find2(texts.items, of, control);
  if (!labels) return LOC_ERR_MISSING;
  applyItems(panel, ctrl, *labels);
  return LOC_OK;
}

int localizeItems(int panel, int ctrl, std::string_view of, std::string_view control,
                  const std::filesystem::path& file) {
  return withFile(file, [&](const Texts& t) { return localizeItems(panel, ctrl, of, control, t); });
}

}  // namespace localize
