// The language choice file: read at the first display, Russian unless it
// says otherwise, and a file the panel cannot take is reported.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bp.h"
#include "panel_fixture.h"

namespace {

// Adds nothing to PanelTest; `dir`, `op` and `made` used below come from it.
class Language : public PanelTest {};

// Each case gets a file of its own and one iniLoadfile call: the return is -1 exactly for the
// cases the message is expected for, and `language` becomes 1 only for the English case.
TEST_F(Language, TheChoiceFileGivesTheLanguageOrAMessage) {
  Globals* g = NewGlobals();
  made.push_back(g);
  // kMissing writes nothing at the path, kFile writes `content`, and kDirectory puts a directory
  // where the file would be, for the unreadable case.
  enum Kind { kMissing, kFile, kDirectory };
  const struct {
    const char* what;
    Kind kind;
    std::string content;
    int language;
    bool reported;
  } cases[] = {
      {"no file", kMissing, "", 0, false},
      {"no item", kFile, "[DEFINES]\nOther = 1\n", 0, false},
      {"the item in another section", kFile, "[OPTIONS]\nLanguage = 1\n", 0, false},
      {"an empty item", kFile, "[DEFINES]\nLanguage =\n", 0, false},
      {"English", kFile, "[DEFINES]\nLanguage = 1\n", 1, false},
      {"Russian, CR LF", kFile, "[DEFINES]\r\nLanguage=0\r\n", 0, false},
      {"not an integer", kFile, "[DEFINES]\nLanguage = English\n", 0, true},
      {"a fraction", kFile, "[DEFINES]\nLanguage = 1.5\n", 0, true},
      {"not in ini form", kFile, "Language = 1\n", 0, true},
      {"cannot be read", kDirectory, "", 0, true},
  };
  // Numbers the files language1.ini to language10.ini, so no case reads a file an earlier case
  // wrote.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = dir / ("language" + std::to_string(++n) + ".ini");
    // Binary mode keeps the "\r\n" of the CR LF case as written; the temporary stream is closed at
    // the end of the statement, before the load reads it.
    if (c.kind == kFile) std::ofstream(path, std::ios::binary) << c.content;
    if (c.kind == kDirectory) std::filesystem::create_directory(path);
    // The path is shown as it is, "%" and all.
    if (c.reported) op.expectMessage("Ошибка файла конфигурации " + path.string(), "КИВО");
    // Reset before each load, so a case that expects 0 cannot pass on the 1 left by the English
    // case.
    g->language = 0;
    EXPECT_EQ(iniLoadfile(g, path), c.reported ? -1 : 0);
    EXPECT_EQ(g->language, c.language);
    EXPECT_EQ(op.pendingPopups(), 0u);
  }
}

// The choice file is written before instance() is made, so this display is the first to read it;
// the queued step then answers the close prompt twice, Escape declining and Enter accepting.
TEST_F(Language, TheStoredChoiceMakesTheNextDisplayEnglish) {
  writeLanguageFile("[DEFINES]\nLanguage = 1\n");
  Globals* g = instance();
  std::vector<ui::PopupRequest> asked;
  op.onAnswer([&](const ui::PopupRequest& r, const ui::PopupReply&) { asked.push_back(r); });
  op.then([&] {
    EXPECT_EQ(g->language, 1);
    op.expectEscape("Close panel?");
    op.closePanel(g->mainPanel);
    EXPECT_EQ(g->quitRequest, 0) << "declined: the panel stays";
    op.expectEnter("Close panel?");
    op.closePanel(g->mainPanel);
  });
  // kivo_display returns 0 only after the second, accepted close; after that `g` is no live
  // instance.
  EXPECT_EQ(kivo_display(g), 0);
  EXPECT_FALSE(IsInstance(g));
  // The two close prompts are the only popups answered, and their English buttons show that the
  // stored choice reached the texts.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "Close panel?");
  EXPECT_EQ(asked[0].buttons[0], "OK");
  EXPECT_EQ(asked[0].buttons[1], "Cancel");
}

}  // namespace
