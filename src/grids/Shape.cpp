/*
 * Paints one figure (rectangle, square, oval or circle) with a fill and a border colour. Each
 * setter stores its value and calls update(), so the next paintEvent redraws with the new kind or
 * colours.
 */
#include "grids/Shape.h"

#include <QPainter>

namespace grids {

using platform::grid::kNoColor;
using platform::grid::ToQColor;

Shape::Shape(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Shape::SetShape(Kind kind)
{
    kind_ = kind;
    update();
}

void Shape::SetFillColor(platform::grid::WinColor color)
{
    fill_ = color;
    update();
}

void Shape::SetBorderColor(platform::grid::WinColor color)
{
    border_ = color;
    update();
}

void Shape::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel antialiased border on whole pixels inside the widget
    // rather than cutting it at the edges.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (kind_ == Square || kind_ == Circle) {
        // The figure keeps its proportions, centred in the box.
        const qreal side = std::min(box.width(), box.height());
        // For a box 39 wide and 19 high at (0.5, 0.5), side is 19 and the square starts at x 10.5.
        box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    }
    // kNoColor as either colour drops the pen or the brush, so a figure can be outline only or
    // fill only.
    painter.setPen(border_ == kNoColor ? QPen(Qt::NoPen) : QPen(ToQColor(border_)));
    painter.setBrush(fill_ == kNoColor ? QBrush(Qt::NoBrush) : QBrush(ToQColor(fill_)));
    if (kind_ == Oval || kind_ == Circle)
        painter.drawEllipse(box);
    else
        painter.drawRect(box);
}

}  // namespace grids
