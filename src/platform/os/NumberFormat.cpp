#include "platform/os/NumberFormat.h"

#include <QLocale>

namespace platform {

void SetNumberSeparators()
{
    // Of the locales, English (United States) has exactly these separators and Latin
    // digits; only its number formatting is used by the program.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(locale);
}

NumberSeparators numberSeparators()
{
    const QLocale locale;
    NumberSeparators separators;
    separators.decimal = locale.decimalPoint().front();
    separators.thousands = locale.groupSeparator().front();
    return separators;
}

}  // namespace platform
