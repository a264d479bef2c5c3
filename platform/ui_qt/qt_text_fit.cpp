// Fonts and fitted texts: the look's colours and font on a widget, and a
// text fitted to the room it has, in a smaller size or cut short.
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include "ui_qt/qt_controls_detail.h"
#include "ui_qt/qt_widgets.h"

namespace ui::qt::detail {

namespace {

// The property that keeps the look's font (lookFont).
const char* const kLookFont = "lookFont";

// The largest size of `base`, from its own down to kSmallestText pixels,
// at which `fits` holds; the smallest one when none does.  A font given in
// points is counted in the pixels it has on the screen.  A font already
// smaller than that is never made larger.
constexpr int kSmallestText = 8;
template <class Fits>
QFont shrunk(const QFont& base, Fits fits) {
  if (fits(base)) return base;
  QFont f = base;
  for (int px = QFontInfo(base).pixelSize() - 1; px >= kSmallestText; --px) {
    f.setPixelSize(px);
    if (fits(f)) return f;
  }
  return f;
}

}  // namespace

QFont lookFont(const QWidget* w) {
  const QVariant v = w->property(kLookFont);
  return v.isValid() ? v.value<QFont>() : w->font();
}

void applyLook(QWidget* w, std::string& last, int textColour, bool hasBack, int back, int size,
               const std::string& fontName) {
  std::string key = std::to_string(textColour) + "/" + (hasBack ? std::to_string(back) : "-") + "/" +
                    std::to_string(size) + "/" + fontName;
  if (key == last) return;
  last = std::move(key);
  QPalette pal;  // nothing set: everything not set below comes from the parent
  if (textColour != 0)
    for (auto g : {QPalette::Active, QPalette::Inactive})
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(g, role, rgb(textColour));
  if (hasBack)
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      for (auto role : {QPalette::Button, QPalette::Base, QPalette::Window}) pal.setColor(g, role, rgb(back));
  w->setPalette(pal);
  if (hasBack && (qobject_cast<QLabel*>(w) || qobject_cast<QFrame*>(w))) w->setAutoFillBackground(true);
  QFont font;
  if (!fontName.empty()) font.setFamily(fontFamily());
  w->setFont(modelFont(font, size));
  w->setProperty(kLookFont, w->font());
}

void fitText(QAbstractSpinBox* box) {
  auto* edit = box->findChild<QLineEdit*>();
  if (!edit) return;
  QStyleOptionSpinBox opt;
  opt.initFrom(box);
  opt.rect = box->rect();
  opt.buttonSymbols = box->buttonSymbols();
  opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
  if (box->buttonSymbols() != QAbstractSpinBox::NoButtons) opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  opt.frame = box->hasFrame();
  const QRect field = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, box);
  const QString text = box->text();
  const QFont f = shrunk(box->font(), [&](const QFont& font) {
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(text) + 4 <= field.width() && fm.height() <= field.height() + 2;
  });
  if (edit->font() != f) edit->setFont(f);
}

Fitted fitInto(const QFont& base, const QString& text, int room, int flags) {
  auto fits = [room, flags](const QFont& font, const QString& t) {
    return QFontMetrics(font).size(flags, t).width() <= room;
  };
  if (text.isEmpty() || fits(base, text)) return {base, QString()};
  const QString bare = text.trimmed();
  const QFont f = shrunk(base, [&](const QFont& font) { return fits(font, bare); });
  if (fits(f, bare)) return {f, bare == text ? QString() : bare};
  const bool mnemonic = flags & Qt::TextShowMnemonic;
  const QFontMetrics fm(f);
  QStringList lines = bare.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    const QString plain = mnemonic ? QString(line).replace(QStringLiteral("&&"), QStringLiteral("&")) : line;
    QString cut = fm.elidedText(plain, Qt::ElideRight, std::max(0, room));
    // Too narrow even for a letter and the ellipsis: the first letter.
    if (!plain.isEmpty() && !cut.startsWith(plain.front())) cut = plain.left(1);
    line = mnemonic ? cut.replace(QLatin1Char('&'), QStringLiteral("&&")) : cut;
  }
  return {f, lines.join(QLatin1Char('\n'))};
}

void applyFitted(QWidget* w, const Fitted& fitted, QString& shown) {
  if (w->font() != fitted.font) w->setFont(fitted.font);
  if (fitted.text != shown) {
    shown = fitted.text;
    w->update();
  }
}

}  // namespace ui::qt::detail
