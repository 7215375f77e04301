#pragma once
// The program's number separators (decimal ".", thousands ","), set at the main
// window's load.

#include <QChar>

namespace platform {

// The separators the program writes and reads numbers with. They are the program's
// own: the desktop's regional settings, which every other program shares, are left
// as the user set them.
struct NumberSeparators {
    QChar decimal = QLatin1Char('.');
    QChar thousands = QLatin1Char(',');
};

// Makes "." the decimal and "," the thousands separator of this program's default
// locale, so that number texts read and written through QLocale use them.
void SetNumberSeparators();
NumberSeparators numberSeparators();

}  // namespace platform
