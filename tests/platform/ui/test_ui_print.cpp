// A panel drawn into a PDF file by the model's own drawing (every backend
// without windows): a well-formed one-page file whose text lines are the
// panel's title and its shown controls' labels and values, its shown child
// panels after them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "util/files.h"
#include "util/text.h"

using namespace ui;
namespace fs = std::filesystem;

namespace {

// The text lines of the page: every hex string shown, decoded from the
// font's encoding (cp1251).
std::vector<std::string> shownLines(const std::string& pdf) {
  std::vector<std::string> lines;
  // Only the first text object (from the first BT to the first ET) is read; if either marker is
  // missing, the loop never runs and the result is empty.
  const std::size_t begin = pdf.find("BT\n"), end = pdf.find("ET\n");
  for (std::size_t at = pdf.find('<', begin); at < end; at = pdf.find('<', at + 1)) {
    const std::size_t close = pdf.find('>', at);
    // Only a hex string directly followed by the Tj operator is a shown line; any other '<' in the
    // range is skipped.
    if (pdf.compare(close + 1, 4, " Tj\n") != 0) continue;
    std::string bytes;
    // Two hex digits make one byte, so "<4142>" gives the bytes 0x41 0x42; an odd last digit is
    // dropped by i + 1 < close.
    for (std::size_t i = at + 1; i + 1 < close; i += 2)
      bytes += char(std::strtol(pdf.substr(i, 2).c_str(), nullptr, 16));
    lines.push_back(util::cp1251ToUtf8(bytes));
  }
  return lines;
}

// Checks the file's frame: header, objects where the cross-reference table
// says, the stream as long as its dictionary says, the trailer's pointer.
void expectWellFormed(const std::string& pdf) {
  // rfind with a start position of 0 can only match at offset 0, so this is a prefix test for the
  // header.
  ASSERT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  // The size check comes first because substr(size - 6) would throw on a shorter body instead of
  // failing the test.
  ASSERT_GE(pdf.size(), 6u);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  // The last "startxref\n" is taken, and its 10 characters are skipped; stoul reads the offset up
  // to the next newline.
  const std::size_t sx = pdf.rfind("startxref\n");
  ASSERT_NE(sx, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(sx + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  // "0 <count>", then one 20-byte entry per object, the free entry 0 first.
  ASSERT_EQ(pdf.compare(xref + 5, 2, "0 "), 0);
  // Offset xref + 7 is just past "xref\n0 ", so this reads the entry count, which includes the
  // free entry 0.
  const std::size_t count = std::stoul(pdf.substr(xref + 7));
  // The entries start on the line after the subsection header "0 <count>".
  const std::size_t entries = pdf.find('\n', xref + 5) + 1;
  ASSERT_GT(count, 5u);
  for (std::size_t i = 1; i < count; ++i) {
    // Entry i starts 20 * i bytes in, and its first 10 digits are a byte offset; for i = 3 the
    // digits at entries + 60 must point at "3 0 obj", which is 1 + 6 = 7 bytes long.
    const std::size_t off = std::stoul(pdf.substr(entries + 20 * i, 10));
    EXPECT_EQ(pdf.compare(off, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0) << "object " << i;
  }
  // Only the first /Length is checked, so this assumes the page's content is the first stream.
  const std::size_t len = pdf.find("/Length ");
  ASSERT_NE(len, std::string::npos);
  const std::size_t data = pdf.find("stream\n", len) + 7;
  // The stream holds exactly Length bytes: skipping "stream\n" (7 bytes) plus Length must land on
  // "endstream".
  EXPECT_EQ(pdf.compare(data + std::stoul(pdf.substr(len + 8)), 9, "endstream"), 0);
  EXPECT_NE(pdf.find("/Type /Page "), std::string::npos);
  EXPECT_NE(pdf.find("/Count 1 "), std::string::npos);
}

class UiPrint : public HeadlessTest {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place through the string's writable buffer; dir is set only
    // once the directory exists.
    std::string name = (fs::temp_directory_path() / "kivo_print_XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
    // MAIN gives each kind of line: a button (label only), a numeric (label and value), a ring
    // (label and chosen item), a button that gets hidden, a decoration with no label, and a note
    // whose text mixes cp1251 letters with parentheses and a backslash.
    res.panels.push_back(
        {.constant = "MAIN",
         .title = "Панель управления",
         .height = 300,
         .width = 400,
         .controls = {{.constant = "GO", .kind = Kind::CommandButton, .label = "ПУСК"},
                      {.constant = "LEVEL", .kind = Kind::Numeric, .label = "Уровень, В", .value = 0.25},
                      {.constant = "MODE", .kind = Kind::Ring, .label = "Режим", .items = {{"прямой", 1}, {"обратный", 2}}},
                      {.constant = "HID", .kind = Kind::CommandButton, .label = "Скрытая"},
                      {.constant = "DEC", .kind = Kind::Decoration},
                      {.constant = "NOTE", .kind = Kind::TextMessage, .value = std::string("Ёлка №5 (x) \\ ±1°")}}});
    res.panels.push_back({.constant = "SUB",
                          .title = "Дочерняя",
                          .height = 50,
                          .width = 100,
                          .controls = {{.constant = "OK", .kind = Kind::CommandButton, .label = "Готово"}}});
    // OFF is loaded as a child but never displayed, so its title must not appear.
    res.panels.push_back({.constant = "OFF", .title = "Скрытая панель", .height = 50, .width = 100});
    std::vector<CtrlDef> many;
    // 120 one-line controls (kind left at CtrlDef's default) labelled "0" to "119" overflow a
    // single page.
    for (int i = 0; i < 120; ++i) many.push_back({.constant = "B" + std::to_string(i), .label = std::to_string(i)});
    res.panels.push_back({.constant = "LONG", .title = "Много", .height = 50, .width = 100, .controls = many});
  }
  void TearDown() override {
    // An error_code keeps teardown from throwing when SetUp stopped before dir was set.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Resource res;
  fs::path dir;
};

TEST_F(UiPrint, APanelBecomesOnePageOfItsTitleLabelsAndValues) {
  const int main = loadPanel(0, res, "MAIN");
  ASSERT_GT(main, 0);
  // Index 1 is the second item, which is why the expected line reads "Режим: обратный".
  setCtrlIndex(main, ctrlId(main, "MODE"), 1);
  // Hidden controls and the unlabelled decoration give no line, so "Скрытая" is absent from the
  // expected list.
  setCtrlAttribute(main, ctrlId(main, "HID"), ATTR_VISIBLE, 0);
  const int sub = loadPanel(main, res, "SUB");
  displayPanel(sub);
  loadPanel(main, res, "OFF");  // never shown: not printed
  // The file name has non-ASCII letters and a "%s", and the file must be written under exactly
  // that name for readFile to find it.
  const fs::path pdf = dir / "панель %s.pdf";
  ASSERT_EQ(printPanelToPdf(main, pdf), UI_OK);
  // A missing file reads as an empty string, which then fails the header assertion.
  const std::string body = util::readFile(pdf).value_or("");
  expectWellFormed(body);
  EXPECT_EQ(shownLines(body),
            (std::vector<std::string>{"Панель управления", "ПУСК", "Уровень, В: 0.25", "Режим: обратный",
                                      "Ёлка №5 (x) \\ ±1°", "[Дочерняя]", "  Готово"}));
}

TEST_F(UiPrint, LinesBeyondThePageAreLeftOutAndSaidSo) {
  const int panel = loadPanel(0, res, "LONG");
  ASSERT_EQ(printPanelToPdf(panel, dir / "long.pdf"), UI_OK);
  const std::string body = util::readFile(dir / "long.pdf").value_or("");
  expectWellFormed(body);
  const std::vector<std::string> lines = shownLines(body);
  // The title plus 120 labels would be 121 lines, so fewer than 121 means some were cut and
  // replaced by the "..." marker.
  ASSERT_GT(lines.size(), 40u);
  EXPECT_LT(lines.size(), 121u);
  EXPECT_EQ(lines.back(), "...");
  // With 50 lines, the title is at 0, labels "0" to "47" at 1 to 48 and "..." at 49, so lines[48]
  // == "47" == 50 - 3.
  EXPECT_EQ(lines[lines.size() - 2], std::to_string(lines.size() - 3));
}

TEST_F(UiPrint, NoPanelOrNoFileIsAnError) {
  // 12345 is not a loaded panel handle.
  EXPECT_EQ(printPanelToPdf(12345, dir / "x.pdf"), UI_ERR_PANEL);
  const int panel = loadPanel(0, res, "SUB");
  EXPECT_EQ(printPanelToPdf(panel, dir / "no-such-dir" / "x.pdf"), UI_ERR_FILE);
  // The failed print must not create the missing directory.
  EXPECT_FALSE(fs::exists(dir / "no-such-dir"));
}

}  // namespace
