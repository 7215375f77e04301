/*
 * Draws the command pictures in code with QPainter on a 16-unit grid and turns each one into a
 * multi-size QIcon. Each picture is a drawing function that fills paths in a shared palette.
 * Pictures that point are drawn facing one way and mirrored for the other. CommandIcon finds a
 * picture by name, ignoring case, and renders it at 16, 24, 32 and 48 pixels on a transparent
 * ground; CommandIconNames lists the names in table order.
 */
#include "printing/CommandIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QtMath>

namespace printing {

namespace {

// Every picture is drawn on a 16 × 16 grid and scaled; outlines are one unit wide and
// sit on half units, so that at 16 pixels they fall on whole pixels.
constexpr qreal kGrid = 16.0;
// At 16 pixels one unit is one pixel, so a 1-wide pen centred on x.5 covers exactly one pixel
// column: an edge at 2.5 spans 2 to 3.
constexpr qreal kOutline = 1.0;

// One palette for the whole set: a fill and a darker outline for each colour.
struct Tone {
    QColor fill;
    QColor line;
};
// kPaper and kSteel share kInk's outline, so white and grey shapes get the same dark edge.
const Tone kBlue{QColor(0x4A, 0x86, 0xD8), QColor(0x1F, 0x4E, 0x8C)};
const Tone kGreen{QColor(0x3C, 0xB0, 0x58), QColor(0x1E, 0x6E, 0x31)};
const Tone kRed{QColor(0xE2, 0x4B, 0x3F), QColor(0x9E, 0x1F, 0x1A)};
const Tone kAmber{QColor(0xF4, 0xB8, 0x3E), QColor(0x9C, 0x6A, 0x10)};
const Tone kOrange{QColor(0xEE, 0x8A, 0x2E), QColor(0x9C, 0x4E, 0x0E)};
const Tone kPaper{QColor(0xFF, 0xFF, 0xFF), QColor(0x3A, 0x45, 0x55)};
const Tone kSteel{QColor(0xA3, 0xAE, 0xBC), QColor(0x3A, 0x45, 0x55)};
const QColor kShade(0xDD, 0xE4, 0xEC);
const QColor kInk(0x3A, 0x45, 0x55);

// The brush and pen stay set afterwards, so later plain draw calls inherit them unless they set
// their own.
void fillShape(QPainter& painter, const QPainterPath& shape, const Tone& tone)
{
    painter.setBrush(tone.fill);
    painter.setPen(QPen(tone.line, kOutline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shape);
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closing joins the last point to the first with a round join instead of leaving an open end.
    path.closeSubpath();
    return path;
}

// The outline of a line drawn `width` wide, to be filled and outlined like any shape.
QPainterPath thickLine(const QPainterPath& line, qreal width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke comes back as a filled outline, so fillShape gives thick lines their own border
    // like any other shape.
    return stroker.createStroke(line);
}

// An arrow head at `end`, pointing along `direction` (a unit vector).
QPainterPath arrowHead(QPointF end, QPointF direction, qreal length, qreal halfWidth)
{
    // The normal is the direction turned a quarter, so the base runs across the shaft. For
    // example, direction (-1, 0) gives normal (0, -1): the base runs from (x, y−halfWidth) to (x,
    // y+halfWidth) and the tip lies length units to the left.
    const QPointF normal(-direction.y(), direction.x());
    return polygon({end + direction * length, end + normal * halfWidth, end - normal * halfWidth});
}

// Draws the picture as if left to right, mirrored: for the pictures that point.
void mirrored(QPainter& painter, void (*draw)(QPainter&))
{
    painter.save();
    painter.translate(kGrid, 0);
    // Translating and then scaling maps x to 16 − x, so a point at 3.5 lands at 12.5. save and
    // restore keep the flip from reaching later drawing.
    painter.scale(-1, 1);
    draw(painter);
    painter.restore();
}

// ----- navigation ----------------------------------------------------------------

void drawStepLeft(QPainter& painter)
{
    // The tip at x 3.5 makes the triangle point left.
    fillShape(painter, polygon({{3.5, 8}, {11.5, 2.5}, {11.5, 13.5}}), kBlue);
}

void drawSkipLeft(QPainter& painter)
{
    QPainterPath bar;
    bar.addRect(QRectF(2.5, 2.5, 2, 11));
    fillShape(painter, bar, kBlue);
    // The triangle starts at 6, leaving a gap after the bar, which ends at 4.5.
    fillShape(painter, polygon({{6, 8}, {13.5, 2.5}, {13.5, 13.5}}), kBlue);
}

void drawStepRight(QPainter& painter)
{
    mirrored(painter, drawStepLeft);
}

void drawSkipRight(QPainter& painter)
{
    mirrored(painter, drawSkipLeft);
}

// ----- records -------------------------------------------------------------------

void drawNew(QPainter& painter)
{
    fillShape(painter, polygon({{2.5, 1.5}, {8.5, 1.5}, {11.5, 4.5}, {11.5, 13.5}, {2.5, 13.5}}), kPaper);
    painter.setBrush(kShade);
    // This reuses the pen left by the sheet's fillShape, so the folded corner gets the same
    // outline.
    painter.drawPath(polygon({{8.5, 1.5}, {8.5, 4.5}, {11.5, 4.5}}));
    // The plus, at the sheet's lower corner.
    fillShape(painter,
              polygon({{10, 7.5}, {12, 7.5}, {12, 10}, {14.5, 10}, {14.5, 12}, {12, 12}, {12, 14.5}, {10, 14.5},
                       {10, 12}, {7.5, 12}, {7.5, 10}, {10, 10}}),
              kGreen);
}

void drawEdit(QPainter& painter)
{
    painter.save();
    painter.translate(8, 8);
    // The pencil is drawn along the x axis about the centre and then turned, which puts the point
    // at about (2.7, 13.3), the lower left.
    painter.rotate(-45);
    // Along the x axis: the point at −7.5, the body to 4, the band and the eraser.
    fillShape(painter, polygon({{-7.5, 0}, {-4, -2.2}, {-4, 2.2}}), Tone{QColor(0xF6, 0xDC, 0xB4), kInk});
    painter.setBrush(kInk);
    painter.setPen(Qt::NoPen);
    // The lead repeats the point's first 1.5 units in ink, with no outline.
    painter.drawPath(polygon({{-7.5, 0}, {-6, -0.95}, {-6, 0.95}}));
    QPainterPath body;
    body.addRect(QRectF(-4, -2.2, 8, 4.4));
    fillShape(painter, body, kAmber);
    QPainterPath band;
    band.addRect(QRectF(4, -2.2, 1.5, 4.4));
    fillShape(painter, band, kSteel);
    QPainterPath eraser;
    eraser.addRoundedRect(QRectF(5.5, -2.2, 2, 4.4), 0.8, 0.8);
    fillShape(painter, eraser, Tone{QColor(0xEE, 0x8E, 0x9A), QColor(0x8E, 0x3A, 0x46)});
    painter.restore();
}

void drawDelete(QPainter& painter)
{
    QPainterPath cross;
    cross.moveTo(3.5, 3.5);
    cross.lineTo(12.5, 12.5);
    cross.moveTo(12.5, 3.5);
    cross.lineTo(3.5, 12.5);
    // simplified merges the two crossing strokes into one outline, so no edge is drawn where they
    // overlap.
    fillShape(painter, thickLine(cross, 3.2, Qt::RoundCap).simplified(), kRed);
}

void drawFind(QPainter& painter)
{
    QPainterPath handle;
    handle.moveTo(9.8, 9.8);
    handle.lineTo(13.8, 13.8);
    // The handle is drawn first so the ring covers its inner end.
    fillShape(painter, thickLine(handle, 2.6, Qt::RoundCap), kSteel);
    QPainterPath ring;
    ring.addEllipse(QPointF(6.5, 6.5), 5, 5);
    // Two ellipses in one path fill by the odd-even rule, leaving a hole. The glass radius of 2.7
    // is the hole's 3.2 less half the outline, so the ring's inner edge stays visible.
    ring.addEllipse(QPointF(6.5, 6.5), 3.2, 3.2);
    fillShape(painter, ring, kBlue);
    painter.setBrush(QColor(0xE4, 0xF0, 0xFC));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(6.5, 6.5), 2.7, 2.7);
    // A gleam on the glass.
    painter.setPen(QPen(Qt::white, 0.9, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: the arc starts at 100° and sweeps 70°
    // anticlockwise over the upper left of the glass.
    painter.drawArc(QRectF(4.6, 4.6, 3.8, 3.8), 100 * 16, 70 * 16);
}

void drawFilter(QPainter& painter)
{
    fillShape(painter, polygon({{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 13}, {6.5, 14.5}, {6.5, 8.5}}), kBlue);
    painter.setPen(QPen(QColor(0xB8, 0xD4, 0xF4), 1.0, Qt::SolidLine, Qt::RoundCap));
    // This adds a lighter line along the funnel's top rim.
    painter.drawLine(QPointF(4, 4), QPointF(12, 4));
}

// Two arrows chasing each other round a circle.
void drawRefresh(QPainter& painter)
{
    const QPointF centre(8, 8);
    const qreal radius = 5;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath shape;
    // Two arcs half a turn apart, each 125° long, leave two 55° gaps where the heads sit.
    for (const qreal start : {40.0, 220.0}) {
        const qreal sweep = 125;
        QPainterPath arc;
        arc.arcMoveTo(circle, start);
        arc.arcTo(circle, start, sweep);
        const qreal end = qDegreesToRadians(start + sweep);
        // The y axis points down, so the sine is subtracted. For example, start 40 ends at 165°,
        // about (3.17, 6.71).
        const QPointF endPoint(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
        // This is the end point's rate of change with angle, pointing the way the arc sweeps: at
        // 165° it is about (-0.26, 0.97), down and to the left.
        const QPointF along(-qSin(end), -qCos(end));  // the way the arc turns
        shape = shape.united(thickLine(arc, 2.2));
        // The head starts 0.2 back inside the line's flat end, so the united shapes overlap
        // without a seam.
        shape = shape.united(arrowHead(endPoint - along * 0.2, along, 3.2, 3.0));
    }
    fillShape(painter, shape.simplified(), kGreen);
}

// ----- output and window ---------------------------------------------------------

void drawPrint(QPainter& painter)
{
    QPainterPath sheet;
    // The parts are drawn back to front: sheet, body, lamp, then the output sheet over the body.
    sheet.addRect(QRectF(4.5, 1.5, 7, 5));
    fillShape(painter, sheet, kPaper);
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
    fillShape(painter, body, kSteel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen.fill);
    painter.drawEllipse(QPointF(12.2, 7.6), 0.9, 0.9);
    QPainterPath output;
    output.addRect(QRectF(4.5, 9.5, 7, 5));
    fillShape(painter, output, kPaper);
    painter.setPen(QPen(kSteel.fill, 1.0));
    painter.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
    painter.drawLine(QPointF(6, 13), QPointF(9, 13));
}

// A door, and an arrow leaving through it to the left (out, in a right-to-left
// window).
void drawClose(QPainter& painter)
{
    QPainterPath frame;
    frame.addRect(QRectF(7.5, 1.5, 7, 13));
    // The frame uses the light shade fill with the ink outline, so the door in front of it stands
    // out.
    fillShape(painter, frame, Tone{kShade, kInk});
    fillShape(painter, polygon({{7.5, 1.5}, {12, 3}, {12, 15.5}, {7.5, 14.5}}), Tone{QColor(0xC0, 0x80, 0x44), QColor(0x6E, 0x42, 0x18)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAmber.fill);
    painter.drawEllipse(QPointF(10.8, 9), 0.7, 0.7);
    QPainterPath shaft;
    shaft.moveTo(10.5, 8);
    shaft.lineTo(4.5, 8);
    // The head's base at 4.8 overlaps the shaft's end at 4.5, and its tip reaches 1.2.
    QPainterPath arrow = thickLine(shaft, 2.4).united(arrowHead(QPointF(4.8, 8), QPointF(-1, 0), 3.6, 3.4));
    fillShape(painter, arrow.simplified(), kRed);
}

void drawSave(QPainter& painter)
{
    fillShape(painter, polygon({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}), kBlue);
    QPainterPath shutter;
    shutter.addRect(QRectF(4.5, 1.5, 7, 4.5));
    // The shutter pairs the light shade with the disk's dark blue outline.
    fillShape(painter, shutter, Tone{kShade, kBlue.line});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue.line);
    painter.drawRect(QRectF(8.8, 2.5, 1.5, 2.5));
    QPainterPath label;
    label.addRect(QRectF(3.5, 8.5, 9, 6));
    fillShape(painter, label, Tone{Qt::white, kBlue.line});
    painter.setPen(QPen(kShade, 1.0));
    painter.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    painter.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

// Undo as a left-to-right window draws it: the arrow bends back to the left.
void drawUndoLeft(QPainter& painter)
{
    QPainterPath curve;
    curve.moveTo(13, 14);
    // The curve ends level at y 5.5 heading left, so a head at (6.8, 5.5) pointing along (−1, 0)
    // continues it with a 0.3 overlap.
    curve.cubicTo(QPointF(14.5, 8.5), QPointF(11, 5.5), QPointF(6.5, 5.5));
    QPainterPath shape = thickLine(curve, 2.4).united(arrowHead(QPointF(6.8, 5.5), QPointF(-1, 0), 5, 4));
    fillShape(painter, shape.simplified(), kOrange);
}

void drawUndo(QPainter& painter)
{
    // Undo for a right-to-left window is the left-facing drawing flipped, so the arrow bends back
    // to the right.
    mirrored(painter, drawUndoLeft);
}

struct Picture {
    const char* name;
    void (*draw)(QPainter&);
};

// Several command names share one entry through CommandResource; for example, Save and BatchSave
// both use mSave.
const Picture kPictures[] = {
    {"BACKOVER", drawStepLeft}, {"SkipTop1", drawSkipLeft}, {"NextOver", drawStepRight},
    {"SkipTop2", drawSkipRight}, {"mNew", drawNew},          {"mEdit", drawEdit},
    {"XDel3", drawDelete},       {"mFind", drawFind},        {"mFilter", drawFilter},
    {"mDataeX", drawRefresh},    {"mPrint", drawPrint},      {"mClose", drawClose},
    {"mSave", drawSave},         {"F1", drawUndo},
};

QPixmap render(void (*draw)(QPainter&), int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image is filled first because a new QImage's pixels are not initialised and the pictures
    // rely on a transparent ground.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One scale lets the 16-unit drawings fill any size: at 24 pixels each unit is 1.5 pixels.
    painter.scale(size / kGrid, size / kGrid);
    draw(painter);
    // Painting is ended before the image is converted to a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon CommandIcon(const QString& resourceName)
{
    for (const Picture& picture : kPictures) {
        // Names compare ignoring case; an unknown name falls through to a null QIcon, which
        // SetCommandProperties treats as an error.
        if (resourceName.compare(QLatin1String(picture.name), Qt::CaseInsensitive) != 0)
            continue;
        QIcon icon;
        // Several sizes let QIcon pick the nearest one instead of scaling a single bitmap.
        for (const int size : {16, 24, 32, 48})
            icon.addPixmap(render(picture.draw, size));
        return icon;
    }
    return QIcon();
}

QStringList CommandIconNames()
{
    QStringList names;
    // The names come back in table order, one per picture.
    for (const Picture& picture : kPictures)
        names << QString::fromLatin1(picture.name);
    return names;
}

}  // namespace printing
