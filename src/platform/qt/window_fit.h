#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace melodrion {

// The largest size of a picture's shape that a box holds whole: the picture scaled up or down
// with its aspect ratio kept.
QSize fittedSize(QSize picture, QSize box);

// A picture drawn at `size` (device-independent pixels) on a screen of that pixel ratio, scaled
// once from the file's own pixels, so that it stays sharp on a 2x screen.
QPixmap sharpPixmap(const QImage& image, QSize size, qreal devicePixelRatio);

// Where a frame of that geometry stands once moved up and left as far as needed to lie inside
// the area (its top left corner inside when it is larger than the area).
QPoint keptInside(const QRect& frame, const QRect& area);

// Where a box's frame of that size stands centred over its window's frame, inside the area.
QPoint centredOver(QSize box, const QRect& owner, const QRect& area);

} // namespace melodrion
