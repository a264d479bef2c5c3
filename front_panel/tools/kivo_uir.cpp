// Prints the front panel's panel resource as tab-separated UTF-8 lines:
//   panel      number constant title callback
//   control    panel number constant kind text callback
//   item       panel control index label value   (each item of a ring or selector)
//   menubar    number constant
//   entry      bar number constant menu|item|separator label callback
//   tool       table row type width shown enabled callback tipRu tipEn picture numberbox menu textRu textEn
//                                (every row of every toolbar table; a picture
//                                laid over its item as a copy reads "NAME copy")
//   unresolved name              (a callback name that binds to nothing)
// Inside a text a tab is written \t, a line end \n and a backslash \\.
//   kivo_uir [--english [LANGUAGE_FILE]]
// --english gives the texts of the language file (kivo.lwl beside the
// program unless one is named) where it has them.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/tool_tables.h"
#include "gp_uir.h"
#include "localize/localize.h"
#include "ui/resource.h"
#include "util/dirs.h"

namespace {

std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
  return out;
}

void line(std::initializer_list<std::string_view> fields) {
  std::string out;
  for (auto f : fields) {
    if (!out.empty()) out += '\t';
    out += escaped(f);
  }
  out += '\n';
  std::fputs(out.c_str(), stdout);
}

std::string_view pick(const std::string* english, const std::string& russian) {
  return english ? std::string_view(*english) : std::string_view(russian);
}

// The constant of an IMAGES control, a panel or a menu bar by its number
// ("" for 0).
std::string imageName(int number) {
  if (number == 0) return {};
  const ui::Resource& res = gp_uir::resource();
  for (const auto& p : res.panels)
    if (p.constant == "IMAGES")
      for (const auto& c : p.controls)
        if (ui::ctrlNumber(res, "IMAGES", c.constant) == number) return c.constant;
  return std::to_string(number);
}
std::string panelName(int number) {
  if (number == 0) return {};
  for (const auto& p : gp_uir::resource().panels)
    if (ui::panelNumber(gp_uir::resource(), p.constant) == number) return p.constant;
  return std::to_string(number);
}
std::string barName(int number) {
  if (number == 0) return {};
  for (const auto& b : gp_uir::resource().menuBars)
    if (ui::menuBarNumber(gp_uir::resource(), b.constant) == number) return b.constant;
  return std::to_string(number);
}

// Both languages of the tables are printed: the language file has no say.
void printToolTables(const localize::Texts*) {
  for (const ToolTable& t : toolTables()) {
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const ToolItem& r = t.rows[i];
      std::string picture = imageName(r.picture);
      if (!picture.empty() && r.placement == TB_PLACE_COPY) picture += " copy";
      line({"tool", t.name, std::to_string(i), std::to_string(r.type), std::to_string(r.width),
            std::to_string(r.shown), std::to_string(r.enabled), t.callbackNames[i], r.tipRu, r.tipEn, picture,
            panelName(r.numberPanel), barName(r.menuBar), r.textRu, r.textEn});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const localize::Texts* english = nullptr;
  localize::Texts texts;
  if (argc >= 2) {
    if (std::string_view(argv[1]) != "--english" || argc > 3) {
      std::fprintf(stderr, "usage: kivo_uir [--english [LANGUAGE_FILE]]\n");
      return 2;
    }
    const std::filesystem::path file = argc == 3 ? std::filesystem::path(argv[2]) : util::programDir() / "kivo.lwl";
    std::string error;
    if (localize::readLanguageFile(file, texts, &error) != localize::LOC_OK) {
      std::fprintf(stderr, "kivo_uir: %s\n", error.c_str());
      return 1;
    }
    english = &texts;
  }
  const ui::Resource& res = gp_uir::resource();

  std::vector<const ui::PanelDef*> panels;
  for (const auto& p : res.panels) panels.push_back(&p);
  std::sort(panels.begin(), panels.end(), [&](auto* a, auto* b) {
    return ui::panelNumber(res, a->constant) < ui::panelNumber(res, b->constant);
  });
  for (const ui::PanelDef* p : panels) {
    line({"panel", std::to_string(ui::panelNumber(res, p->constant)), p->constant,
          pick(english ? english->title(p->constant) : nullptr, p->title), p->callback});
    int number = 2;
    for (const auto& c : p->controls) {
      const std::string text = gp_uir::controlText(c);
      line({"control", p->constant, std::to_string(number++), c.constant, gp_uir::kindName(c),
            pick(english ? english->control(p->constant, c.constant) : nullptr, text), c.callback});
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        const ui::ItemDef& it = c.items[i];
        const int index = static_cast<int>(i);
        const std::string value = std::holds_alternative<int>(it.value)      ? std::to_string(std::get<int>(it.value))
                                  : std::holds_alternative<double>(it.value) ? std::to_string(std::get<double>(it.value))
                                                                             : std::get<std::string>(it.value);
        line({"item", p->constant, c.constant, std::to_string(index),
              pick(english ? english->item(p->constant, c.constant, index) : nullptr, it.label), value});
      }
    }
  }

  std::vector<const ui::MenuBarDef*> bars;
  for (const auto& b : res.menuBars) bars.push_back(&b);
  std::sort(bars.begin(), bars.end(), [&](auto* a, auto* b) {
    return ui::menuBarNumber(res, a->constant) < ui::menuBarNumber(res, b->constant);
  });
  for (const ui::MenuBarDef* b : bars) {
    line({"menubar", std::to_string(ui::menuBarNumber(res, b->constant)), b->constant});
    int number = 2;
    std::function<void(const std::vector<ui::MenuDef>&)> walk = [&](const std::vector<ui::MenuDef>& defs) {
      for (const auto& d : defs) {
        const char* type = d.type == ui::MenuType::Menu ? "menu" : d.type == ui::MenuType::Item ? "item" : "separator";
        line({"entry", b->constant, std::to_string(number++), d.constant, type,
              pick(english ? english->menuEntry(b->constant, d.constant) : nullptr, d.label), d.callback});
        walk(d.items);
      }
    };
    walk(b->menus);
  }

  printToolTables(english);

  std::vector<std::string> unresolved = ui::unresolvedCallbacks(res);
  std::sort(unresolved.begin(), unresolved.end());
  unresolved.erase(std::unique(unresolved.begin(), unresolved.end()), unresolved.end());
  for (const auto& name : unresolved) line({"unresolved", name});
  return 0;
}
