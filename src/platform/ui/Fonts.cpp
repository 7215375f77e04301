#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QFont>

namespace platform::ui {

void installFontSubstitutions()
{
    // The only place that knows which installed font stands for which Windows font.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Noto Sans Arabic"));
    QFont::insertSubstitution(QStringLiteral("Zar"), QStringLiteral("Nazli"));
    QFont::insertSubstitution(QStringLiteral("Koodak"), QStringLiteral("Homa"));
    QFont::insertSubstitution(QStringLiteral("Titr"), QStringLiteral("Titr"));

    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    QApplication::setFont(font);
}

}  // namespace platform::ui
