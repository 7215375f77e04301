#pragma once
// The numeric codes of the flex grid's properties, as the windows pass them.
// docs/grid.md says what each one does.

#include <QColor>

#include <cstdint>

namespace platform::grid {

// A Windows colour: red + green·256 + blue·65536; with the high bit set, the low byte
// names a system colour (0x80000013 = inactive caption text, …).
using WinColor = std::uint32_t;
inline constexpr WinColor kNoColor = 0xFFFFFFFFu;
constexpr WinColor RGB(int red, int green, int blue)
{
    return WinColor(red & 0xFF) | (WinColor(green & 0xFF) << 8) | (WinColor(blue & 0xFF) << 16);
}
inline constexpr WinColor kSystemColor = 0x80000000u;
// System colours by index (the low byte of a system colour).
enum SystemColorIndex {
    kScrollBar = 0, kDesktop = 1, kActiveCaption = 2, kInactiveCaption = 3, kMenu = 4, kWindow = 5,
    kWindowFrame = 6, kMenuText = 7, kWindowText = 8, kCaptionText = 9, kActiveBorder = 10,
    kInactiveBorder = 11, kAppWorkspace = 12, kHighlight = 13, kHighlightText = 14, kButtonFace = 15,
    kButtonShadow = 16, kGrayText = 17, kButtonText = 18, kInactiveCaptionText = 19, kButtonHighlight = 20,
    kInfoText = 23, kInfoBackground = 24,
};
// The colour a Windows colour stands for; system colours come from the palette.
QColor ToQColor(WinColor color);
WinColor FromQColor(const QColor& color);

// Alignment: left, centre, right (the physical sides, also in right-to-left grids)
// by top, centre, bottom; 9 general (texts at the reading start, numbers right).
enum Alignment {
    kAlignLeftTop = 0, kAlignLeftCenter = 1, kAlignLeftBottom = 2,
    kAlignCenterTop = 3, kAlignCenterCenter = 4, kAlignCenterBottom = 5,
    kAlignRightTop = 6, kAlignRightCenter = 7, kAlignRightBottom = 8,
    kAlignGeneral = 9,
};

// Column data types (the numbering of variant types).
enum DataType {
    kTypeEmpty = 0, kTypeInteger = 2, kTypeLong = 3, kTypeSingle = 4, kTypeDouble = 5, kTypeCurrency = 6,
    kTypeDate = 7, kTypeString = 8, kTypeBoolean = 11, kTypeDecimal = 14, kTypeInt64 = 20,
};
bool IsNumericType(int type);

// Subtotal aggregates. 0 removes every total row.
enum Aggregate {
    kAggClear = 0, kAggNone = 1, kAggSum = 2, kAggPercent = 3, kAggCount = 4, kAggAverage = 5,
    kAggMax = 6, kAggMin = 7, kAggStd = 8, kAggVar = 9,
};

// MergeCells.
enum MergeMode { kMergeNever = 0, kMergeFree = 1, kMergeRestrictRows = 2, kMergeRestrictCols = 3,
                 kMergeRestrictAll = 4, kMergeFixedOnly = 5 };
// MergeCompare.
enum MergeCompareMode { kCompareExact = 0, kCompareNoCase = 1, kCompareTrimNoCase = 2 };
// SubtotalPosition.
enum { kSubtotalBelow = 0, kSubtotalAbove = 1 };
// OutlineBar.
enum OutlineBarMode { kOutlineNone = 0, kOutlineComplete = 1, kOutlineSimple = 2, kOutlineSymbols = 3,
                      kOutlineCompleteLeaf = 4 };
// ExplorerBar bits: 1 sort by a click on the header, 2 move columns by dragging the
// header, 4 show the sort direction on the header.
enum ExplorerBarBits { kExplorerSort = 1, kExplorerMove = 2, kExplorerArrow = 4 };
// SelectionMode.
enum { kSelectFree = 0, kSelectByRow = 1, kSelectByCol = 2, kSelectListBox = 3 };
// AllowUserResizing and AllowUserFreezing: 0 none, 1 columns, 2 rows, 3 both.
enum { kAllowNone = 0, kAllowColumns = 1, kAllowRows = 2, kAllowBoth = 3 };
// Editable: 0 no, 1 by keyboard, 2 by keyboard and mouse.
enum { kEditNone = 0, kEditKbd = 1, kEditKbdMouse = 2 };
// Ellipsis: 0 clip, 1 ellipsis at the end, 2 ellipsis at the end and the whole text as
// the cell's tooltip.
enum { kEllipsisNone = 0, kEllipsisEnd = 1, kEllipsisEndTip = 2 };
// FocusRect: 0 none, 1 light (dotted), 2 heavy (two pixels), 3 solid.
enum { kFocusNone = 0, kFocusLight = 1, kFocusHeavy = 2, kFocusSolid = 3 };
// Redraw: 0 off, 1 on, 2 buffered (the same as on: Qt always draws buffered).
enum { kRedrawOff = 0, kRedrawOn = 1, kRedrawBuffered = 2 };
// AutoSizeMode: 0 column widths, 1 row heights.
enum { kAutoSizeColWidth = 0, kAutoSizeRowHeight = 1 };
// SaveGrid formats.
enum { kSaveTabText = 4 };

inline constexpr int kTwipsPerPixel = 15;
// Widths of columns without a width of their own, and the outline's geometry, in
// pixels: shared by the screen and by the widths computed without one.
inline constexpr int kDefaultColPixels = 80;
inline constexpr int kDefaultFixedColPixels = 18;
inline constexpr int kOutlineIndentPixels = 12;
inline constexpr int kOutlineButtonPixels = 9;
inline int TwipsToPixels(int twips) { return twips < 0 ? -1 : (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace platform::grid
