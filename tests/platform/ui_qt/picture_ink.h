// Reading pictures of widgets: where text was drawn, and whether a picture
// shows anything but its background.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdlib>
#include <utility>
#include <vector>

namespace picture_ink {

// A pixel clearly lighter or darker than the background: text, lines, a frame.
inline bool ink(QRgb px, QRgb background) { return std::abs(qGray(background) - qGray(px)) > 60; }

// The runs of columns of the rectangle that hold ink, as [first, last]
// x pairs; runs closer than `join` pixels are one (the letters of a word).
inline std::vector<std::pair<int, int>> inkRuns(const QImage& img, const QRect& r, QRgb background, int join = 3) {
  std::vector<std::pair<int, int>> runs;
  const QRect area = r.intersected(img.rect());
  for (int x = area.left(); x <= area.right(); ++x) {
    bool any = false;
    for (int y = area.top(); y <= area.bottom() && !any; ++y) any = ink(img.pixel(x, y), background);
    if (!any) continue;
    if (!runs.empty() && x - runs.back().second <= join)
      runs.back().second = x;
    else
      runs.push_back({x, x});
  }
  return runs;
}

// How many pixels of the rectangle differ from the colour.
inline int pixelsOtherThan(const QImage& img, const QRect& r, QRgb colour) {
  int n = 0;
  const QRect area = r.intersected(img.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) != colour;
  return n;
}

}  // namespace picture_ink
