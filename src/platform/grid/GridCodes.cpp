/*
 * Converts between packed Windows colour numbers and QColor, taking system colours from the
 * application palette, and tells which column data types are numeric.
 */
#include "platform/grid/GridCodes.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform::grid {

QColor ToQColor(WinColor color)
{
    // kNoColor has the high bit set, so it must be checked before the system-colour branch would
    // read it as index 0xFF.
    if (color == kNoColor)
        return QColor();
    if (color & kSystemColor) {
        const QPalette palette = QGuiApplication::palette();
        // Only the low byte picks the system colour; indexes without a case, such as 21 or 22,
        // fall back to the base colour.
        switch (color & 0xFF) {
        case kScrollBar: return palette.color(QPalette::Button);
        case kDesktop: return palette.color(QPalette::Dark);
        case kActiveCaption: return palette.color(QPalette::Active, QPalette::Highlight);
        case kInactiveCaption: return palette.color(QPalette::Inactive, QPalette::Highlight);
        case kMenu: return palette.color(QPalette::Window);
        case kWindow: return palette.color(QPalette::Base);
        case kWindowFrame: return palette.color(QPalette::Shadow);
        case kMenuText: return palette.color(QPalette::WindowText);
        case kWindowText: return palette.color(QPalette::Text);
        case kCaptionText: return palette.color(QPalette::Active, QPalette::HighlightedText);
        case kActiveBorder: return palette.color(QPalette::Mid);
        case kInactiveBorder: return palette.color(QPalette::Midlight);
        case kAppWorkspace: return palette.color(QPalette::Dark);
        case kHighlight: return palette.color(QPalette::Highlight);
        case kHighlightText: return palette.color(QPalette::HighlightedText);
        case kButtonFace: return palette.color(QPalette::Button);
        case kButtonShadow: return palette.color(QPalette::Dark);
        case kGrayText: return palette.color(QPalette::Disabled, QPalette::Text);
        case kButtonText: return palette.color(QPalette::ButtonText);
        // The inactive caption's text: a light colour on the inactive caption. Used as
        // the alternate row colour of the report grids, so it must stay light.
        case kInactiveCaptionText: return QColor(0xDB, 0xE6, 0xF4);
        case kButtonHighlight: return palette.color(QPalette::Light);
        case kInfoText: return palette.color(QPalette::ToolTipText);
        case kInfoBackground: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::Base);
        }
    }
    // A plain colour keeps red in the low byte, then green, then blue; the top byte is ignored,
    // e.g. 0x0000FF is pure red.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

WinColor FromQColor(const QColor& color)
{
    if (!color.isValid())
        return kNoColor;
    // Alpha is dropped, and a palette colour comes back as its plain RGB value, never as a system
    // colour.
    return RGB(color.red(), color.green(), color.blue());
}

bool IsNumericType(int type)
{
    switch (type) {
    // Dates, strings and booleans are not numeric here.
    case kTypeInteger: case kTypeLong: case kTypeSingle: case kTypeDouble: case kTypeCurrency:
    case kTypeDecimal: case kTypeInt64:
        return true;
    default:
        return false;
    }
}

}  // namespace platform::grid
