#pragma once
// Report documents on disk (".rdf"): the laid-out pages and the contents in a format
// of our own. A file opens with the magic "MRDF", a version and bounded counts, so
// that a file not ours, damaged or of another version is refused with a reason and
// never read past its end; pictures are kept as PNG.

#include "platform/report/ReportDocument.h"

#include <QString>

namespace platform::report {

inline constexpr quint32 kRdfMagic = 0x4D524446;  // "MRDF"
inline constexpr quint16 kRdfVersion = 1;

// Written to a temporary file and renamed into place: an older file survives a
// failure. False with the reason in error.
bool SaveDocument(const Document& document, const QString& path, QString* error = nullptr);
// False with the reason in error; document is untouched then.
bool LoadDocument(Document& document, const QString& path, QString* error = nullptr);

}  // namespace platform::report
