/*
 * Works out how large a picture is drawn, scales it for the screen's pixels, and places window
 * frames; nothing is kept between calls, and centredOver leaves the clamping to keptInside.
 */
#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace melodrion {

QSize fittedSize(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // A very flat or narrow picture can round to nothing: 1000x1 in a 100x100 box scales to 100x0,
    // raised here to 100x1.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QPixmap sharpPixmap(const QImage& image, QSize size, qreal devicePixelRatio)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QSize device(static_cast<int>(std::lround(size.width() * devicePixelRatio)),
                       static_cast<int>(std::lround(size.height() * devicePixelRatio)));
    QPixmap pixmap = QPixmap::fromImage(device == image.size()
                                            ? image
                                            : image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPoint keptInside(const QRect& frame, const QRect& area)
{
    int x = frame.left(), y = frame.top();
    // QRect::right() is left + width - 1, hence the + 1: with area.right() 99, a frame 30 wide
    // moves to x 70 and ends at 99.
    if (frame.right() > area.right())
        x = area.right() - frame.width() + 1;
    if (frame.bottom() > area.bottom())
        y = area.bottom() - frame.height() + 1;
    // The left and top edges are applied last, so they win when the frame is larger than the area.
    return {std::max(x, area.left()), std::max(y, area.top())};
}

QPoint centredOver(QSize box, const QRect& owner, const QRect& area)
{
    QRect frame(QPoint(0, 0), box);
    frame.moveCenter(owner.center());
    return keptInside(frame, area);
}

} // namespace melodrion
