// A panel's window painted onto one PDF page, scaled to fit inside the
// page's margins, the page turned to landscape for a wide window.
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "qt_backend.h"
#include "qt_view.h"

namespace ui::qt::detail {

int QtBackend::printPanel(int panel, const std::filesystem::path& pdf) {
  Panel* p = findPanel(panel);
  if (!p) return UI_ERR_PANEL;
  PanelView* v = view(panel);
  QWidget* w = v ? v->window.data() : nullptr;
  if (!w) return Backend::printPanel(panel, pdf);
  // Layouts and texts settle through posted events.
  QCoreApplication::sendPostedEvents();
  const QSize size = w->size();
  if (size.isEmpty()) return Backend::printPanel(panel, pdf);

  QPdfWriter writer(qs(pdf.string()));
  writer.setTitle(qs(p->title()));
  writer.setCreator(QStringLiteral("kivo"));
  writer.setResolution(300);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                   size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&writer)) return UI_ERR_FILE;
  const double scale = std::min(double(writer.width()) / size.width(), double(writer.height()) / size.height());
  painter.scale(scale, scale);
  w->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return painter.end() ? UI_OK : UI_ERR_FILE;
}

}  // namespace ui::qt::detail
