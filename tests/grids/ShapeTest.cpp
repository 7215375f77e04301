// The shape control: a round key of a legend is filled in its colour and leaves the
// corners of its box alone.
#include "grids/Shape.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using platform::grid::RGB;

QImage render(grids::Shape& shape)
{
    shape.resize(20, 14);
    QImage image(shape.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    shape.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(Shape, ARoundShapeIsFilledInsideAndEmptyInItsCorners)
{
    const struct {
        grids::Shape::Kind kind;
        bool corners;  // whether the box's corners are painted
    } cases[] = {{grids::Shape::Circle, false}, {grids::Shape::Oval, false}, {grids::Shape::Rectangle, true}};
    for (const auto& c : cases) {
        grids::Shape ShpRed(c.kind);
        ShpRed.SetFillColor(RGB(255, 0, 0));
        ShpRed.SetBorderColor(RGB(255, 0, 0));
        const QImage image = render(ShpRed);
        EXPECT_EQ(image.pixelColor(10, 7), QColor(255, 0, 0)) << c.kind;
        EXPECT_EQ(image.pixelColor(0, 0).alpha() > 0, c.corners) << c.kind;
    }
    grids::Shape ShpBlue;
    ShpBlue.SetFillColor(platform::grid::kNoColor);
    EXPECT_EQ(render(ShpBlue).pixelColor(10, 7).alpha(), 0) << "no fill: only the border";
    ShpBlue.SetFillColor(RGB(0, 0, 255));
    EXPECT_EQ(render(ShpBlue).pixelColor(10, 7), QColor(0, 0, 255));
    // A circle in a wide box stays round: the sides of the box stay empty.
    EXPECT_EQ(render(ShpBlue).pixelColor(1, 7).alpha(), 0);
}

}  // namespace
