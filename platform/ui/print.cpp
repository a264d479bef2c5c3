// Drawing a panel into a PDF file.  The backend decides how: a backend
// with windows paints what it shows; the model's own drawing, which every
// backend inherits, writes one page of text: the panel's title and, for it
// and each child panel shown inside it, the controls' labels and values.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/model.h"
#include "util/text.h"

namespace ui {

namespace {

// The page: A4 portrait in points, a margin of half an inch.
constexpr int kPageWidth = 595;
constexpr int kPageHeight = 842;
constexpr int kMargin = 36;
constexpr int kTitleSize = 14;
constexpr int kTextSize = 9;
constexpr int kLeading = 11;
// Lines that fit under the title; the rest are left out, the last kept
// line saying so.
constexpr int kMaxLines = (kPageHeight - 2 * kMargin - kTitleSize - kLeading) / kLeading;

std::string valueText(const Control& c) {
  if ((c.kind == Kind::Ring || c.kind == Kind::ListBox) && !c.items.empty()) {
    const int index = c.intAttr(ATTR_CTRL_INDEX, -1);
    if (index >= 0 && index < static_cast<int>(c.items.size())) return c.items[static_cast<std::size_t>(index)].label;
  }
  if (const int* i = std::get_if<int>(&c.value)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&c.value)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", *d);
    return buf;
  }
  if (const std::string* s = std::get_if<std::string>(&c.value)) return *s;
  return {};
}

// One line per control that shows a label or a value, then the shown child
// panels, each under its title, indented by depth.
void collectLines(const Panel& p, int depth, std::vector<std::string>& lines) {
  const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
  for (const Control& c : p.controls) {
    if (c.discarded || c.intAttr(ATTR_VISIBLE, 1) == 0) continue;
    if (c.kind == Kind::Decoration || c.kind == Kind::Picture || c.kind == Kind::Timer ||
        c.kind == Kind::Splitter)
      continue;
    const std::string label = c.stringAttr(ATTR_LABEL_TEXT);
    const std::string value = c.holdsValue() || c.kind == Kind::TextMessage ? valueText(c) : std::string();
    if (label.empty() && value.empty()) continue;
    lines.push_back(indent + (label.empty() ? value : value.empty() ? label : label + ": " + value));
  }
  for (int child : p.children) {
    const Panel* cp = findPanel(child);
    if (!cp || !cp->displayed) continue;
    lines.push_back(indent + "[" + cp->title() + "]");
    collectLines(*cp, depth + 1, lines);
  }
}

// A text as a PDF hex string in the font's encoding (cp1251 bytes, the
// Cyrillic letters named in the encoding's differences); any other
// character beyond ASCII becomes '?'.
std::string pdfString(std::string_view utf8) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char b : util::utf8ToCp1251(utf8)) {
    const bool shown = (b >= 0x20 && b < 0x7F) || b >= 0xC0 || b == 0xA8 || b == 0xB8 || b == 0xB9 || b == 0xB0 ||
                       b == 0xB1;
    if (!shown) b = '?';
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out + ">";
}

// The font's encoding: WinAnsi, with the Cyrillic letters of cp1251 and the
// numero sign by their glyph names (degree and plus-minus agree already).
std::string encodingDifferences() {
  std::string d = "168 /afii10023 184 /afii10071 185 /afii61352 192";
  // А to Я with Ё left out (it has its own code), then а to я without ё.
  for (int base : {10017, 10065})
    for (int i = 0; i < 32; ++i) d += " /afii" + std::to_string(base + i + (i >= 6 ? 1 : 0));
  return d;
}

}  // namespace

bool writeTextPdf(const std::filesystem::path& pdf, const std::string& title, const std::vector<std::string>& lines) {
  std::string content = "BT\n/F1 " + std::to_string(kTitleSize) + " Tf\n" + std::to_string(kMargin) + " " +
                        std::to_string(kPageHeight - kMargin - kTitleSize) + " Td\n" + pdfString(title) + " Tj\n/F1 " +
                        std::to_string(kTextSize) + " Tf\n" + std::to_string(kLeading) + " TL\nT*\n";
  const std::size_t kept = lines.size() > std::size_t(kMaxLines) ? std::size_t(kMaxLines) - 1 : lines.size();
  for (std::size_t i = 0; i < kept; ++i) content += "T* " + pdfString(lines[i]) + " Tj\n";
  if (kept < lines.size()) content += "T* " + pdfString("...") + " Tj\n";
  content += "ET\n";

  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageWidth) + " " +
          std::to_string(kPageHeight) + "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 6 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [" + encodingDifferences() + "] >>",
      "<< /Title " + pdfString(title) + " >>",
  };
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info " +
          std::to_string(objects.size()) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";

  std::ofstream out(pdf, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  return out.good();
}

int Backend::printPanel(int panel, const std::filesystem::path& pdf) {
  const Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  std::vector<std::string> lines;
  collectLines(*p, 0, lines);
  return writeTextPdf(pdf, p->title(), lines) ? UI_OK : UI_ERR_FILE;
}

int printPanelToPdf(int panel, const std::filesystem::path& pdf) {
  if (!findPanel(panel)) return UI_ERR_PANEL;
  return backend().printPanel(panel, pdf);
}

}  // namespace ui
