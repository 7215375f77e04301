/*
 * Draws the main window's small button pictures in code instead of loading image files. draw
 * paints one key's picture on a transparent square pixmap by scaling a 16-unit design grid to the
 * size asked for. ImageListPicture stacks four such pixmaps, at 16, 24, 32 and 48 pixels, into one
 * QIcon, so Qt can pick the closest size. ImageListPictureKeys is the list of accepted keys; a key
 * outside it yields a null icon before any drawing is done.
 */
#include "shell/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

namespace {

// Shared colours: kInk outlines every shape, kPaper fills sheets, kAccent marks the first bar of
// "Report1".
const QColor kInk(40, 70, 140);
const QColor kPaper(250, 251, 255);
const QColor kAccent(225, 120, 40);

QPixmap draw(const QString& key, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is in 0 to 16 units. For size 24 the factor is 1.5, so the point (16,
    // 16) lands on pixel (24, 24).
    p.scale(size / 16.0, size / 16.0);
    // This pen is not cosmetic, so its 1.0 width scales with the picture: 1.5 pixels at size 24
    // and 3 pixels at size 48.
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A page outline with its top right corner cut from (10, 1.5) to (12.5, 4). It is filled with
    // the given colour and stroked with whatever pen is current.
    auto sheet = [&](QColor fill) {
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(10, 1.5);
        page.lineTo(12.5, 4);
        page.lineTo(12.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setBrush(fill);
        p.drawPath(page);
    };
    // A seven-point arrow with its tip at x 2 (left) or x 14 (right), a head spanning y 2.5 to
    // 13.5, and a shaft from y 5.5 to 10.5.
    auto arrow = [&](bool left) {
        QPolygonF shape;
        if (left)
            shape << QPointF(2, 8) << QPointF(8, 2.5) << QPointF(8, 5.5) << QPointF(14, 5.5) << QPointF(14, 10.5)
                  << QPointF(8, 10.5) << QPointF(8, 13.5);
        else
            shape << QPointF(14, 8) << QPointF(8, 2.5) << QPointF(8, 5.5) << QPointF(2, 5.5) << QPointF(2, 10.5)
                  << QPointF(8, 10.5) << QPointF(8, 13.5);
        p.setBrush(QColor(70, 130, 210));
        p.drawPolygon(shape);
    };
    // Keys are compared case-sensitively, so "left" and "lt" are separate pictures. A key matching
    // no branch, such as "Blank", returns the transparent pixmap unchanged.
    if (key == QLatin1String("Report")) {
        sheet(kPaper);
        for (double y : {5.0, 7.5, 10.0, 12.5})
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    } else if (key == QLatin1String("Report1")) {
        sheet(kPaper);
        p.setBrush(kAccent);
        p.drawRect(QRectF(5, 9, 1.8, 4));
        p.setBrush(QColor(70, 130, 210));
        p.drawRect(QRectF(7.6, 6, 1.8, 7));
        p.setBrush(QColor(90, 170, 90));
        p.drawRect(QRectF(10.2, 8, 1.5, 5));
    } else if (key == QLatin1String("Blank")) {
        // Nothing: a button without a picture keeps its place.
    } else if (key == QLatin1String("Exit")) {
        p.setBrush(QColor(170, 110, 60));
        p.drawRect(QRectF(7.5, 1.5, 6, 13));
        p.setBrush(QColor(200, 40, 40));
        // The pen is dropped only after the door rectangle, so the door keeps its ink outline and
        // the red arrow has none.
        p.setPen(Qt::NoPen);
        QPolygonF out;
        out << QPointF(1, 8) << QPointF(5, 4.5) << QPointF(5, 6.5) << QPointF(9.5, 6.5) << QPointF(9.5, 9.5)
            << QPointF(5, 9.5) << QPointF(5, 11.5);
        p.drawPolygon(out);
    } else if (key == QLatin1String("Excel")) {
        sheet(QColor(235, 247, 235));
        // This pen replaces the ink pen for the two strokes of the cross only, since nothing else
        // is drawn after them.
        p.setPen(QPen(QColor(30, 120, 60), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 6), QPointF(10.5, 12.5));
        p.drawLine(QPointF(10.5, 6), QPointF(5.5, 12.5));
    } else if (key == QLatin1String("right")) {
        arrow(false);
    } else if (key == QLatin1String("left")) {
        arrow(true);
    } else if (key == QLatin1String("lt")) {
        arrow(true);
        // "lt" is the left arrow plus a bar at x 1.2, just past the arrow's tip.
        p.setPen(QPen(kInk, 1.4));
        p.drawLine(QPointF(1.2, 2.5), QPointF(1.2, 13.5));
    } else if (key == QLatin1String("Label")) {
        QPainterPath tag;
        tag.moveTo(2, 4);
        tag.lineTo(10, 4);
        tag.lineTo(14, 8);
        tag.lineTo(10, 12);
        tag.lineTo(2, 12);
        tag.closeSubpath();
        p.setBrush(QColor(255, 236, 170));
        p.drawPath(tag);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(10, 8), 0.9, 0.9);
    } else if (key == QLatin1String("Mouse")) {
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(4.5, 2, 7, 12), 3.5, 3.5);
        p.drawLine(QPointF(8, 2), QPointF(8, 7));
        p.drawLine(QPointF(4.5, 7), QPointF(11.5, 7));
    } else if (key == QLatin1String("PicTreeBack")) {
        p.setPen(QPen(kInk, 1.0));
        p.drawLine(QPointF(4, 3), QPointF(4, 13));
        p.drawLine(QPointF(4, 6), QPointF(8, 6));
        p.drawLine(QPointF(4, 11), QPointF(8, 11));
        p.setBrush(QColor(70, 130, 210));
        // Each point is the centre of a 4 by 3 box; for example (10, 6) gives a box from (8, 4.5)
        // to (12, 7.5).
        for (QPointF at : {QPointF(4, 3), QPointF(10, 6), QPointF(10, 11)})
            p.drawRect(QRectF(at.x() - 2, at.y() - 1.5, 4, 3));
    }
    return pixmap;
}

}  // namespace

QStringList ImageListPictureKeys()
{
    return {QStringLiteral("PicTreeBack"), QStringLiteral("Report1"), QStringLiteral("Blank"), QStringLiteral("Exit"),
            QStringLiteral("Excel"),       QStringLiteral("right"),   QStringLiteral("Report"), QStringLiteral("left"),
            QStringLiteral("Label"),       QStringLiteral("Mouse"),   QStringLiteral("lt")};
}

QIcon ImageListPicture(const QString& key)
{
    // The key list is built again on each call, and the test is case-sensitive.
    if (!ImageListPictureKeys().contains(key))
        return QIcon();
    QIcon icon;
    // Each call draws the picture four times; the icon does not keep a cache between calls.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(draw(key, size));
    return icon;
}

}  // namespace shell
