// Fuzz target: the two language files of the front panel.
//
//   - language.ini, the stored language choice, read at the start of an
//     instance by iniLoadfile (front_panel/bp.cpp) through the ini layer
//     and written by iniWritefile when the operator picks a language;
//   - kivo.lwl, the English texts of the panel resource, read from beside
//     the plug-in by readLanguageFile (platform/localize) each time an
//     English instance loads a localised panel or menu bar.
//
// Each input is taken as both files, in a scratch folder.
//
// Checked, language.ini: iniLoadfile returns 0 or -1, and -1 exactly when it
// showed the configuration-file message with the file's path; the language
// changes only to the item's value, and exactly when the item "Language" of
// section "DEFINES" is a decimal integer (read here on its own); a value
// taken and stored again is taken back unchanged.
//
// Checked, kivo.lwl: a file is read or refused as its line rules say (read
// on its own, line by line: language_model.h); a read file's texts written back in the
// format read back the same; a panel and a menu bar the texts name load
// localised from the resource and show the file's title and labels.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "fuzz_support.h"
#include "language_model.h"
#include "gp_uir.h"
#include "ini/ini.h"
#include "localize/localize.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "ui/ui.h"
#include "util/text.h"

namespace {

// A backend that answers every message with OK and keeps its texts.
class Recorder final : public ui::Backend {
 public:
  void pump(bool) override {}
  bool idle(bool) override { return false; }
  ui::PopupReply popup(const ui::PopupRequest& r) override {
    messages.push_back(r.text);
    return {1, {}, {}};
  }
  std::vector<std::string> messages;
};

Recorder* recorder() {
  static Recorder* r = [] {
    auto owned = std::make_unique<Recorder>();
    Recorder* raw = owned.get();
    ui::setBackend(std::move(owned));
    return raw;
  }();
  return r;
}

// ---- language.ini ----

// The item's value as a decimal int: 1 read, 0 absent or empty, -1 not one.
int readChoice(std::string_view bytes, int& value) {
  ini::IniText file;
  if (file.readFromString(bytes) != ini::kOk) return -1;
  std::string raw;
  if (file.getRawString("DEFINES", "Language", raw, 1u << 20) != 1) return 0;
  std::size_t b = 0, e = raw.size();
  while (b < e && (raw[b] == ' ' || raw[b] == '\t' || raw[b] == '\r')) ++b;
  while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\t' || raw[e - 1] == '\r')) --e;
  if (b == e) return 0;
  std::string_view body(raw.data() + b, e - b);
  const bool negative = body[0] == '-';
  if (body[0] == '+' || body[0] == '-') body.remove_prefix(1);
  if (body.empty()) return -1;
  for (char c : body)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  const std::string number = (negative ? "-" : "") + std::string(body);
  int v = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size()) return -1;
  value = v;
  return 1;
}

void checkChoiceFile(std::string_view bytes, Globals* g) {
  const std::filesystem::path path = fuzz::scratchDir() / "language.ini";
  fuzz::writeBytes(path, bytes);
  Recorder* r = recorder();
  r->messages.clear();
  constexpr int kBefore = -7;  // no value a file would give by chance
  g->language = kBefore;
  const int rc = iniLoadfile(g, path);
  FUZZ_CHECK(rc == 0 || rc == -1, std::to_string(rc));
  if (rc == -1) {
    FUZZ_CHECK(r->messages.size() == 1, std::to_string(r->messages.size()) + " messages");
    // -7 is not 0: the message is the English one.
    FUZZ_CHECK(r->messages[0] == "Configuration file error " + path.string(), r->messages[0]);
  } else {
    FUZZ_CHECK(r->messages.empty(), r->messages[0]);
  }
  int value = 0;
  const int want = readChoice(bytes, value);
  FUZZ_CHECK((want == -1) == (rc == -1), "the verdict differs from the ini rules");
  if (want == 1) FUZZ_CHECK(g->language == value, std::to_string(g->language) + " for " + std::to_string(value));
  if (want != 1) FUZZ_CHECK(g->language == kBefore, "the language changed without an item");
  if (want != 1) return;

  // The choice stored and read at the next start.
  const std::filesystem::path next = fuzz::scratchDir() / "language_next.ini";
  g->nextLanguage = value;
  FUZZ_CHECK(iniWritefile(g, next) == 0);
  g->language = kBefore;
  FUZZ_CHECK(iniLoadfile(g, next) == 0 && g->language == value, "a stored choice reads back otherwise");
}

// ---- kivo.lwl ----

// The first panel and the first menu bar of the resource the texts name,
// loaded localised and discarded again.
void applyTexts(const localize::Texts& t) {
  const ui::Resource& res = gp_uir::resource();
  bool panelDone = false;
  for (const ui::PanelDef& def : res.panels) {
    if (panelDone || !t.hasPanel(def.constant)) continue;
    panelDone = true;
    int panel = 0;
    const int rc = localize::loadLocalizedPanel(0, res, ui::panelNumber(res, def.constant), t, panel);
    FUZZ_CHECK(rc == localize::LOC_OK && panel > 0, def.constant + ": " + std::to_string(rc));
    if (const std::string* title = t.title(def.constant)) {
      std::string shown;
      FUZZ_CHECK(ui::getPanelAttribute(panel, ui::ATTR_TITLE, shown) == ui::UI_OK && shown == *title,
                 def.constant + " shows \"" + shown + "\"");
    }
    ui::discardPanel(panel);
  }
  for (const ui::MenuBarDef& def : res.menuBars) {
    if (!t.hasMenuBar(def.constant)) continue;
    int bar = 0;
    const int rc = localize::loadLocalizedMenuBar(0, res, ui::menuBarNumber(res, def.constant), t, bar);
    FUZZ_CHECK(rc == localize::LOC_OK && bar > 0, def.constant + ": " + std::to_string(rc));
    for (const auto& [entry, label] : t.menus.at(def.constant)) {
      const int id = ui::menuItemId(bar, entry);
      if (id <= 0) continue;
      std::string shown;
      FUZZ_CHECK(ui::getMenuBarAttribute(bar, id, ui::ATTR_ITEM_NAME, shown) == ui::UI_OK && shown == label,
                 def.constant + " " + entry + " shows \"" + shown + "\"");
    }
    ui::discardMenuBar(bar);
    break;
  }
}

void checkLanguageFile(std::string_view bytes) {
  const std::filesystem::path path = fuzz::scratchDir() / "kivo.lwl";
  fuzz::writeBytes(path, bytes);
  localize::Texts texts;
  texts.panels["untouched"] = "by a refused file";
  std::string error;
  const int rc = localize::readLanguageFile(path, texts, &error);
  FUZZ_CHECK(rc == localize::LOC_OK || rc == localize::LOC_ERR_FILE, std::to_string(rc));
  FUZZ_CHECK((rc == localize::LOC_OK) == fuzz::lwl::wellFormed(util::cp1251ToUtf8(bytes)), error);
  if (rc != localize::LOC_OK) {
    FUZZ_CHECK(!error.empty() && texts.panels.size() == 1 && texts.panels.count("untouched"),
               "a refused file changed the texts");
    return;
  }
  const std::filesystem::path again = fuzz::scratchDir() / "kivo_again.lwl";
  fuzz::writeBytes(again, fuzz::lwl::written(texts));
  localize::Texts back;
  FUZZ_CHECK(localize::readLanguageFile(again, back, &error) == localize::LOC_OK, error);
  FUZZ_CHECK(fuzz::lwl::sameTexts(texts, back), "the texts written back read otherwise");
  applyTexts(texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Globals* g = [] {
    recorder();
    Globals* inst = NewGlobals();
    FUZZ_CHECK(inst != nullptr);
    return inst;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkChoiceFile(bytes, g);
  checkLanguageFile(bytes);
  ui::resetAll();
  return 0;
}
