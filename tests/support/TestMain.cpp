// Test main: an offscreen application object, so window tests run without a display,
// and the window fonts of the program.
#include "platform/ui/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    platform::ui::installFontSubstitutions();
    return RUN_ALL_TESTS();
}
