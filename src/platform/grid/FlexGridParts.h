#pragma once
// What the flex grid's own files share: sizes in pixels and two small helpers of the
// cell painter. Not for use outside src/platform/grid.

#include "platform/grid/GridCodes.h"

#include <QColor>

namespace platform::grid {
namespace {

constexpr int kIndentPixels = kOutlineIndentPixels;
constexpr int kButtonPixels = kOutlineButtonPixels;

inline Qt::Alignment alignmentFlags(int code, bool number, bool rightToLeft, bool fixed)
{
    if (code < 0 || code > kAlignRightBottom) {
        if (fixed)
            return Qt::AlignCenter;
        const bool right = number || rightToLeft;
        return Qt::AlignAbsolute | (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    Qt::Alignment h = code / 3 == 0 ? Qt::AlignLeft : (code / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    Qt::Alignment v = code % 3 == 0 ? Qt::AlignTop : (code % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    return Qt::AlignAbsolute | h | v;
}

inline QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

}  // namespace
}  // namespace platform::grid
