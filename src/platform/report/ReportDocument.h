#pragma once
// The laid-out pages of a report: what the preview shows, the printer prints, the
// exports write and a ".rdf" file keeps. Everything is in twips (1/1440 inch) on
// the page, measured from the page's top-left corner; texts are already broken into
// lines by the layout, so every device draws the same lines.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace platform::report {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPoint = 20;

// One thing drawn on a page.
struct PageItem {
    enum class Kind : quint8 { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QRect rect;          // twips; a line runs from topLeft to bottomRight
    QString text;        // one line of text (Text)
    QString family;      // font family
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    QColor fore = Qt::black;
    QColor back;         // invalid: no ground
    int align = 0;       // Qt::Alignment flags, physical (left is left)
    bool rightToLeft = true;
    bool border = false; // a frame around rect (Text, Box, Image)
    int lineWidth = 15;  // twips, for lines and frames
    QImage image;        // Image
    QString control;     // the control that made it, for exports that group by column

    bool operator==(const PageItem& other) const;
};

struct Page {
    QSize size;  // twips
    std::vector<PageItem> items;
    bool operator==(const Page&) const = default;
};

// A contents entry: its path ("a\b") and the page (0-based) where it first appears.
struct ContentsEntry {
    QString path;
    int page = 0;
    bool operator==(const ContentsEntry&) const = default;
};

struct Document {
    std::vector<Page> pages;
    std::vector<ContentsEntry> contents;
    bool operator==(const Document&) const = default;
};

// The font an item is drawn and measured with: the point size at 1440 dpi as pixels
// and no hinting, so that the same text has the same width on every device.
QFont TwipFont(const QString& family, double pointSize, bool bold, bool italic);

// Draws a page onto a painter whose coordinates are twips (the caller scales).
void PaintPage(QPainter& painter, const Page& page);

// Draws a page into an image of the given resolution (dots per inch), white ground.
QImage RenderPage(const Page& page, double dpi);

}  // namespace platform::report
