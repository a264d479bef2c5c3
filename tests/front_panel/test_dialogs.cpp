// The operator dialogs: what each asks, with which buttons in which
// language, what each answer returns, and the driver's error popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dialogs.h"
#include "drivers/drv_status.h"
#include "headless_fixture.h"
#include "kivo_internal.h"
#include "sim/stand.h"
#include "sim/status_text.h"

namespace {

// Exercises the operator dialogs on a headless simulated stand. SetUp installs a stand that keeps
// its whole log, creates the globals, and has the scripted operator append every popup request it
// answers to asked. Each test then scripts an answer, calls a dialog function, and checks the last
// recorded request's title, text and buttons. buttons() flattens the three labels and the enter
// and escape numbers into one vector, so a single comparison covers them all. TearDown frees the
// globals before resetting the stand.
class Dialogs : public HeadlessTest {
 protected:
  void SetUp() override {
    sim::Stand s;
    s.keepWholeLog();  // the tests read the log from its start
    sim::installStand(std::move(s));
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    op.onAnswer([this](const ui::PopupRequest& r, const ui::PopupReply&) { asked.push_back(r); });
  }
  void TearDown() override {
    oscFree(g);
    sim::resetStand();
  }
  // The buttons of the last popup, and its enter and escape buttons.
  std::vector<std::string> buttons() const {
    const ui::PopupRequest& r = asked.back();
    return {r.buttons[0], r.buttons[1], r.buttons[2], std::to_string(r.enterButton), std::to_string(r.escapeButton)};
  }
  Globals* g = nullptr;
  std::vector<ui::PopupRequest> asked;
};

TEST_F(Dialogs, AQuestionIsDeclinedByItsSecondButtonEscapeOrAPopupThatFails) {
  enum Answer { kFirst, kEnter, kSecond, kEscape, kFails };
  const struct {
    Answer answer;
    int result;
  } cases[] = {{kFirst, 0}, {kEnter, 0}, {kSecond, 1}, {kEscape, 1}, {kFails, 1}};
  // Each row is three labels, then the enter and escape numbers as text: the question's Enter is
  // button 1 and its Escape is button 2, in both languages.
  const std::vector<std::string> labels[2] = {{"Да", "Нет", "", "1", "2"}, {"OK", "Cancel", "", "1", "2"}};
  for (int language : {0, 1})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "language " << language << ", answer " << c.answer);
      g->language = language;
      const std::string text = "Удалить 3 сигнала?";
      switch (c.answer) {
        case kFirst: op.expectYes(text); break;
        case kEnter: op.expectEnter(text); break;
        case kSecond: op.expectNo(text); break;
        case kEscape: op.expectEscape(text); break;
        case kFails: op.expectPopupFailure(text); break;
      }
      asked.clear();
      // The expected text is the format with 3 put in, and exactly one popup must be raised per
      // call.
      EXPECT_EQ(MessageforOperator(g, "Удалить %d сигнала?", 3), c.result);
      ASSERT_EQ(asked.size(), 1u);
      // g->language picks the title and the button labels: 0 gives the Russian ones, 1 the English
      // ones.
      EXPECT_EQ(asked[0].title, language ? "KIVO" : "КИВО");
      EXPECT_EQ(asked[0].text, text);
      EXPECT_EQ(buttons(), labels[language]);
    }
}

// The text is formatted once: a "%" in an argument is shown as it is.
TEST_F(Dialogs, AMessageIsTheLayersMessagePopupInBothLanguages) {
  for (int language : {0, 1}) {
    g->language = language;
    op.expectMessage("Файл сохранен: 100%", language ? "KIVO" : "КИВО");
    MessageforOperatorOK(g, "Файл сохранен: %s", "100%");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().type, ui::PopupRequest::Type::Message) << language;
    EXPECT_EQ(asked.back().text, "Файл сохранен: 100%") << language;
  }
}

TEST_F(Dialogs, ATimeQuestionShowsItsKindsValuesInEngineeringNotation) {
  const struct {
    int kind;
    double first, second;
    bool declined;
    std::string text;
  } cases[] = {
      {0, 0.0025, 4e-10, false, "Сменить? время измерения: 2.500E-3 c; период дискретизации: 400.000E-12 c"},
      {1, 1.25e6, 2500, true, "Сменить? диапазон спектра: 1.250E+6 Гц; период дискретизации: 2.500E+3 Гц"},
      {2, 100, 5, false, "Сменить? количество отрезков гистограммы: 100.000 Гц; "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.declined)
      op.expectEscape("Сменить?");
    else
      op.expectEnter("Сменить?");
    // The kind picks the names and units of the two quantities, and each value is written with
    // three decimals and an exponent, so 0.0025 becomes 2.500E-3. For kind 2 only the first part
    // is filled, and the second %s stays empty. An Escape returns 1 and an Enter returns 0.
    EXPECT_EQ(MessageforOperatorTime(g, c.kind, "Сменить? %s; %s", c.first, c.second), c.declined ? 1 : 0);
    EXPECT_EQ(asked.back().text, c.text);
    EXPECT_EQ(asked.back().title, "КИВО");
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Да", "Нет", "", "1", "2"}));
  }
}

TEST_F(Dialogs, ADriverErrorIsTitledWithTheDeviceRowOfItsSession) {
  g->devCount = 1;
  g->devices[0].session = 1234;
  g->devices[0].name = "КИВО мез.№ 2 на Крейт 1";
  // With a driver status set, errMsg adds that status's text after three spaces.
  g->drvStatus = DRV_ERROR_SELF_TEST_FAILED;
  const struct {
    uint32_t session;
    std::string title;
    ViSession asked;  // the session the driver's text is asked for
  } cases[] = {{1234, "КИВО мез.№ 2 на Крейт 1", 1234}, {999, "КИВО", VI_NULL}};
  // The driver's report may hold "%": it is shown as it is.
  const std::string report = "Самоконтроль: канал 1 100% %s %d";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    sim::stand().clearLog();
    op.expectEnter(report);
    errMsg(g, c.session, report.c_str());
    EXPECT_EQ(asked.back().title, c.title);
    EXPECT_EQ(asked.back().text, report + "   " + sim::statusText(DRV_ERROR_SELF_TEST_FAILED).value());
    // The error popup has a single OK button: Enter is button 1, and the escape number is 0.
    EXPECT_EQ(buttons(), (std::vector<std::string>{"OK", "", "", "1", "0"}));
    // The log was cleared at the top of each case, so this counts only the call made by this
    // errMsg.
    const auto calls = sim::stand().log("kivodrv_error_message");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].session, c.asked);
  }
}

}  // namespace
