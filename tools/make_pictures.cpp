// Build-time painter of the pictures a working directory starts with: the fourteen media icons,
// the splash background, the record window's three small pictures, and front and back covers for
// the sample entries marked "Picture:" in the catalogue source. All are JPEG files, because the
// program reads nothing else; they are painted here rather than committed so that the repository
// holds no binary files and a change of the sample catalogue brings its covers along.
//
//   melodrion-make-pictures OUT_DIR COVERS_DIR CATALOGUE_SOURCE
//
// Runs on any platform plugin; without a display it picks the offscreen one itself.

#include "data_source.h"

#include "framework/codepage.h"

#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace fs = std::filesystem;
using namespace melodrion;

namespace {

// Family names are requests to Qt's font matching, which substitutes another family when one is
// not installed; that is why main checks merely that some font exists.
const char* const kSans = "DejaVu Sans";
const char* const kSerif = "DejaVu Serif";

// The format is named outright, so the file's extension plays no part in the encoding. A failed
// write becomes an exception carrying the path and Qt's reason, so callers need no return value to
// check.
void save(const QImage& image, const fs::path& path)
{
    QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
    writer.setQuality(92);
    if (!writer.write(image))
        throw tools::SourceError(path.string() + ": " + writer.errorString().toStdString());
}

QImage canvas(int w, int h, QColor background)
{
    // A new QImage of this size holds uninitialised pixels, so the fill is needed even where a
    // gradient covers it later. RGB32 carries no alpha, which suits JPEG; translucent colours are
    // blended in while painting.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

QFont font(const char* family, int pixels, bool bold = true)
{
    QFont f(family);
    // Pixel size rather than point size keeps the text independent of the platform's screen
    // resolution, so the layouts below come out the same on each machine.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// ---- media icons, 49 x 49: the pictogram above, the medium's name in a band below ----

constexpr int kIcon = 49;
// The band takes rows 36 to 48 and leaves the pictogram 36 rows, whose middle is the 18.0 in
// kCentre. A change here or in kIcon means moving kCentre by hand. Around that centre a radius of
// 17 spans 1 to 35, so much larger drawings would run under the band.
constexpr int kBand = 13;          // height of the name band
const QPointF kCentre(24.5, 18.0); // centre of the pictogram area

// Paints from the bottom up: face, grooves or sheen, label, hole. Since the later circles cover
// the earlier ones, the radii must satisfy hole < label < r; the large-holed 45 uses 5.5, 8 and
// 16.
void disc(QPainter& p, double r, QColor face, QColor rim, double hole, double label, QColor labelColor,
          bool grooves)
{
    QRadialGradient g(kCentre, r);
    g.setColorAt(0.0, face.lighter(130));
    g.setColorAt(1.0, face);
    p.setPen(QPen(rim, 1.0));
    p.setBrush(g);
    p.drawEllipse(kCentre, r, r);
    if (grooves) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(face.lighter(170), 0.5));
        // The rings start 2 pixels outside the label and stop short of the rim. For the LP (label
        // 6, r 17) the radii are 8, 10.2, 12.4 and 14.6; the next, 16.8, is no longer below 16.
        for (double gr = label + 2; gr < r - 1; gr += 2.2)
            p.drawEllipse(kCentre, gr, gr);
    } else {
        // the rainbow sheen of a pressed optical disc
        QConicalGradient sheen(kCentre, 30);
        // Positions are fractions of a full turn counted counter-clockwise from 30 degrees, so the
        // tint runs from 30 to 192 degrees, strongest between 84 and 138. The rest is fully
        // transparent, and as both ends of the gradient have alpha 0 there is no seam where the
        // turn closes.
        sheen.setColorAt(0.0, QColor(255, 255, 255, 0));
        sheen.setColorAt(0.15, QColor(255, 200, 255, 120));
        sheen.setColorAt(0.3, QColor(200, 255, 255, 120));
        sheen.setColorAt(0.45, QColor(255, 255, 255, 0));
        sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sheen);
        // One pixel smaller than the face, so that the sheen leaves the rim line uncoloured.
        p.drawEllipse(kCentre, r - 1, r - 1);
    }
    if (label > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(labelColor);
        p.drawEllipse(kCentre, label, label);
    }
    p.setPen(QPen(rim, 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(kCentre, hole, hole);
}

// All parts are measured from the body rectangle, so one routine serves several shell sizes. The
// outline pen set first stays in force for the label, windows and lower edge; just the brush
// changes from step to step.
void cassette(QPainter& p, QRectF body, QColor colour, bool windows, bool shutter)
{
    p.setPen(QPen(colour.darker(180), 1.0));
    p.setBrush(colour);
    p.drawRoundedRect(body, 2.5, 2.5);
    // The label gives up the lowest 35% of the body, while the shutter takes 30%, so a narrow
    // strip of shell stays between them. For the 41 x 25 body at (4, 6) the label ends at y 22.25
    // and the shutter begins at 23.5.
    QRectF labelArea = body.adjusted(3, 2.5, -3, -body.height() * 0.35);
    p.setBrush(QColor(250, 245, 225));
    p.drawRect(labelArea);
    if (windows) {
        const double y = labelArea.center().y() + 1;
        // Sets the two windows symmetrically about the label's middle. With a label 35 wide dx is
        // 9.45, which puts them at x 15.05 and 33.95 for a body centred on 24.5.
        const double dx = labelArea.width() * 0.27;
        p.setBrush(Qt::white);
        for (double x : {labelArea.center().x() - dx, labelArea.center().x() + dx}) {
            p.drawEllipse(QPointF(x, y), 3.2, 3.2);
            p.setBrush(colour.darker(150));
            p.drawEllipse(QPointF(x, y), 1.3, 1.3);
            // Back to white for the second window, because the hub has just left the dark brush
            // set.
            p.setBrush(Qt::white);
        }
    }
    if (shutter) {
        p.setBrush(QColor(190, 195, 205));
        p.drawRect(QRectF(body.left() + 4, body.bottom() - body.height() * 0.3, body.width() - 8,
                          body.height() * 0.3 - 1.5));
    } else {
        // the head opening along the lower edge
        QPainterPath trap;
        const double b = body.bottom();
        // The path is left open at the bottom: filling closes it implicitly, but the pen draws
        // just the three other sides, and the body's own outline serves as the fourth.
        trap.moveTo(body.center().x() - 9, b);
        trap.lineTo(body.center().x() - 6, b - 5);
        trap.lineTo(body.center().x() + 6, b - 5);
        trap.lineTo(body.center().x() + 9, b);
        p.setBrush(colour.darker(130));
        p.drawPath(trap);
    }
}

// The brown tape is painted first and shows through the openings of the metal flange laid over it,
// so the order of the two matters.
void reel(QPainter& p)
{
    const double r = 16;
    p.setPen(QPen(QColor(60, 60, 70), 1.0));
    p.setBrush(QColor(120, 80, 50));
    p.drawEllipse(kCentre, r - 3, r - 3);         // the wound tape
    QPainterPath flange;
    flange.addEllipse(kCentre, r, r);
    for (int i = 0; i < 3; ++i) {
        const double a = (90 + 120 * i) * M_PI / 180;
        // Openings sit at 90, 210 and 330 degrees; the minus sign turns the sine upwards, since y
        // grows downwards, and puts the first at the top. Their centres are about 15.6 apart and
        // their radii 4.5, so they do not overlap. If they did, the odd-even rule would fill the
        // shared part again.
        flange.addEllipse(kCentre + QPointF(std::cos(a) * 9, -std::sin(a) * 9), 4.5, 4.5);
    }
    // Under this rule a point inside both the flange circle and an opening counts twice and stays
    // unpainted. A winding fill would close the openings.
    flange.setFillRule(Qt::OddEvenFill);
    QColor metal(175, 180, 190, 235);
    p.setBrush(metal);
    p.drawPath(flange);
    p.setBrush(Qt::white);
    p.drawEllipse(kCentre, 2.5, 2.5);
}

// A square shell with its top right corner cut by 5 pixels. Both panels start 4 from the left and
// end 8 from the right, at x 31.5, clear of the cut that begins at 34.5.
void minidisc(QPainter& p)
{
    QRectF body(kCentre.x() - 15, kCentre.y() - 15, 30, 30);
    p.setPen(QPen(QColor(30, 60, 110), 1.0));
    p.setBrush(QColor(70, 120, 200));
    QPainterPath shell;
    shell.moveTo(body.topLeft());
    shell.lineTo(body.topRight() - QPointF(5, 0));
    shell.lineTo(body.topRight() + QPointF(0, 5));
    shell.lineTo(body.bottomRight());
    shell.lineTo(body.bottomLeft());
    shell.closeSubpath();
    p.drawPath(shell);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(body.left() + 4, body.center().y() - 1, body.width() - 12, 13));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(body.left() + 4, body.top() + 3, body.width() - 12, 9));
}

// The page is 24 x 32 pixels, with a corner of 7 cut off and two lines drawn inside it to suggest
// the fold.
void mp3File(QPainter& p)
{
    QPainterPath page;
    const double l = kCentre.x() - 12, t = 2, r = kCentre.x() + 12, b = 34;
    page.moveTo(l, t);
    page.lineTo(r - 7, t);
    page.lineTo(r, t + 7);
    page.lineTo(r, b);
    page.lineTo(l, b);
    page.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 60), 1.0));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(r - 7, t), QPointF(r - 7, t + 7));
    p.drawLine(QPointF(r - 7, t + 7), QPointF(r, t + 7));
    // a pair of beamed quavers
    p.setBrush(QColor(30, 120, 70));
    p.setPen(QPen(QColor(30, 120, 70), 1.6));
    p.drawEllipse(QPointF(l + 7, 27), 3.2, 2.4);
    p.drawEllipse(QPointF(l + 17, 25), 3.2, 2.4);
    // Each stem stands near the right edge of its note head (centre plus 3.2). The second note is
    // 2 pixels higher at both ends, so the two stems are 15 long and the beam slants with them.
    p.drawLine(QPointF(l + 10, 27), QPointF(l + 10, 12));
    p.drawLine(QPointF(l + 20, 25), QPointF(l + 20, 10));
    p.setPen(QPen(QColor(30, 120, 70), 3.0));
    p.drawLine(QPointF(l + 10, 13), QPointF(l + 20, 11));
}

// One table row: the file name inside the output directory, the ASCII text for the band, the
// band's colour, and the routine that paints the pictogram before the band is laid over it.
struct Icon {
    const char* file;
    const char* name;
    QColor band;
    std::function<void(QPainter&)> draw;
};

void makeIcons(const fs::path& outDir)
{
    const QColor vinyl(25, 25, 28), silver(185, 190, 200);
    // The lambdas capture vinyl and silver by reference. That holds because the table is used up
    // inside this function; moving it to a longer-lived place would need captures by value.
    const std::vector<Icon> icons = {
        {"45.jpg", "45", QColor(200, 90, 20),
         [&](QPainter& p) { disc(p, 16, vinyl, Qt::black, 5.5, 8, QColor(240, 150, 40), true); }},
        {"78.jpg", "78", QColor(120, 70, 30),
         [&](QPainter& p) { disc(p, 16.5, QColor(45, 30, 25), Qt::black, 1.2, 6.5, QColor(150, 30, 30), true); }},
        {"Sa.jpg", "SACD", QColor(150, 110, 20),
         [&](QPainter& p) { disc(p, 16, QColor(205, 175, 90), QColor(110, 90, 40), 2.5, 5, QColor(240, 225, 170), false); }},
        {"Cd.jpg", "CD", QColor(60, 80, 130),
         [&](QPainter& p) { disc(p, 16, silver, QColor(90, 95, 110), 2.5, 5, QColor(230, 232, 238), false); }},
        {"Da.jpg", "DVD-A", QColor(20, 90, 150),
         [&](QPainter& p) { disc(p, 16, QColor(150, 190, 225), QColor(40, 80, 130), 2.5, 5, QColor(225, 235, 245), false); }},
        {"Dv.jpg", "DVD", QColor(100, 40, 130),
         [&](QPainter& p) { disc(p, 16, QColor(190, 160, 215), QColor(80, 40, 110), 2.5, 5, QColor(235, 225, 245), false); }},
        {"Lp.jpg", "LP", QColor(170, 30, 30),
         [&](QPainter& p) { disc(p, 17, vinyl, Qt::black, 1.2, 6, QColor(210, 40, 40), true); }},
        {"Dt.jpg", "DAT", QColor(70, 70, 80),
         [&](QPainter& p) { cassette(p, QRectF(9, 7, 31, 22), QColor(90, 90, 100), true, true); }},
        {"Rl.jpg", "REEL", QColor(110, 75, 45), [&](QPainter& p) { reel(p); }},
        {"Dc.jpg", "DCC", QColor(40, 100, 110),
         [&](QPainter& p) { cassette(p, QRectF(4, 6, 41, 25), QColor(70, 140, 150), false, true); }},
        {"Mc.jpg", "MC", QColor(40, 40, 40),
         [&](QPainter& p) { cassette(p, QRectF(4, 6, 41, 25), QColor(60, 60, 60), true, false); }},
        {"Vc.jpg", "VC", QColor(20, 20, 20),
         [&](QPainter& p) { cassette(p, QRectF(2, 5, 45, 28), QColor(30, 30, 30), true, false); }},
        {"Md.jpg", "MD", QColor(30, 70, 140), [&](QPainter& p) { minidisc(p); }},
        {"MP3.jpg", "MP3", QColor(30, 110, 60), [&](QPainter& p) { mp3File(p); }},
    };
    for (const Icon& icon : icons) {
        QImage image = canvas(kIcon, kIcon, QColor(250, 248, 236));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        icon.draw(p);
        const QRect band(0, kIcon - kBand, kIcon, kBand);
        // Filled after the pictogram, so anything reaching below y 36 is covered and the name
        // stays readable.
        p.fillRect(band, icon.band);
        // The pictogram routines leave their own pen and brush behind, so the pen has to be set
        // anew for the text.
        p.setPen(Qt::white);
        const QString name = QString::fromLatin1(icon.name);
        // Names of more than three characters (SACD, DVD-A, REEL) get the smaller size so that
        // they fit in 49 pixels.
        p.setFont(font(kSans, name.size() > 3 ? 9 : 11));
        p.drawText(band, Qt::AlignCenter, name);
        // The painter is ended before the image is written, so no painting is still active on it
        // when save reads the pixels.
        p.end();
        save(image, outDir / icon.file);
    }
}

// ---- the splash background and the record window's three pictures ----

void staff(QPainter& p, QRectF area, QColor ink, int notes)
{
    const double gap = area.height() / 6;
    p.setPen(QPen(ink, 1.0));
    for (int i = 1; i <= 5; ++i)
        p.drawLine(QPointF(area.left(), area.top() + gap * i), QPointF(area.right(), area.top() + gap * i));
    p.setBrush(ink);
    const int steps[] = {3, 5, 4, 6, 2, 4, 7, 5, 3, 6, 4, 5};
    for (int i = 0; i < notes; ++i) {
        // Dividing by notes + 1 keeps the notes off both ends: 5 notes over a width of 80 stand
        // 13.3 apart, the first 13.3 from the left.
        const double x = area.left() + area.width() * (i + 1) / (notes + 1);
        // Steps count half gaps, larger being lower. Step 3 gives 3 / 2 + 0.5 = 2 gaps, on the
        // second line; step 2 gives 1.5, in a space. So odd steps fall on lines and even ones
        // between. The pattern repeats after 12 notes.
        const double y = area.top() + gap * (steps[i % 12] / 2.0 + 0.5);
        p.save();
        p.translate(x, y);
        p.rotate(-20);
        p.drawEllipse(QPointF(0, 0), gap * 0.62, gap * 0.45);
        // Undoes the shift and tilt used for the head, so the stem is drawn upright in the
        // caller's coordinates.
        p.restore();
        p.drawLine(QPointF(x + gap * 0.55, y), QPointF(x + gap * 0.55, y - gap * 3.2));
    }
}

// Each picture is built in its own block, so its image and painter are gone before the next one
// starts. The sizes are fixed here and the coordinates inside each block are written to match
// them; changing one means changing both.
void makeWindowPictures(const fs::path& outDir)
{
    {
        // The splash window writes its own title over this, so it stays pale.
        QImage image = canvas(379, 182, QColor(255, 255, 128));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 182);
        g.setColorAt(0, QColor(255, 255, 150));
        g.setColorAt(1, QColor(245, 225, 110));
        p.fillRect(image.rect(), g);
        staff(p, QRectF(10, 110, 359, 60), QColor(190, 150, 60), 11);
        p.setPen(QPen(QColor(200, 160, 70), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 3 pixels on each side: 3 + 373 = 376 of 379, and 3 + 176 = 179 of 182.
        p.drawRect(QRectF(3, 3, 373, 176));
        p.end();
        save(image, outDir / "splash.jpg");
    }
    {
        // Picture1: a keyboard.
        QImage image = canvas(86, 37, QColor(40, 30, 25));
        QPainter p(&image);
        const int keys = 12;
        // The twelve keys share the 82 pixels left by a margin of 2 on either side, about 6.83
        // each.
        const double w = 82.0 / keys;
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(252, 250, 240));
        for (int i = 0; i < keys; ++i)
            p.drawRect(QRectF(2 + i * w, 2, w, 33));
        p.setBrush(Qt::black);
        // Black keys straddle the border between white key i and i + 1, hence one fewer pass than
        // there are keys. Counting key 0 as C, borders 2 and 6 of each seven are E-F and B-C,
        // which have none; that leaves 8 black keys, after white keys 0, 1, 3, 4, 5, 7, 8 and 10.
        for (int i = 0; i < keys - 1; ++i)
            if (i % 7 != 2 && i % 7 != 6)
                p.drawRect(QRectF(2 + (i + 1) * w - w * 0.3, 2, w * 0.6, 20));
        p.end();
        save(image, outDir / "picture1.jpg");
    }
    {
        // Picture2: a stave with notes.
        QImage image = canvas(86, 37, QColor(255, 250, 225));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        staff(p, QRectF(3, 4, 80, 30), QColor(60, 40, 20), 5);
        p.end();
        save(image, outDir / "picture2.jpg");
    }
    {
        // Picture3: organ pipes, tall beside the fields.
        QImage image = canvas(52, 183, QColor(70, 30, 30));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const int heights[] = {110, 135, 160, 135, 110};
        for (int i = 0; i < 5; ++i) {
            // Pipes are 8 wide at a pitch of 9.4, so the last ends at 48.6 of 52. Subtracting the
            // height from 178 stands them on a common base line; the tallest, 160, starts at y 18.
            const double x = 3 + i * 9.4, top = 178 - heights[i];
            // The gradient is built per pipe because its ends are picture coordinates, not
            // relative to the shape; a shared one would shade just a single pipe properly.
            QLinearGradient g(x, 0, x + 8, 0);
            g.setColorAt(0, QColor(150, 150, 160));
            g.setColorAt(0.5, QColor(235, 235, 240));
            g.setColorAt(1, QColor(120, 120, 130));
            p.setPen(QPen(QColor(60, 60, 70), 0.8));
            p.setBrush(g);
            p.drawRoundedRect(QRectF(x, top, 8, heights[i]), 3, 3);
            p.setBrush(QColor(40, 40, 45));
            p.drawEllipse(QPointF(x + 4, 178 - 22), 2.6, 3.2);
        }
        // Painted last to cover the pipes' lowest 2 pixels, and with them the rounded bottom
        // corners.
        p.fillRect(QRectF(0, 176, 52, 7), QColor(110, 60, 30));
        p.end();
        save(image, outDir / "picture3.jpg");
    }
}

// ---- sample covers ----

QString shownText(const CatalogRecord& record, Field f)
{
    return QString::fromStdString(codepage::toUtf8(record.shown(f)));
}

// Draws text into a box at the largest size up to `pixels` at which it fits, so long names
// (and Greek ones, which run wider) are never clipped.
void fitText(QPainter& p, const QRect& box, int flags, const QString& text, const char* family, int pixels,
             bool bold)
{
    // Set once for both measuring and drawing, so that the text is laid out the same way in both.
    flags |= Qt::TextWordWrap;
    // Tries one size after another, downwards from `pixels`, and leaves the painter set to the
    // first that fits. 7 is the floor: text still too large there is drawn at 7. A starting size
    // below 7 would skip the loop and use whatever font the painter had; the smallest start in
    // this program is 400 / 30 = 13.
    for (int px = pixels; px >= 7; --px) {
        p.setFont(font(family, px, bold));
        const QRect need = p.boundingRect(box, flags, text);
        if (need.width() <= box.width() && need.height() <= box.height())
            break;
    }
    p.drawText(box, flags, text);
}

// Paints one side of a cover and writes it to `file`. Measures derive from the width and height,
// so one layout serves the three shapes. Passing the same index for front and back gives both the
// same base colour.
void coverSide(const tools::SourceEntry& entry, int index, QSize size, bool back, const fs::path& file)
{
    const CatalogRecord& r = entry.record;
    static const QColor palette[] = {QColor(30, 100, 60), QColor(170, 80, 50), QColor(120, 80, 20),
                                     QColor(40, 70, 130), QColor(30, 120, 140), QColor(110, 40, 90),
                                     QColor(90, 90, 40), QColor(60, 60, 70)};
    // Colours repeat after eight covers. The index must not be negative, since the remainder would
    // then point before the array.
    const QColor base = palette[index % 8];
    QImage image = canvas(size.width(), size.height(), base);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = size.width(), h = size.height();
    const int margin = w / 14;
    const int inner = w - 2 * margin;

    QLinearGradient g(0, 0, w, h);
    // The back is made much paler because its text is nearly black; the front darkens towards the
    // lower right to carry white text.
    g.setColorAt(0, base.lighter(back ? 170 : 125));
    g.setColorAt(1, base.darker(back ? 105 : 160));
    p.fillRect(image.rect(), g);

    const QString composer = shownText(r, Field::Composer);
    const QString title = shownText(r, Field::Title);
    if (!back) {
        // A large disc in the background: the medium itself, half hidden behind the print.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        // Sized by the shorter side. On a 360 x 480 cover the radius is 162 around (259, 298), so
        // the disc runs off the right edge and is cut there.
        const double rr = std::min(w, h) * 0.45;
        p.drawEllipse(QPointF(w * 0.72, h * 0.62), rr, rr);
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawEllipse(QPointF(w * 0.72, h * 0.62), rr * 0.18, rr * 0.18);

        p.setPen(Qt::white);
        // Composer, title and orchestra each get a box of their own. At 360 x 480 the margin is
        // 25, and they take y 25 to 160, 185 to 345 and 375 to 455, with the short bar at 172
        // between the first two.
        fitText(p, QRect(margin, margin, inner, h / 3 - margin), Qt::AlignLeft | Qt::AlignTop, composer, kSerif,
                h / 11, true);
        p.fillRect(QRect(margin, h / 3 + margin / 2, w / 3, 3), QColor(255, 230, 150));
        fitText(p, QRect(margin, h / 3 + margin, inner, h / 3), Qt::AlignLeft | Qt::AlignTop, title, kSans,
                h / 16, false);
        p.setPen(QColor(255, 255, 255, 220));
        fitText(p, QRect(margin, h - margin - h / 6, inner, h / 6), Qt::AlignLeft | Qt::AlignBottom,
                shownText(r, Field::Orchestra), kSans, h / 24, false);
    } else {
        p.setPen(QColor(30, 30, 30));
        // The back is stacked from the top as heading, rule and body, with the foot measured from
        // the bottom edge. At 360 x 480 the heading fills 25 to 145, the rule is at 153, the body
        // starts at 165 and the foot at 395.
        const int headH = h / 4;
        fitText(p, QRect(margin, margin, inner, headH), Qt::AlignLeft | Qt::AlignTop, composer + "\n" + title,
                kSerif, h / 18, true);
        const int rule = margin + headH + margin / 3;
        p.fillRect(QRect(margin, rule, inner, 2), base.darker(150));
        const int footH = h / 8;
        const int bodyTop = rule + margin / 2;
        // CR LF pairs in the soloists' text are reduced to the plain line feed used for the other
        // breaks here.
        const QString body =
            shownText(r, Field::Orchestra) + "\n\n" + shownText(r, Field::Soloists).replace("\r\n", "\n");
        // The body gets what remains between rule and foot, less half a margin: 480 - 165 - 25 -
        // 60 - 12 = 218, ending at 383, 12 above the foot.
        fitText(p, QRect(margin, bodyTop, inner, h - bodyTop - margin - footH - margin / 2),
                Qt::AlignLeft | Qt::AlignTop, body, kSans, h / 26, false);
        fitText(p, QRect(margin, h - margin - footH, inner, footH), Qt::AlignLeft | Qt::AlignBottom,
                shownText(r, Field::Cover) + "\n" + shownText(r, Field::Identity), kSans, h / 30, true);
    }
    p.end();
    save(image, file);
}

// Rebuilds the covers from scratch. The directory must be reserved for them, as each file in it
// ending in .jpg is deleted, whoever put it there.
void makeCovers(const fs::path& coversDir, const fs::path& catalogue)
{
    // Comes first because iterating over a missing directory throws.
    fs::create_directories(coversDir);
    // Clears covers whose entry has since been removed or renamed. This happens before the
    // catalogue is read, so a failure in reading leaves the directory without covers.
    for (const auto& old : fs::directory_iterator(coversDir))
        if (old.path().extension() == ".jpg")
            fs::remove(old.path());
    int index = 0;
    for (const auto& entry : tools::readCatalogueSource(catalogue)) {
        QSize size;
        switch (entry.cover) {
        // Inside the switch, continue goes on with the next entry of the loop. It also skips the
        // ++index below, so entries without a picture do not use up a palette colour.
        case tools::CoverShape::None: continue;
        case tools::CoverShape::Tall: size = QSize(360, 480); break;
        case tools::CoverShape::Square: size = QSize(400, 400); break;
        case tools::CoverShape::Wide: size = QSize(600, 400); break;
        }
        // The key names both files, the back with a B added. Entries sharing a key would write to
        // the same two files, and the later one would remain.
        const std::string name = codepage::toUtf8(tools::coverKey(entry.record));
        coverSide(entry, index, size, false, coversDir / (name + ".jpg"));
        coverSide(entry, index, size, true, coversDir / (name + "B.jpg"));
        ++index;
    }
}

} // namespace

// Returns 0 on success, 1 when a step throws and 2 for a wrong number of arguments. The steps run
// in sequence and the first exception ends the run, leaving the pictures written so far in place.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: melodrion-make-pictures OUT_DIR COVERS_DIR CATALOGUE_SOURCE\n";
        return 2;
    }
    // Must happen before QGuiApplication is constructed, which is when the platform plugin is
    // chosen. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although no window opens: font lookup and text painting require a QGuiApplication.
    QGuiApplication app(argc, argv);
    try {
        // This and the font check run before any directory is touched, so an unsuitable Qt
        // installation is reported by cause and the old covers are still there.
        if (!QImageWriter::supportedImageFormats().contains("jpeg"))
            throw tools::SourceError("Qt has no JPEG writer here: its image-format plugin (libqjpeg, "
                                     "Debian package libqt6gui6) is missing");
        if (QFontDatabase::families().isEmpty())
            throw tools::SourceError("no fonts found to paint the names with (Debian package fonts-dejavu-core)");
        const fs::path outDir(argv[1]);
        // Needed because QImageWriter does not create missing directories.
        fs::create_directories(outDir);
        makeIcons(outDir);
        makeWindowPictures(outDir);
        makeCovers(argv[2], argv[3]);
        // Written last, so it is renewed just when the steps before it got through without an
        // exception. A stamp from an earlier run is not removed on failure.
        std::ofstream(outDir / "pictures.stamp") << "made\n";
    } catch (const std::exception& e) {
        std::cerr << "melodrion-make-pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
