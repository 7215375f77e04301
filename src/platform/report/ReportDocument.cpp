/*
 * Turns laid-out pages into pixels or any other painter's output. RenderPage makes a white image
 * at the chosen resolution, scales its painter from twips to dots and hands it to PaintPage.
 * PaintPage draws the items in list order, so later items cover earlier ones, and restores the
 * painter's state afterwards. Text is drawn with TwipFont.
 */
#include "platform/report/ReportDocument.h"

#include <QPainter>
#include <QPen>

namespace platform::report {

bool PageItem::operator==(const PageItem& o) const
{
    // Images are compared after conversion to ARGB32, so equal pixels held in different formats
    // still compare equal.
    return kind == o.kind && rect == o.rect && text == o.text && family == o.family && pointSize == o.pointSize &&
           bold == o.bold && italic == o.italic && fore == o.fore && back == o.back && align == o.align &&
           rightToLeft == o.rightToLeft && border == o.border && lineWidth == o.lineWidth &&
           image.convertToFormat(QImage::Format_ARGB32) == o.image.convertToFormat(QImage::Format_ARGB32) &&
           control == o.control;
}

QFont TwipFont(const QString& family, double pointSize, bool bold, bool italic)
{
    QFont font(family);
    // With a painter in twips, one pixel is one twip: 8 pt becomes 160 px. qMax keeps very small
    // sizes at 1 px or more.
    font.setPixelSize(qMax(1, qRound(pointSize * kTwipsPerPoint)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

void PaintPage(QPainter& painter, const Page& page)
{
    painter.save();
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Line: {
            QPen pen(item.fore);
            pen.setWidthF(item.lineWidth);
            painter.setPen(pen);
            // A QRect's bottomRight lies one short of left + width, so adding (1, 1) makes the
            // line reach the rect's full extent.
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight() + QPoint(1, 1));
            break;
        }
        case PageItem::Kind::Box:
        case PageItem::Kind::Text:
        case PageItem::Kind::Image: {
            const QRectF rect(item.rect);
            if (item.back.isValid())
                painter.fillRect(rect, item.back);
            if (item.kind == PageItem::Kind::Image && !item.image.isNull())
                painter.drawImage(rect, item.image);
            if (item.kind == PageItem::Kind::Text && !item.text.isEmpty()) {
                painter.setFont(TwipFont(item.family, item.pointSize, item.bold, item.italic));
                painter.setPen(item.fore);
                // Together with Qt::AlignAbsolute below, this keeps the left and right of the
                // alignment physical while the text still runs right to left.
                painter.setLayoutDirection(item.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                // A small inset, so that a frame never touches the text.
                painter.drawText(rect.adjusted(30, 0, -30, 0), item.align | Qt::AlignAbsolute | Qt::TextSingleLine,
                                 item.text);
            }
            // The frame is drawn last, so it lies over the ground, the image and the text.
            if (item.border) {
                QPen pen(Qt::black);
                pen.setWidthF(item.lineWidth);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        }
        }
    }
    painter.restore();
}

QImage RenderPage(const Page& page, double dpi)
{
    // At 96 dpi the scale is 96 / 1440 ≈ 0.0667, so an A4 width of 11906 twips gives 794 pixels.
    const double scale = dpi / kTwipsPerInch;
    QImage image(qMax(1, qRound(page.size.width() * scale)), qMax(1, qRound(page.size.height() * scale)),
                 QImage::Format_RGB32);
    // 96 dpi gives 3780 dots per metre, so the image keeps its resolution when saved.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage's pixels are uninitialised, so the ground must be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    PaintPage(painter, page);
    return image;
}

}  // namespace platform::report
