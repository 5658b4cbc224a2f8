/*
 * Paints the program's icon in code, a disc with a note over it, and collects it at several sizes.
 * All coordinates are on a 256 by 256 grid that the painter scales to the requested size; later
 * shapes cover earlier ones, so the drawing order matters.
 */
#include "program_icon.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace melodrion {

QImage paintProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // The disc: a silver face with the rainbow sheen of a pressed disc, a clear centre and a hole.
    const QPointF c(118, 118);
    QConicalGradient sheen(c, 30);
    // The first and last stops share one colour, so the sweep closes without a visible seam.
    sheen.setColorAt(0.00, QColor(214, 220, 232));
    sheen.setColorAt(0.12, QColor(246, 222, 170));
    sheen.setColorAt(0.25, QColor(196, 232, 214));
    sheen.setColorAt(0.38, QColor(182, 196, 238));
    sheen.setColorAt(0.50, QColor(236, 238, 244));
    sheen.setColorAt(0.62, QColor(240, 204, 214));
    sheen.setColorAt(0.75, QColor(200, 226, 242));
    sheen.setColorAt(0.88, QColor(226, 214, 246));
    sheen.setColorAt(1.00, QColor(214, 220, 232));
    p.setPen(QPen(QColor(90, 100, 120), 3));
    p.setBrush(sheen);
    p.drawEllipse(c, 108, 108);
    p.setPen(QPen(QColor(150, 158, 176), 2));
    p.setBrush(QColor(232, 236, 242));
    p.drawEllipse(c, 34, 34);
    p.setPen(QPen(QColor(90, 100, 120), 2));
    p.setBrush(QColor(60, 68, 86));
    p.drawEllipse(c, 13, 13);

    // The note: a deep red eighth note standing over the disc's lower right quarter.
    const QColor ink(150, 24, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The tilt applies to the note's head alone; restore brings back the plain grid for the stem
    // and flag.
    p.save();
    p.translate(176, 206);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 34, 24);
    p.restore();
    p.drawRect(QRectF(198, 70, 13, 130));
    QPainterPath flag;
    // The flag starts and ends within the stem's width, 198 to 211, so no gap shows between them.
    flag.moveTo(204, 70);
    flag.cubicTo(214, 104, 252, 108, 240, 150);
    flag.cubicTo(236, 124, 222, 116, 208, 112);
    flag.closeSubpath();
    p.drawPath(flag);
    return image;
}

QIcon programIcon()
{
    QIcon icon;
    // Each size is painted afresh instead of shrunk from a large one, which keeps the edges
    // sharper.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(paintProgramIcon(size)));
    return icon;
}

} // namespace melodrion
