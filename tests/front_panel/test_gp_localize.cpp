// The language file beside the plug-in and localised loads of the panel
// resource; the resource printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "data/tool_tables.h"
#include "gp_uir.h"
#include "localize/localize.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using gp_uir::resource;

// Holds a Cyrillic letter (U+0400 to U+047F: lead byte 0xD0 or 0xD1).
bool russian(const std::string& s) {
  // The loop stops one byte short of the end, so `s[i + 1]` is always in range and an empty or
  // one-byte string gives false. For "x Пуск", 'П' is U+041F, encoded D0 9F: a = 0xD0 and b =
  // 0x9F, b & 0xC0 = 0x80, so it returns true.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    // The second byte must be a continuation byte (10xxxxxx), so 0xD0 followed by an ASCII byte is
    // not counted as a letter.
    if ((a == 0xD0 || a == 0xD1) && (b & 0xC0) == 0x80) return true;
  }
  return false;
}

// A failed read records a non-fatal failure carrying the reader's error text, and whatever was
// filled into `t` is still returned, so the later checks still run.
localize::Texts shipped() {
  localize::Texts t;
  std::string error;
  // `readLanguageFile` fills `t` in place and reports through its result code and the optional
  // error string.
  EXPECT_EQ(localize::readLanguageFile(KIVO_LWL, t, &error), localize::LOC_OK) << error;
  return t;
}

// The check runs both ways: each translation present holds no Cyrillic, and each resource text
// with Cyrillic has a translation. The counters then tie the file's lines to members of the
// resource one for one.
TEST(GpLanguageFile, EnglishForEveryRussianTextAndNothingElse) {
  // Checks the helper itself first, so a broken `russian` cannot pass every later check by always
  // answering false.
  ASSERT_TRUE(russian("x Пуск") && !russian("Run"));
  const localize::Texts t = shipped();
  std::size_t controls = 0, entries = 0, items = 0;
  for (const auto& p : resource().panels) {
    SCOPED_TRACE(p.constant);
    const std::string* title = t.title(p.constant);
    // Every panel needs a title line, even a title without Cyrillic; the panel-count check further
    // down relies on this.
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(russian(*title));
    for (const auto& c : p.controls) {
      const std::string* text = t.control(p.constant, c.constant);
      // Only translations found under a resource control are counted. A line for a control the
      // resource lacks is never looked up here, so it shows only as a surplus in the totals.
      if (text) {
        ++controls;
        EXPECT_FALSE(russian(*text)) << c.constant;
      }
      // Only a text with Cyrillic must have a translation, so an ASCII face such as "(" may have
      // none.
      if (russian(gp_uir::controlText(c))) {
        EXPECT_NE(text, nullptr) << c.constant;
      }
      // Column labels are checked for Cyrillic but not counted, and the column lines take no part
      // in the totals below.
      for (std::size_t i = 0; i < c.columns.size(); ++i) {
        const std::string* label = t.column(p.constant, c.constant, static_cast<int>(i));
        if (label) EXPECT_FALSE(russian(*label)) << c.constant << " column " << i;
        if (russian(c.columns[i].label)) EXPECT_NE(label, nullptr) << c.constant << " column " << i;
      }
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        const std::string* label = t.item(p.constant, c.constant, static_cast<int>(i));
        if (label) {
          ++items;
          EXPECT_FALSE(russian(*label)) << c.constant << " #" << i;
        }
        if (russian(c.items[i].label)) {
          EXPECT_NE(label, nullptr) << c.constant << " #" << i;
        }
      }
    }
  }
  for (const auto& b : resource().menuBars) {
    SCOPED_TRACE(b.constant);
    // A `std::function` lets the lambda call itself, so submenus are walked to any depth. The
    // capture by reference includes `walk` itself.
    std::function<void(const std::vector<ui::MenuDef>&)> walk = [&](const std::vector<ui::MenuDef>& defs) {
      for (const auto& d : defs) {
        const std::string* label = t.menuEntry(b.constant, d.constant);
        if (label) {
          ++entries;
          EXPECT_FALSE(russian(*label)) << d.constant;
        }
        if (russian(d.label)) {
          EXPECT_NE(label, nullptr) << d.constant;
        }
        // Every entry, menu or item alike, is looked up before its children.
        walk(d.items);
      }
    };
    walk(b.menus);
  }
  // Every line of the file names a panel, control or entry of the resource.
  EXPECT_EQ(t.panels.size(), resource().panels.size());
  std::size_t controlLines = 0, entryLines = 0, itemLines = 0;
  // The sums count every line the reader stored per panel, bar and control. If one exceeds its
  // matching counter, the file names a member the resource does not have.
  for (const auto& [p, m] : t.controls) controlLines += m.size();
  for (const auto& [b, m] : t.menus) entryLines += m.size();
  for (const auto& [p, m] : t.items)
    for (const auto& [c, labels] : m) itemLines += labels.size();
  EXPECT_EQ(controlLines, controls);
  EXPECT_EQ(entryLines, entries);
  EXPECT_EQ(itemLines, items);
}

// Each of these helpers reads one string attribute through the ui layer into a fresh string, so
// the expectations compare values directly.
std::string text(int panel, int ctrl) {
  std::string s;
  ui::getCtrlVal(panel, ctrl, s);
  return s;
}
std::string label(int panel, int ctrl) {
  std::string s;
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LABEL_TEXT, s);
  return s;
}
std::string title(int panel) {
  std::string s;
  ui::getPanelAttribute(panel, ui::ATTR_TITLE, s);
  return s;
}
std::string entry(int bar, int item) {
  std::string s;
  ui::getMenuBarAttribute(bar, item, ui::ATTR_ITEM_NAME, s);
  return s;
}

TEST(GpLanguageFile, EnglishLoadsGiveTitlesLabelsTextsAndEntries) {
  int about = 0, wait = 0, arm = 0, bar = 0;
  // `loadLocalizedPanel` loads the panel with parent 0 and returns its handle through the last
  // argument. The title keeps the padding spaces it has in the file.
  ASSERT_EQ(localize::loadLocalizedPanel(0, resource(), gp_uir::ABOUT, KIVO_LWL, about), localize::LOC_OK);
  EXPECT_EQ(title(about), "  Program versions  ");
  EXPECT_EQ(label(about, gp_uir::ABOUT_CERT_MSG), "Metrologically relevant part");
  ASSERT_EQ(localize::loadLocalizedPanel(0, resource(), gp_uir::PANEL, KIVO_LWL, wait), localize::LOC_OK);
  EXPECT_EQ(text(wait, gp_uir::PANEL_TEXTMSG), "Please wait, self-test in progress!");
  ASSERT_EQ(localize::loadLocalizedPanel(0, resource(), gp_uir::ARM, KIVO_LWL, arm), localize::LOC_OK);
  EXPECT_EQ(label(arm, gp_uir::ARM_GO), "RUN");
  // The items of a ring or selector take their English labels and keep
  // their values.
  std::string item;
  // Index 3 of the ARM_REJIM ring is read by position, independent of the current value.
  ui::getLabelFromIndex(arm, gp_uir::ARM_REJIM, 3, item);
  EXPECT_EQ(item, "TRIGGER IN");
  // Setting value 2 must still succeed after relabelling, which shows the items' values were kept.
  ASSERT_EQ(ui::setCtrlVal(arm, gp_uir::ARM_REJIM, 2), 0);
  ui::getLabelFromIndex(arm, gp_uir::ARM_REJIM, 2, item);
  EXPECT_EQ(item, "Channel 2");
  EXPECT_EQ(text(arm, gp_uir::ARM_STRING_19), "CHANNELS");
  // For a text message the shown text is the control's value, so localising changes the value and
  // leaves the label empty.
  EXPECT_EQ(label(arm, gp_uir::ARM_STRING_19), "") << "a text message's face changes, not its label";
  // MAIN is loaded plain. The localised bar is attached to it, which `getPanelMenuBar` confirms.
  const int main = ui::loadPanel(0, resource(), gp_uir::MAIN);
  ASSERT_EQ(localize::loadLocalizedMenuBar(main, resource(), gp_uir::MENU, KIVO_LWL, bar), localize::LOC_OK);
  EXPECT_EQ(ui::getPanelMenuBar(main), bar);
  EXPECT_EQ(entry(bar, gp_uir::MENU_SUBMENU_4_ENG), "English (US)");
  // The separator's text holds no Cyrillic and stays as it is in the resource.
  EXPECT_EQ(entry(bar, gp_uir::MENU_FILE_SEPARATOR_2), "m-");
  // A panel loaded plain takes the texts afterwards.
  const int tmp = ui::loadPanel(0, resource(), gp_uir::TMP);
  // `localizePanel` works on a handle that is already loaded, without reloading it.
  EXPECT_EQ(localize::localizePanel(tmp, KIVO_LWL), localize::LOC_OK);
  EXPECT_EQ(title(tmp), "  Temperature poll  ");
  EXPECT_EQ(label(tmp, gp_uir::TMP_RING1_1), "Controller");
  // This test has no fixture, so the panels and bars it loaded are dropped here by hand.
  ui::resetAll();
}

class GpPartialLanguageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps test processes running in parallel from sharing
    // `part.lwl`.
    dir_ = std::filesystem::temp_directory_path() / ("gp_lwl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Panels and bars are dropped before the directory holding their language file is removed.
    ui::resetAll();
    std::filesystem::remove_all(dir_);
  }
  // Every call overwrites the same `part.lwl`. The text is written in cp1251, the encoding the
  // reader is shown to read back.
  std::filesystem::path write(std::string_view utf8) {
    const auto f = dir_ / "part.lwl";
    util::writeFileAtomic(f, util::utf8ToCp1251(utf8));
    return f;
  }
  std::filesystem::path dir_;
};

TEST_F(GpPartialLanguageFile, APanelOrBarTheFileLacksStaysRussian) {
  // The file holds a comment line, a CRLF ending, a blank line and a `\t` escape. It names only
  // the ARM panel and one entry of MENU.
  const auto file = write(
      "# only the control panel and one menu\n"
      "PANEL ARM\tСontrol\\tpanel\r\n"
      "\n"
      "MENU MENU MENU_FILE\tFile\n");
  // The handle count taken before the load shows afterwards that a failed load left no panel
  // registered.
  const std::size_t before = ui::panelHandles().size();
  int about = 0, bar = 0;
  EXPECT_EQ(localize::loadLocalizedPanel(0, resource(), gp_uir::ABOUT, file, about), localize::LOC_ERR_MISSING);
  EXPECT_EQ(ui::panelHandles().size(), before) << "a failed localised load leaves no panel behind";
  // As the front panel does: the plain panel when the localised load fails.
  about = ui::loadPanel(0, resource(), gp_uir::ABOUT);
  EXPECT_EQ(title(about), "  Версии программы  ");
  // Localising an already loaded panel fails with the same code and leaves the title untouched.
  EXPECT_EQ(localize::localizePanel(about, file), localize::LOC_ERR_MISSING);
  EXPECT_EQ(title(about), "  Версии программы  ");
  // The file names no entry of MFUNC, so that bar fails in the same way.
  EXPECT_EQ(localize::loadLocalizedMenuBar(0, resource(), gp_uir::MFUNC, file, bar), localize::LOC_ERR_MISSING);

  // What the file has is taken (cp1251 and escapes read back), the rest stays.
  int arm = 0;
  ASSERT_EQ(localize::loadLocalizedPanel(0, resource(), gp_uir::ARM, file, arm), localize::LOC_OK);
  // The escape `\t` in the file becomes a real tab character in the title.
  EXPECT_EQ(title(arm), "Сontrol\tpanel");
  // ARM_GO has no line in the file and keeps its Russian face.
  EXPECT_EQ(label(arm, gp_uir::ARM_GO), "ПУСК");
  ASSERT_EQ(localize::loadLocalizedMenuBar(0, resource(), gp_uir::MENU, file, bar), localize::LOC_OK);
  EXPECT_EQ(entry(bar, gp_uir::MENU_FILE), "File");
  EXPECT_EQ(entry(bar, gp_uir::MENU_FILE_OPEN), "Открыть конфигурацию панели");
}

TEST_F(GpPartialLanguageFile, AFileThatCannotBeReadOrIsMalformedIsAnError) {
  int h = 0;
  // A file that does not exist gives LOC_ERR_FILE, both for a localised load and for localising a
  // loaded panel.
  EXPECT_EQ(localize::loadLocalizedPanel(0, resource(), gp_uir::ARM, dir_ / "none.lwl", h), localize::LOC_ERR_FILE);
  EXPECT_EQ(localize::localizePanel(ui::loadPanel(0, resource(), gp_uir::ARM), dir_ / "none.lwl"),
            localize::LOC_ERR_FILE);
  // Each of these strings alone makes the whole file fail to read: a line with no tab,
  // unrecognised or short key lines, an unknown escape, a trailing backslash, and ITEM lines with
  // no index, a negative index or an index followed by letters.
  for (const char* bad : {"PANEL ARM no tab\n", "TITLE ARM\tx\n", "CTRL ARM\tx\n", "PANEL ARM\tbad \\q escape\n",
                          "PANEL ARM\ttrailing \\", "ITEM ARM REJIM\tx\n", "ITEM ARM REJIM -1\tx\n",
                          "ITEM ARM REJIM 1a\tx\n"}) {
    localize::Texts t;
    EXPECT_EQ(localize::readLanguageFile(write(bad), t), localize::LOC_ERR_FILE) << bad;
  }
  // The file itself is valid, but no panel has resource number 3, so the failure is LOC_ERR_LOAD
  // rather than a file error.
  EXPECT_EQ(localize::loadLocalizedPanel(0, resource(), 3, write("PANEL ARM\tx\n"), h), localize::LOC_ERR_LOAD)
      << "a number between panels";
}

// ---- the resource printer ----

std::string run(const std::string& args) {
  std::string out;
  // The printer binary at KIVO_UIR runs through the shell, and its standard output is read to the
  // end.
  FILE* p = ::popen((std::string(KIVO_UIR) + " " + args).c_str(), "r");
  // If the process cannot be started, the empty output makes every line check below fail.
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // A non-zero status from `pclose` means the printer did not exit cleanly.
  EXPECT_EQ(::pclose(p), 0);
  return out;
}

bool hasLine(const std::string& out, const std::string& line) {
  // The leading "\n" lets the first line match, and the required trailing "\n" stops a line from
  // matching as a prefix of a longer one. A final line without a newline never matches.
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(GpUirPrinter, PrintsEveryPanelControlBarAndEntryWithNothingUnresolved) {
  // Run with no arguments, the printer writes the resource's Russian texts.
  const std::string out = run("");
  for (const char* l : {
           "panel\t2\tARM\tПанель управления\t",
           "panel\t16\tGNR\tГенератор сигнала\tCloseGPanel",
           "control\tARM\t6\tGO\tcommand button\tПУСК\tGOCallback",
           "control\tARM\t19\tTRG\tindicator light\t\t",
           "control\tGP\t13\tHW\tframe\t\t",
           "control\tIMAGES\t23\tCH\ttoggle button\t1\tCHCallback",
           "control\tMSR\t2\tTABLE\ttable\t\tMSRTableCallback",
           "menubar\t5\tMENU",
           "entry\tMENU\t6\tMENU_FILE_SUBMENU\tmenu\t\t",
           "entry\tMENU\t12\tMENU_FILE_SEPARATOR_2\tseparator\tm-\t",
           "entry\tMFUNC\t3\tMFUNC_1_FFT\titem\tСпектрограмма\tMFUNCallback",
           "entry\tMMSTR\t2\tMMSTR_MSTR\tmenu\tМастер\t",
           "tool\tarmm_c\t2\t1\t50\t1\t1\tStartCallback\tПуск\tRun\tGO\t\t\t\t",
           "tool\tarmm_c\t20\t5\t82\t1\t1\tTimeCallback\tПредыстория, c\tTime till trigger, s\t\tPT0\t\t\t",
           "tool\tarmgm_c\t14\t5\t84\t1\t1\tProcREJIM\tРежим работы\tMode\tRING22 copy\t\t\t\t",
           "tool\tarmgm_c\t52\t5\t50\t1\t1\tGSTCallback\tЧисло отрезков гистограммы\tHistogram segments number\t\tPIMN\t\t\t",
           "tool\tarmid_c\t15\t1\t22\t1\t1\tIMPCallback\tФронт/Срез сигнала\\n(для вычисления задержки)\tSignal rise/fall\\n(for delay calculation)\tFRONT\t\t\t\t",
           "tool\tarmc_c\t62\t0\t0\t0\t0\t\t\t\t\t\t\t\t",
           "item\tARM\tREJIM\t3\tЗАПУСК ВХ\t3",
           "item\tFRM1\tFORMAT\t2\tинженерный\t2",
           "item\tIMAGES\tRING22\t1\tИРаиФ\t1",
       })
    EXPECT_TRUE(hasLine(out, l)) << l;
  EXPECT_EQ(out.find("unresolved"), std::string::npos);
  // Every printed line ends with '\n', so counting newlines counts records.
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  // The expected count is one line per panel and per bar, one per control plus one per ring item,
  // one per menu entry at any depth, and one per tool-table row. Columns add no lines.
  std::size_t expected = resource().panels.size() + resource().menuBars.size();
  for (const auto& p : resource().panels)
    for (const auto& c : p.controls) expected += 1 + c.items.size();
  for (const auto& b : resource().menuBars) {
    std::function<std::size_t(const std::vector<ui::MenuDef>&)> count = [&](const std::vector<ui::MenuDef>& d) {
      std::size_t n = d.size();
      for (const auto& e : d) n += count(e.items);
      return n;
    };
    expected += count(b.menus);
  }
  for (const auto& t : toolTables()) expected += t.rows.size();
  EXPECT_EQ(lines, expected);

  // With `--english`, the printer writes texts from the language file. A text that has no
  // translation, such as "(", is printed unchanged.
  const std::string en = run("--english");
  EXPECT_TRUE(hasLine(en, "panel\t2\tARM\tControl panel\t"));
  EXPECT_TRUE(hasLine(en, "control\tARM\t6\tGO\tcommand button\tRUN\tGOCallback"));
  EXPECT_TRUE(hasLine(en, "entry\tMFUNC\t3\tMFUNC_1_FFT\titem\tSpectrogram\tMFUNCallback"));
  EXPECT_TRUE(hasLine(en, "control\tCLC\t3\tSO\tcommand button\t(\tCLCCallback")) << "a text with no English stays";
  EXPECT_TRUE(hasLine(en, "item\tARM\tREJIM\t0\tProgram\t0"));
  EXPECT_TRUE(hasLine(en, "item\tIMAGES\tRING22\t1\tAP\t1"));
}

}  // namespace
