// The protocol box and file, the protocol menu and the operator dialogs.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "common.h"
#include "pkivo_fixture.h"
#include "ui/model.h"
#include "util/clock.h"

namespace {

// Loads the panels and shows MP before each test, so the protocol box exists.
class Protocol : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    ASSERT_EQ(LoadPanels(), 0);
    ui::displayPanel(MP);
  }
  // Returns the entry ids under `MNU_LOG`; tests compare counts before and after to see the items
  // added.
  std::vector<int> logMenu() {
    std::vector<int> ids;
    ui::getMenuEntries(MNU, uir::MNU_LOG, ids);
    return ids;
  }
  // With zero and null arguments, `prot_file` opens `vux.log` in `dir`, as the first test checks.
  void openDefault() { prot_file(0, 0, nullptr, 0); }
};

TEST_F(Protocol, ALineGoesToTheBoxScrolledIntoViewAndToTheFileInCp1251WithCrlf) {
  openDefault();
  ASSERT_EQ(ProtFile.isOpen, 1);
  EXPECT_EQ(ProtFile.fileName, (dir / "vux.log").string());
  // Thirty lines are more than the box shows at once, so it must scroll.
  for (int i = 1; i <= 30; ++i) prot_write("Тест %d: %s", i, "НОРМА");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines.back(), "Тест 30: НОРМА");
  int first = 0, visible = 0;
  ui::getCtrlAttribute(MP, uir::MP_LOG, ui::ATTR_FIRST_VISIBLE_LINE, first);
  ui::getCtrlAttribute(MP, uir::MP_LOG, ui::ATTR_VISIBLE_LINES, visible);
  EXPECT_EQ(first, 30 - visible);
  const std::string file = bytes("vux.log");
  // The file's first line must be these single-byte code page 1251 bytes, ending in CR LF.
  EXPECT_EQ(file.substr(0, 15), "\xD2\xE5\xF1\xF2 1: \xCD\xCE\xD0\xCC\xC0\r\n");
  // A text with line breaks gives several lines in both places.
  prot_write("\n*** \"%s\" прерван ***\n", "Тест 1");
  // The leading and trailing `\n` split the text into an empty line, the message and another empty
  // line: 30 + 3 = 33.
  EXPECT_EQ(logLines().size(), 33u);
  EXPECT_NE(bytes("vux.log").find("\r\n\r\n*** \"\xD2\xE5\xF1\xF2 1\" \xEF\xF0\xE5\xF0\xE2\xE0\xED ***\r\n\r\n"),
            std::string::npos);
}

TEST_F(Protocol, DriverTextsStayTextAndLongLinesAreCutOnACharacter) {
  // The `%` sequences arrive as an argument of `%s`, so they must come out unchanged rather than
  // being read as a format.
  const std::string driverText = "ошибка 100% %s %n %x";
  prot_write("%s", driverText.c_str());
  EXPECT_EQ(logLines().back(), driverText);
  std::string longLine;
  for (int i = 0; i < 2000; ++i) longLine += "Ж";
  prot_write("%s", longLine.c_str());
  // The limit counts UTF-8 characters, not bytes, so 2000 two-byte letters are cut to
  // `kProtLineChars` whole letters.
  EXPECT_EQ(util::utf8Length(logLines().back()), kProtLineChars);
  std::string expected;
  for (std::size_t i = 0; i < kProtLineChars; ++i) expected += "Ж";
  EXPECT_EQ(logLines().back(), expected);
}

TEST_F(Protocol, WithoutAFileLinesReachTheBoxOnlyUntilPrintOpensTestLog) {
  ::setenv("KIVO_PRINT", "true", 1);
  prot_write("до печати");
  EXPECT_FALSE(exists("test.log"));
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_7));
  EXPECT_EQ(ProtFile.isOpen, 1);
  prot_write("после печати");
  // `test.log` holds only the line written after printing opened it.
  EXPECT_EQ(bytes("test.log"), util::utf8ToCp1251("после печати") + "\r\n");
  ::unsetenv("KIVO_PRINT");
}

TEST_F(Protocol, AssigningTheFileTwiceLeavesOneMenuItemNamingTheSecond) {
  const std::size_t before = logMenu().size();
  op.expectFile("Выбор файла протокола", dir / "a.log");
  op.expectFile("Выбор файла протокола", dir / "b.log");
  // The third, cancelled choice is used by the third pick further down.
  op.expectFile("Выбор файла протокола", std::nullopt);
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  const auto ids = logMenu();
  ASSERT_EQ(ids.size(), before + 1);
  EXPECT_EQ(ids.back(), LogMenuItem);
  std::string label;
  ui::getMenuBarAttribute(MNU, LogMenuItem, ui::ATTR_ITEM_NAME, label);
  EXPECT_EQ(label, "Файл протокола: " + (dir / "b.log").string());
  // A cancelled choice changes nothing.
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  EXPECT_EQ(logMenu(), ids);
  EXPECT_EQ(ProtFile.isOpen, 1);
  prot_write("строка");
  EXPECT_TRUE(exists("b.log"));
  EXPECT_EQ(bytes("b.log"), util::utf8ToCp1251("строка") + "\r\n");
}

TEST_F(Protocol, TheProtocolDialogsOpenInTheFolderOfTheProtocolFile) {
  std::vector<std::filesystem::path> offered;
  // Records the folder each file dialog was offered with.
  op.onAnswer([&](const ui::PopupRequest& r, const ui::PopupReply&) { offered.push_back(r.file.defaultDir); });
  const std::filesystem::path elsewhere = dir / "протоколы";
  std::filesystem::create_directories(elsewhere);
  // No file yet: the current folder.  Then the folder of the file chosen.
  op.expectFile("Выбор файла протокола", elsewhere / "b.log");
  op.expectFile("Выбор файла для просмотра", std::nullopt);
  op.expectFile("Выбор файла протокола", std::nullopt);
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_9));
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  // The first dialog starts in `dir`; after `b.log` is chosen, both later dialogs start in its
  // folder.
  EXPECT_EQ(offered, (std::vector<std::filesystem::path>{dir, elsewhere, elsewhere}));
}

TEST_F(Protocol, AFileThatCannotOpenIsSaidInTheBoxAndStillNamedInTheMenu) {
  // A folder with a log file's name cannot be opened as a file.
  std::filesystem::create_directories(dir / "folder.log");
  op.expectFile("Выбор файла протокола", dir / "folder.log");
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  EXPECT_EQ(ProtFile.isOpen, 0);
  EXPECT_EQ(logLines().back(), "Ошибка открытия файла протокола");
  // The menu item is still created for the path that failed.
  EXPECT_NE(LogMenuItem, -1);
}

TEST_F(Protocol, ClearingAsksAboutTheFile) {
  openDefault();
  prot_write("старое");
  // "Нет": the box is emptied, the file keeps its lines and stays open.
  op.expectNo("Очистить также файл протокола ?");
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_0));
  EXPECT_TRUE(logLines().empty());
  prot_write("новое");
  EXPECT_EQ(bytes("vux.log"), util::utf8ToCp1251("старое\r\nновое\r\n"));
  // A popup that cannot be shown keeps the file too.
  op.expectPopupFailure("Очистить");
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_0));
  EXPECT_EQ(bytes("vux.log"), util::utf8ToCp1251("старое\r\nновое\r\n"));
  // "Да": both are emptied; the next line is the file's first.
  op.expectYes("Очистить также файл протокола ?");
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_0));
  EXPECT_EQ(bytes("vux.log"), "");
  prot_write("первая");
  EXPECT_EQ(bytes("vux.log"), util::utf8ToCp1251("первая\r\n"));
  // No file open: no question.
  CloseProtFile();
  // No popup is queued for this pick, since no file is open.
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_0));
}

// A full disk: the operator is told once with the reason, every line stays
// in the box, and the lines the file did not take go to it, in order, once
// it takes lines again.
TEST_F(Protocol, AFileThatStopsTakingLinesIsToldOnceAndGetsThemWhenItTakesLinesAgain) {
  // Every write to `/dev/full` fails with "no space left on device", which gives the reason in the
  // message below.
  op.expectFile("Выбор файла протокола", "/dev/full");
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_6));
  ASSERT_EQ(ProtFile.isOpen, 1);
  op.expectMessage("Ошибка записи в файл протокола /dev/full: нет места на диске", "Сообщение оператору");
  for (int i = 1; i <= 42; ++i) prot_write("строка %d", i);
  // The single message queued above was used up by the 42 writes.
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(logLines().size(), 42u);
  EXPECT_EQ(logLines().back(), "строка 42");

  // A file size limit stands in for a disk that fills up and is cleared:
  // the second line is cut short by it, the third finds no room at all.
  openDefault();
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // `SIGXFSZ` is ignored so that exceeding the limit makes the write fail instead of ending the
  // process; the old handler is restored below.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // A 12-byte limit: "первая" plus CR LF is 8 bytes in CP1251, which leaves 4 bytes, so only
  // "втор" of the second line fits.
  small.rlim_cur = 12;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  op.expectMessage("Ошибка записи в файл протокола " + (dir / "vux.log").string() + ": превышен допустимый размер файла",
                   "Сообщение оператору");
  prot_write("первая");
  prot_write("вторая");
  prot_write("третья");
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(bytes("vux.log"), util::utf8ToCp1251("первая\r\nвтор"));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  std::signal(SIGXFSZ, oldSignal);
  prot_write("четвёртая");
  // Once writes succeed again, the lines held back are written first, in order.
  EXPECT_EQ(bytes("vux.log"), util::utf8ToCp1251("первая\r\nвторая\r\nтретья\r\nчетвёртая\r\n"));
  // 42 earlier lines plus the four just written.
  EXPECT_EQ(logLines().size(), 46u);
}

// A stand-in viewer that writes its arguments, one a line.
std::filesystem::path fakeProgram(const std::filesystem::path& dir, const std::string& name) {
  // Writes a shell script that puts each argument on its own line in `<name>.args`; mode 0755
  // makes it executable.
  const auto script = dir / name;
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << (dir / (name + ".args")).string()
                        << "\"\n";
  ::chmod(script.c_str(), 0755);
  return script;
}

// Polls up to 200 times at 10 ms, about 2 s, then waits 20 ms more for the script to finish
// writing. Returns an empty string if the file never appears.
std::string waitForFile(const std::filesystem::path& p) {
  for (int i = 0; i < 200 && !std::filesystem::exists(p); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return util::readFile(p).value_or("");
}

TEST_F(Protocol, ViewingAndPrintingStartTheirProgramWithThePathAsOneArgument) {
  const auto viewer = fakeProgram(dir, "viewer");
  const auto printer = fakeProgram(dir, "printer");
  ::setenv("KIVO_VIEWER", viewer.c_str(), 1);
  ::setenv("KIVO_PRINT", printer.c_str(), 1);
  // Spaces, a semicolon and `$HOME` in the path must reach the viewer as one unchanged argument,
  // so the args file holds exactly one line.
  const auto odd = dir / "мой протокол; rm -rf $HOME.log";
  op.expectFile("Выбор файла для просмотра", odd);
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_9));
  EXPECT_EQ(waitForFile(dir / "viewer.args"), odd.string() + "\n");
  op.expectFile("Выбор файла для просмотра", std::nullopt);
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_9)) << "cancel starts nothing";

  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_7));
  // Printing passes the relative name `test.log`.
  EXPECT_EQ(waitForFile(dir / "printer.args"), "test.log\n");

  // A program that cannot start is said to the operator.
  ::setenv("KIVO_VIEWER", (dir / "no-such-viewer").c_str(), 1);
  op.expectFile("Выбор файла для просмотра", odd);
  op.expectMessage("Не удалось запустить программу просмотра");
  EXPECT_TRUE(op.pickMenu(MNU, uir::MNU_LOG_ITEM_9));
  ::unsetenv("KIVO_VIEWER");
  ::unsetenv("KIVO_PRINT");
}

TEST_F(Protocol, QuestionsWaitMessagesProgressAndTheDate) {
  op.expectYes("Подключите");
  op.expectNo("Подключите");
  op.expectPopupFailure("Подключите");
  // The queued answers are used in order: "Да" gives 0, "Нет" gives 1, and a failed popup gives 0.
  EXPECT_EQ(AskOperator("Подключите %s к входу %d", "генератор", 1), 0);
  EXPECT_EQ(AskOperator("Подключите"), 1);
  EXPECT_EQ(AskOperator("Подключите"), 0) << "a failed popup counts as Да";
  EXPECT_NE(op.transcript().back().find("«Панель калибровки модуля КИВО»"), std::string::npos);

  ShowWaitMessage("Подождите", "вторая");
  EXPECT_EQ(ui::activePopup(), MSGP);
  std::string l1;
  ui::getCtrlVal(MSGP, uir::MSGP_MSG1, l1);
  EXPECT_EQ(l1, "Подождите");
  HideWaitMessage();
  EXPECT_EQ(ui::activePopup(), 0);

  TickProgress_(50, 200);
  int v = 0, max = 0;
  ui::getCtrlVal(MP, uir::MP_PROGRESS, v);
  ui::getCtrlAttribute(MP, uir::MP_PROGRESS, ui::ATTR_MAX_VALUE, max);
  EXPECT_EQ(v, 50);
  EXPECT_EQ(max, 200);

  // A fake clock replaces the real one until `setClock(nullptr)` restores it.
  util::FakeClock clock(2025, 12, 31, 23, 59, 0);
  util::setClock(&clock);
  EXPECT_EQ(DateDMY(), "31-12-2025");
  clock.setLocalTime(2025, 2, 1);
  // Day and month are zero-padded to two digits.
  EXPECT_EQ(DateDMY(), "01-02-2025");
  util::setClock(nullptr);
}

}  // namespace
