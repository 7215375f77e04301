#pragma once
// INI profile strings, read as the Windows profile-string reader reads them.

#include <QString>

namespace platform {

// Reads one value of an INI file the way the Windows profile-string reader does:
// sections and keys match without regard to case, the first match wins, lines without
// "=" are ignored, the value is trimmed and one pair of surrounding quotes is removed.
// At most 4095 characters are returned. A missing file, section or key gives
// defaultValue; a key with nothing after "=" gives the empty text.
QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue);

}  // namespace platform
