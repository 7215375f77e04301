#pragma once
// A report's laid-out pages written to files: PDF (vector, fonts embedded), a
// workbook (.xlsx: items to cells by their left edge, numbers as numbers, right to
// left), text (UTF-8 with a byte-order mark, CR LF, a line's items in reading order
// joined by tabs, a form feed between pages) and RTF (right-to-left paragraphs,
// Unicode escapes, a table row per printed line, PNG pictures). Each is written to a
// temporary file and renamed into place, so a failure leaves no half file and keeps
// an older one. Each returns false with the reason in error.

#include "platform/report/ReportDocument.h"

#include <QString>

namespace platform::report {

bool ExportPdf(const Document& document, const QString& path, const QString& title, QString* error = nullptr);
bool ExportText(const Document& document, const QString& path, QString* error = nullptr);
bool ExportXlsx(const Document& document, const QString& path, QString* error = nullptr);
bool ExportRtf(const Document& document, const QString& path, QString* error = nullptr);

// The text export's content (without the byte-order mark).
QString DocumentText(const Document& document);

// A page's text items grouped into printed lines, each in reading order (right to
// left): what the text, workbook and RTF exports walk.
std::vector<std::vector<const PageItem*>> PrintedLines(const Page& page);

}  // namespace platform::report
