// The look of things the widgets of Qt do not draw by themselves: the frame
// and title strip of child panels, the images of picture controls, list box
// columns and the size and place of popups.
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui_qt/qt_view.h"

namespace ui::qt::detail {

// ---- frame and title strip ----

namespace {

QFont titleFont(const QFont& base) {
  QFont f(base);
  f.setBold(true);
  return f;
}

}  // namespace

int titleBarHeight(const QFont& font) { return QFontMetrics(titleFont(font)).height() + 6; }

void drawTitleBar(QPainter& p, const QRect& bar, const QString& title, const QFont& font, const QPalette& pal) {
  p.save();
  const QColor base = pal.color(QPalette::Active, QPalette::Highlight);
  QLinearGradient g(bar.topLeft(), bar.bottomLeft());
  g.setColorAt(0, base.lighter(115));
  g.setColorAt(1, base.darker(115));
  p.fillRect(bar, g);
  const QFont f = titleFont(font);
  p.setFont(f);
  p.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
  const QRect text = bar.adjusted(6, 0, -6, 0);
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(title, Qt::ElideRight, text.width()));
  p.restore();
}

void drawPanelFrame(QPainter& p, const QRect& outer, const QPalette& pal, int width, int style) {
  // The outer half of the lines dark and the inner half light: a window's
  // frame; the other way round for an inset panel.
  const bool inset = style == VAL_FRAME_INSET;
  p.save();
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < width; ++i) {
    const bool outerHalf = i < (width + 1) / 2;
    p.setPen(pal.color(outerHalf != inset ? QPalette::Dark : QPalette::Light));
    p.drawRect(outer.adjusted(i, i, -1 - i, -1 - i));
  }
  p.restore();
}

QString fontFamily() { return QStringLiteral("DejaVu Sans"); }

QFont modelFont(QFont base, int size) {
  if (size <= 0) return base;
  int px = size;
  base.setPixelSize(px);
  while (px > 1 && QFontMetrics(base).height() > size) base.setPixelSize(--px);
  return base;
}

// ---- pictures ----

namespace {

// A metal name plate with a screw in each corner and the text stamped on it.
void drawPlate(QPainter& p, const QRectF& r, const QString& text) {
  const QRectF plate = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(plate.topLeft(), plate.bottomLeft());
  g.setColorAt(0, QColor(0xF2, 0xF4, 0xF7));
  g.setColorAt(0.5, QColor(0xC4, 0xCB, 0xD4));
  g.setColorAt(1, QColor(0xDE, 0xE2, 0xE8));
  p.setPen(QPen(QColor(0x4A, 0x52, 0x5E), 1));
  p.setBrush(g);
  p.drawRoundedRect(plate, 3, 3);
  const double screw = std::max(1.5, std::min(r.width(), r.height()) / 12);
  const double in = screw * 2;
  p.setPen(QPen(QColor(0x60, 0x68, 0x74), 0.8));
  p.setBrush(QColor(0xA8, 0xB0, 0xBA));
  for (const QPointF c : {QPointF(r.left() + in, r.top() + in), QPointF(r.right() - in, r.top() + in),
                          QPointF(r.left() + in, r.bottom() - in), QPointF(r.right() - in, r.bottom() - in)}) {
    p.drawEllipse(c, screw, screw);
    p.drawLine(c - QPointF(screw * 0.7, 0), c + QPointF(screw * 0.7, 0));
  }
  if (text.isEmpty()) return;
  // The largest bold face that fits between the screws.
  const QRectF room = r.adjusted(in * 2, 1, -in * 2, -1);
  QFont f = p.font();
  f.setBold(true);
  int px = std::max(6, static_cast<int>(r.height() * 0.6));
  for (; px > 6; --px) {
    f.setPixelSize(px);
    const QFontMetricsF fm(f);
    if (fm.horizontalAdvance(text) <= room.width() && fm.height() <= room.height()) break;
  }
  f.setPixelSize(px);
  p.setFont(f);
  p.setPen(QColor(0xFF, 0xFF, 0xFF, 0xB0));
  p.drawText(room.translated(0.6, 0.8), Qt::AlignCenter, text);
  p.setPen(QColor(0x00, 0x00, 0x80));
  p.drawText(room, Qt::AlignCenter, text);
}

// A signal on a small screen: a bezel, a graticule and one period of a sine.
void drawTrace(QPainter& p, const QRectF& r) {
  const QRectF bezel = r.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(0x3A, 0x40, 0x48), 1));
  p.setBrush(QColor(0x88, 0x90, 0x9A));
  p.drawRoundedRect(bezel, 3, 3);
  const double m = std::max(2.0, std::min(r.width(), r.height()) / 8);
  const QRectF screen = bezel.adjusted(m, m, -m, -m);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0C, 0x2A, 0x1C));
  p.drawRect(screen);
  p.setPen(QPen(QColor(0x2C, 0x6A, 0x48), 0.6));
  for (int i = 1; i < 4; ++i) {
    const double x = screen.left() + screen.width() * i / 4, y = screen.top() + screen.height() * i / 4;
    p.drawLine(QPointF(x, screen.top()), QPointF(x, screen.bottom()));
    p.drawLine(QPointF(screen.left(), y), QPointF(screen.right(), y));
  }
  QPainterPath wave;
  const int steps = std::max(8, static_cast<int>(screen.width()));
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const QPointF pt(screen.left() + t * screen.width(),
                     screen.center().y() - std::sin(t * 2 * std::numbers::pi) * screen.height() * 0.36);
    if (i == 0)
      wave.moveTo(pt);
    else
      wave.lineTo(pt);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x50, 0xF0, 0x70), std::max(1.2, screen.height() / 10), Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
}

// A small glyph for a named picture: an arrow for a direction, a triangle
// for go, a square for stop, a cross for close, else the first letters of
// the name on a rounded tile.
void drawIcon(QPainter& p, const QRectF& r, const QString& name) {
  const QRectF box = r.adjusted(1, 1, -1, -1);
  const QColor ink(0x20, 0x30, 0x60);
  p.setPen(QPen(ink.lighter(160), 1));
  p.setBrush(QColor(0xE8, 0xEC, 0xF4));
  p.drawRoundedRect(box, 3, 3);
  const QRectF in = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
  const QString key = name.toUpper().remove(QRegularExpression(QStringLiteral("^M(?=UP|DOWN)")));
  auto polygon = [&](std::initializer_list<QPointF> pts) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF(pts));
  };
  if (key == QLatin1String("LEFT")) {
    polygon({{in.right(), in.top()}, {in.left(), in.center().y()}, {in.right(), in.bottom()}});
  } else if (key == QLatin1String("RIGHT") || key == QLatin1String("GO")) {
    polygon({{in.left(), in.top()}, {in.right(), in.center().y()}, {in.left(), in.bottom()}});
  } else if (key == QLatin1String("UP")) {
    polygon({{in.left(), in.bottom()}, {in.center().x(), in.top()}, {in.right(), in.bottom()}});
  } else if (key == QLatin1String("DOWN")) {
    polygon({{in.left(), in.top()}, {in.center().x(), in.bottom()}, {in.right(), in.top()}});
  } else if (key == QLatin1String("STOP")) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB0, 0x20, 0x20));
    p.drawRect(in);
  } else if (key == QLatin1String("CLOSE") || key == QLatin1String("EXIT")) {
    p.setPen(QPen(ink, std::max(1.5, in.width() / 6), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
  } else {
    QString letters = name;
    letters.remove(QLatin1Char('_'));
    letters = letters.left(3);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(std::max(6, static_cast<int>(box.height() * (letters.size() > 2 ? 0.34 : 0.45))));
    p.setFont(f);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, letters);
  }
}

const QString kPlate = QStringLiteral("plate:");
const QString kTrace = QStringLiteral("trace");
const QString kIcon = QStringLiteral("icon:");

}  // namespace

bool knownImage(const QString& name) {
  return name.startsWith(kPlate) || name == kTrace || (name.startsWith(kIcon) && name.size() > kIcon.size());
}

QPixmap imagePixmap(const QString& name, QSize size) {
  if (!knownImage(name) || size.width() < 4 || size.height() < 4) return {};
  // A picture depends on its name and size alone, and a button's face is
  // asked for on every change of the button: each is drawn once.  The few
  // names and sizes of a panel keep the cache small; it starts over should
  // it ever grow large.  It keeps images, which outlive any application
  // object, and is never destroyed (nothing of it is left to draw at exit).
  static auto& drawn = *new QHash<QPair<QString, QPair<int, int>>, QImage>;
  const QPair<QString, QPair<int, int>> key(name, {size.width(), size.height()});
  if (auto it = drawn.constFind(key); it != drawn.constEnd()) return QPixmap::fromImage(*it);
  if (drawn.size() >= 512) drawn.clear();
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(QPointF(0, 0), QSizeF(size));
  if (name == kTrace)
    drawTrace(p, r);
  else if (name.startsWith(kIcon))
    drawIcon(p, r, name.mid(kIcon.size()));
  else
    drawPlate(p, r, name.mid(kPlate.size()));
  p.end();
  drawn.insert(key, pm.toImage());
  return pm;
}

void PictureView::setImage(const QString& name) {
  if (name == image_) return;
  image_ = name;
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  if (!knownImage(image_) || width() < 4 || height() < 4) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (!isEnabled()) p.setOpacity(0.5);
  const QRectF r(rect());
  if (image_ == kTrace)
    drawTrace(p, r);
  else if (image_.startsWith(kIcon))
    drawIcon(p, r, image_.mid(kIcon.size()));
  else
    drawPlate(p, r, image_.mid(kPlate.size()));
}

// ---- list box columns ----

namespace {

// Space between the widest text of a column and the next column.
int columnGap(const QFontMetrics& fm) { return fm.horizontalAdvance(QLatin1Char('x')) * 3; }

int textMargin(const QWidget* w) {
  const QStyle* style = w ? w->style() : QApplication::style();
  return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}

}  // namespace

int ColumnDelegate::textOrigin(const QListWidget* list) { return list->frameWidth() + textMargin(list); }

void ColumnDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.contains(QLatin1Char('\t'))) {
    QStyledItemDelegate::paint(p, option, index);
    return;
  }
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  opt.text.clear();
  const QWidget* w = opt.widget;
  const QStyle* style = w ? w->style() : QApplication::style();
  // The row as the style draws it (selection, focus), then the columns.
  style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
  const int origin = area.left() + textMargin(w);
  const QStringList columns = text.split(QLatin1Char('\t'));
  const QFontMetrics& fm = opt.fontMetrics;
  const int gap = columnGap(fm);
  auto stop = [&](int k) { return this->stop(k, fm); };
  const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                          : QPalette::Inactive;
  p->save();
  p->setFont(opt.font);
  p->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  for (int k = 0; k < columns.size(); ++k) {
    const int left = origin + stop(k);
    const int right = k + 1 < columns.size() ? origin + stop(k + 1) - gap / 2 : area.right() - textMargin(w);
    if (right <= left) continue;
    const QRect cell(left, area.top(), right - left, area.height());
    p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(columns[k], Qt::ElideRight, cell.width()));
  }
  p->restore();
}

int ColumnDelegate::stop(int column, const QFontMetrics& fm) const {
  if (column < static_cast<int>(stops_.size())) return stops_[static_cast<std::size_t>(column)];
  // Columns past the known stops follow the last one at a fixed pitch.
  const int last = stops_.empty() ? 0 : stops_.back();
  const int known = std::max(1, static_cast<int>(stops_.size()));
  return last + (column - known + 1) * fm.horizontalAdvance(QLatin1Char('x')) * 12;
}

QSize ColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.contains(QLatin1Char('\t'))) return size;
  // As wide as its columns, so that the list scrolls to the last one.
  const QStringList columns = text.split(QLatin1Char('\t'));
  const QFontMetrics fm(option.font);
  const int last = static_cast<int>(columns.size()) - 1;
  size.setWidth(stop(last, fm) + fm.horizontalAdvance(columns.back()) + 2 * textMargin(option.widget));
  return size;
}

std::vector<int> columnStops(const QFontMetrics& fm, const std::vector<std::string>& rows,
                             const std::vector<int>& wanted) {
  std::vector<int> widths;
  for (const std::string& row : rows) {
    const QStringList columns = qs(row).split(QLatin1Char('\t'));
    if (columns.size() < 2) continue;
    const auto n = static_cast<std::size_t>(columns.size());
    if (widths.size() < n) widths.resize(n);
    for (std::size_t k = 0; k < n; ++k)
      widths[k] = std::max(widths[k], fm.horizontalAdvance(columns[static_cast<qsizetype>(k)]));
  }
  std::vector<int> stops;
  const std::size_t n = std::max(widths.size(), wanted.size());
  const int gap = columnGap(fm);
  for (std::size_t k = 0; k < n; ++k) {
    int at = 0;
    if (k > 0) at = stops[k - 1] + (k - 1 < widths.size() ? widths[k - 1] : 0) + gap;
    if (k < wanted.size()) at = std::max(at, wanted[k]);
    stops.push_back(at);
  }
  return stops;
}

std::vector<int> headerFields(const QFontMetrics& fm, const QString& header) {
  static const QRegularExpression field(QStringLiteral("\\S+(?: \\S+)*"));
  std::vector<int> out;
  for (auto it = field.globalMatch(header); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out.push_back(fm.horizontalAdvance(header.left(m.capturedStart())));
  }
  if (out.size() < 2) out.clear();
  return out;
}

// ---- popups ----

namespace {

// Room a window system takes in a title bar beside the title: the window's
// icon, its three buttons and the space around them.
constexpr int kTitleButtonsMargin = 136;

}  // namespace

void fitTitleAndCentre(QWidget* dialog) {
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int want = std::min(QFontMetrics(titleFont(dialog->font())).horizontalAdvance(dialog->windowTitle()) +
                                kTitleButtonsMargin,
                            avail.width());
  if (dialog->width() < want) {
    if (dialog->minimumWidth() == dialog->maximumWidth())
      dialog->setFixedWidth(want);  // a message box fixes its size to its text
    else
      dialog->setMinimumWidth(want);
    dialog->resize(want, dialog->height());
  }
  // Over the window it belongs to; else where the toolkit put it.
  const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (!parent || !parent->isVisible()) return;
  const QRect over = parent->frameGeometry();
  QRect box(QPoint(0, 0), dialog->frameGeometry().size().expandedTo(dialog->size()));
  box.moveCenter(over.center());
  // Within the screen, the title bar reachable.
  box.moveLeft(std::clamp(box.left(), avail.left(), std::max(avail.left(), avail.right() - box.width() + 1)));
  box.moveTop(std::clamp(box.top(), avail.top(), std::max(avail.top(), avail.bottom() - box.height() + 1)));
  dialog->move(box.topLeft());
}

}  // namespace ui::qt::detail
