#pragma once
// The shape control of the windows: a plain figure drawn in a box, used as a colour
// key beside a legend (the stock colours of the comparison tree). Round or
// rectangular, filled with a Windows colour, outlined in another.

#include "platform/grid/GridCodes.h"

#include <QWidget>

namespace grids {

class Shape : public QWidget {
public:
    enum Kind { Rectangle = 0, Square = 1, Oval = 2, Circle = 3 };

    explicit Shape(Kind kind = Circle, QWidget* parent = nullptr);

    Kind ShapeKind() const { return kind_; }
    void SetShape(Kind kind);
    // kNoColor leaves the figure transparent (only its border is drawn).
    platform::grid::WinColor FillColor() const { return fill_; }
    void SetFillColor(platform::grid::WinColor color);
    platform::grid::WinColor BorderColor() const { return border_; }
    void SetBorderColor(platform::grid::WinColor color);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    platform::grid::WinColor fill_ = platform::grid::kNoColor;
    platform::grid::WinColor border_ = platform::grid::RGB(0, 0, 0);
};

}  // namespace grids
