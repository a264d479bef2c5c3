// Reading what a widget draws as text: a paint device whose engine keeps
// each text item with the box it takes on the device (its advance, ascent
// and descent at its baseline, through the painter's transform), and
// ignores everything else.  For the picture tests that look for texts
// running into each other or out of their widget.
#pragma once

#include <QPaintEngine>
#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>
#include <climits>
#include <vector>

namespace drawn_texts {

struct Drawn {
  QString text;
  QRectF box;    // on the device
  bool upright;  // drawn without a rotation
};

class Recorder final : public QPaintEngine {
 public:
  Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  // The engine's own forms of these call each other round: each is ignored.
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    const QRectF local(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    texts.push_back({item.text(), transform_.mapRect(local), transform_.m12() == 0 && transform_.m21() == 0});
  }
  Type type() const override { return QPaintEngine::User; }
  std::vector<Drawn> texts;

 private:
  QTransform transform_;
};

class Device final : public QPaintDevice {
 public:
  explicit Device(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<Drawn>& texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return QPaintDevice::metric(m);
    }
  }

 private:
  QSize size_;
  mutable Recorder engine_;
};

// The texts the widget draws, alone (not its children), in its coordinates.
inline std::vector<Drawn> textsOf(QWidget* w) {
  Device device(w->size());
  w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return device.texts();
}

}  // namespace drawn_texts
