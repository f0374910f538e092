#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvel2 {

namespace {

// A point of a unit frame, pulled inward along its edges as a keystone and pincushion warp
// would, so that the grid lines read as "bent" even at 16 pixels.
QPointF warped(double u, double v, double size) {
  const double margin = size * 0.16;
  const double span = size - 2 * margin;
  const double bow = 0.10 * span * (1.0 - (2 * u - 1) * (2 * u - 1));
  const double keystone = 0.08 * span * v;
  const double x = margin + keystone * (1 - 2 * u) + u * span;
  const double y = margin + v * span + bow * (v - 0.5);
  return {x, y};
}

QPixmap iconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x3a, 0x5f));
  painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);

  constexpr int kLines = 4;   // grid cells per side
  constexpr int kSteps = 12;  // segments along each drawn line
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0xf2, 0xf5, 0xf9), std::max(1.0, size / 32.0)));
  for (int line = 0; line <= kLines; ++line) {
    const double t = static_cast<double>(line) / kLines;
    QPainterPath across;
    QPainterPath down;
    for (int step = 0; step <= kSteps; ++step) {
      const double s = static_cast<double>(step) / kSteps;
      if (step == 0) {
        across.moveTo(warped(s, t, size));
        down.moveTo(warped(t, s, size));
      } else {
        across.lineTo(warped(s, t, size));
        down.lineTo(warped(t, s, size));
      }
    }
    painter.drawPath(across);
    painter.drawPath(down);
  }

  // The selected point, in the orange the box uses for its cursor at a limit.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xff, 0x80, 0x00));
  const double dot = std::max(2.0, size / 9.0);
  painter.drawEllipse(warped(0.75, 0.25, size), dot, dot);
  return pixmap;
}

}  // namespace

QIcon programIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(iconPixmap(size));
  }
  return icon;
}

}  // namespace korvel2
